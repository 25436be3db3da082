#include "game/heart_field.h"

#include <string>

#include "engine/engine.h"
#include "game/access/facts.h"
#include "game/ads/OverlayAdvert.h"
#include "game/ads/RewardAds.h"
#include "game/content/words.h"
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
  access::catchable(heart, "Catch the heart", access::kFleeting);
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
  access::control(button, "Watch an advert for 50 hearts", access::kHeadsUp + 4).anchor =
      hw::Anchor::TopRight;
  text(button, "AdvertReward", {0, 64, 0}, {110, 36}, "+50", 28);
  // The stand-in advert service's look over the button while its next advert loads; it alone
  // shows it (see OverlayAdvert), and a press goes through it to the button.
  picture(button, "AdvertLoading", {}, {kTouchSide, kTouchSide}, false, "advert_loading");
  return ads;
}

void buildAdvertOverlay(hw::Scene& scene, RewardAds& ads) {
  SceneObject& notice = picture(scene.root(), "AlertPopup", kCentre, {520, 150}, false, "notice");
  caption(notice, std::string(words::tr("Thanks for watching!\n+50 hearts")), 34);
  access::notice(notice, 3);
  ads.AlertPopup = &notice;

  // The stand-in advert: a dark panel over everything that takes the clicks meant for the game,
  // saying what it stands in for, and on it the game's own short film (the finished clearing,
  // the dog walking across, hearts rising), the seconds left and a way out.
  SceneObject& overlay = backdrop(scene.root(), "AdvertOverlay", "dim", true);
  overlay.image()->setColor({0, 0, 0, 0.85f});
  blockClicks(overlay);
  auto& player = overlay.addBehaviour<AdvertOverlay>();
  // The dim picture is half see-through; two more of it leave the game barely showing.
  for (int i = 0; i < 2; ++i)
    backdrop(overlay, "AdvertShade", "dim", true).image()->setColor({0, 0, 0, 1});
  text(overlay, "AdvertTitle", {0, 318, 0}, {700, 50}, std::string(words::tr("Stand-in advert")),
       34, kWhite);
  // The film shows the main scene at this scale: its background, the stage and a companion.
  constexpr float kFilm = 0.6875f;
  picture(overlay, "AdvertFrame", {0, 30, 0}, {1280 * kFilm + 64, 720 * kFilm + 64}, true, "popup");
  SceneObject& film =
      picture(overlay, "AdvertFilm", {0, 30, 0}, {1280 * kFilm, 720 * kFilm}, true, "background");
  for (int level = 1; level <= 12; ++level)
    picture(film, "AdvertFilmStage", {0, 20 * kFilm, 0}, {720 * kFilm, 440 * kFilm}, true,
            "stage_lv" + std::to_string(level));
  picture(film, "AdvertFilmDog", {-340, -180 * kFilm, 0}, {160 * kFilm, 140 * kFilm}, true, "dog");
  for (float x : {-250.0f, 70.0f, 290.0f})
    picture(film, "AdvertFilmHeart", {x, -120, 0}, {96 * kFilm, 96 * kFilm}, true, "heart");
  SceneObject& badge = picture(overlay, "AdvertCountdownBack", {392, 232, 0},
                               {kTouchSide, kTouchSide}, true, "round_button");
  badge.image()->setColor({0.4f, 0.33f, 0.27f, 0.85f});
  text(overlay, "AdvertCountdown", {392, 232, 0}, {76, 64}, "5", 40, kWhite);
  text(overlay, "AdvertNote", {-130, -292, 0}, {700, 40},
       std::string(words::tr("A real advert service would play its video here.")), 28, kWhite);
  SceneObject& skip =
      access::control(game::button(overlay, "BtnAdvertSkip", {360, -292, 0}, {180, kTouchSide},
                                   std::string(words::tr("Skip")), player, "Skip"),
                      "Skip the advert", access::kOnTop);
  // Back skips it, as a tap on its button would.
  access::dialog(overlay, "Advert", access::clicks(skip));
  overlay.setActive(false);
}

}  // namespace game
