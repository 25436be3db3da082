/*
 * Turns a press of the button into an advert, and a finished advert into hearts. The result comes
 * back later through the callback given to showAdvert, and a skipped or failed advert stops in
 * ResultAds. The payment ends by showing the notice and starting the routine that hides it.
 */
#include "game/ads/RewardAds.h"

#include <string>

#include "engine/engine.h"
#include "game/services/Data.h"
#include "game/stage/GameControl.h"

namespace game {

namespace {
constexpr int32_t kHeartsPerAdvert = 50;
}

std::span<const hw::Operation<RewardAds>> RewardAds::operations() {
  static const hw::Operation<RewardAds> ops[] = {
      {"ClickAddHeartBtn", &RewardAds::ClickAddHeartBtn}};
  return ops;
}

void RewardAds::ClickAddHeartBtn() {
  if (!engine().advertReady(kPlacement)) return;
  engine().showAdvert(*this, std::string(kPlacement), [this](hw::AdvertResult r) { ResultAds(r); });
}

void RewardAds::ResultAds(hw::AdvertResult result) {
  if (result != hw::AdvertResult::Finished) return;
  OpenAlertPopup();
  engine().log("광고끝나서 보상받아야함");
}

void RewardAds::OpenAlertPopup() {
  hw::SceneObject* manager = engine().findActive("GameManager");
  GameC = manager ? manager->find<GameControl>() : nullptr;
  Data* store = GameC ? GameC->object().find<Data>() : nullptr;
  // Leaving here skips the notice too, so it does not announce hearts that were not added.
  if (!store) return;  // no stage controller, or none with a store, to pay
  GameC->addHearts(kHeartsPerAdvert, *store, GameControl::HeartOrder::SaveThenLabel);
  engine().log("광고보상 + 50");
  AlertPopup->setActive(true);
  startRoutine(CloseAlertPopup(1));
}

hw::Routine RewardAds::CloseAlertPopup(float waittime) {
  co_await hw::waitSeconds(waittime);
  AlertPopup->setActive(false);
}

}  // namespace game
