#include "game/heart_field.h"

#include "engine/engine.h"
#include "game/ads/OverlayAdvert.h"
#include "game/ads/RewardAds.h"
#include "game/hearts/SpawnManager.h"
#include "game/scene_kit.h"
#include "game/services/Data.h"
#include "game/stage/GameControl.h"

namespace game {

namespace {
using hw::SceneObject;
using hw::Vec3;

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
  caption(mark, "+10", 34).setEnabled(false);

  SceneObject& spawner = scene.add("SpawnManager");
  spawner.addBehaviour<Data>();
  auto& spawn = spawner.addBehaviour<SpawnManager>();
  spawn.enableSpawn = true;
  spawn.HeartObj = &heart;
  spawn.heartLayer = &layer;
  if (SceneObject* manager = scene.find("GameManager")) spawn.GameC = manager->find<GameControl>();
}

RewardAds& buildAdvertButton(hw::Scene& scene, GameControl& gc) {
  SceneObject& holder = scene.add("RewardAds");
  auto& ads = holder.addBehaviour<RewardAds>();
  ads.GameC = &gc;

  // Right of the heart field (whose hearts reach x 1168) and above the tree's "+5" (y 432),
  // so no heart lands on it and no companion walks under its "+50".
  SceneObject& button = iconButton(scene.root(), "BtnClickAddHeartBtn", {1220, 496, 0},
                                   "icon_advert", ads, "ClickAddHeartBtn", true, kTouchSide);
  text(button, "AdvertReward", {0, 64, 0}, {110, 36}, "+50", 28);
  return ads;
}

void buildAdvertOverlay(hw::Scene& scene, RewardAds& ads) {
  SceneObject& notice = picture(scene.root(), "AlertPopup", kCentre, {520, 150}, false, "notice");
  caption(notice, "Thanks for watching!\n+50 hearts", 34);
  ads.AlertPopup = &notice;

  // The stand-in advert: a dim panel over everything that takes the clicks meant for the game,
  // its title, the seconds left and a way out.
  SceneObject& overlay = backdrop(scene.root(), "AdvertOverlay", "dim", true);
  overlay.image()->setColor({0, 0, 0, 0.85f});
  blockClicks(overlay);
  auto& player = overlay.addBehaviour<AdvertOverlay>();
  text(overlay, "AdvertTitle", {0, 90, 0}, {600, 90}, "Advert", 64, kWhite);
  text(overlay, "AdvertCountdown", {0, -10, 0}, {200, 70}, "5", 48, kWhite);
  game::button(overlay, "BtnAdvertSkip", {0, -160, 0}, {180, kTouchSide}, "Skip", player, "Skip");
  overlay.setActive(false);
}

}  // namespace game
