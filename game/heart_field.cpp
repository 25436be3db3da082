#include "game/heart_field.h"

#include "engine/engine.h"
#include "game/ads/OverlayAdvert.h"
#include "game/ads/RewardAds.h"
#include "game/hearts/SpawnManager.h"
#include "game/services/Data.h"
#include "game/stage/GameControl.h"

namespace game {

namespace {
using hw::SceneObject;
using hw::Vec3;

constexpr Vec3 kCentre{640, 360, 0};
}  // namespace

void buildHeartField(hw::Scene& scene) {
  SceneObject& layer = scene.add("heartLayer");

  // The heart: its picture, a box to tap and, above it, the bonus mark that a tap turns on.
  SceneObject& heart = scene.addTemplate("heart");
  heart.size = {96, 96};
  heart.addImage().sprite = "heart";
  heart.addCollider({96, 96, 10});
  SceneObject& mark = heart.addChild("Txt10plus", {0, 62, 0});
  mark.size = {100, 44};
  hw::TextLabel& plus = mark.addLabel("+10");
  plus.fontSize = 34;
  plus.setEnabled(false);

  SceneObject& spawner = scene.add("SpawnManager");
  spawner.addBehaviour<Data>();
  auto& spawn = spawner.addBehaviour<SpawnManager>();
  spawn.enableSpawn = true;
  spawn.HeartObj = &heart;
  spawn.heartLayer = &layer;
  if (SceneObject* manager = scene.find("GameManager")) spawn.GameC = manager->find<GameControl>();
}

void buildAdvert(hw::Scene& scene, GameControl& gc) {
  SceneObject& holder = scene.add("RewardAds");
  auto& ads = holder.addBehaviour<RewardAds>();
  ads.GameC = &gc;

  SceneObject& notice = scene.add("AlertPopup", kCentre);
  notice.size = {520, 150};
  notice.addImage().sprite = "AlertPopup";
  notice.addLabel("Thanks for watching!\n+50 hearts").fontSize = 34;
  notice.setActive(false);
  ads.AlertPopup = &notice;

  // Right of the heart field, above the upgrade button, so a tap on a heart never presses it.
  SceneObject& button = scene.add("BtnClickAddHeartBtn", {1215, 235, 0});
  button.size = {110, 90};
  button.addImage().sprite = "button";
  button.addLabel("Advert\n+50").fontSize = 24;
  button.addButton().bind(ads, "ClickAddHeartBtn");

  // The stand-in advert: a dim panel over everything that takes the clicks meant for the game,
  // its title, the seconds left and a way out.
  SceneObject& overlay = scene.add("AdvertOverlay", kCentre);
  overlay.size = {1280, 720};
  overlay.addImage().sprite = "dim";
  overlay.image()->setColor({0, 0, 0, 0.85f});
  overlay.addButton();
  auto& player = overlay.addBehaviour<AdvertOverlay>();
  SceneObject& title = overlay.addChild("AdvertTitle", {0, 90, 0});
  title.size = {600, 90};
  title.addLabel("Advert").fontSize = 64;
  SceneObject& left = overlay.addChild("AdvertCountdown", {0, -10, 0});
  left.size = {200, 70};
  left.addLabel("5").fontSize = 48;
  SceneObject& skip = overlay.addChild("BtnAdvertSkip", {0, -160, 0});
  skip.size = {180, 80};
  skip.addImage().sprite = "button";
  skip.addLabel("Skip").fontSize = 30;
  skip.addButton().bind(player, "Skip");
  overlay.setActive(false);
}

}  // namespace game
