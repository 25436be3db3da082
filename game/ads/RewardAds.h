// The rewarded advert: its button plays the "rewardedVideo" advert when one is ready, and an
// advert watched to its end pays 50 hearts and shows a notice for a second.
#pragma once

#include <span>
#include <string_view>

#include "engine/advert.h"
#include "engine/behaviour.h"
#include "engine/routine.h"

namespace hw {
class SceneObject;
}

namespace game {

class GameControl;

class RewardAds : public hw::BehaviourOf<RewardAds> {
 public:
  static constexpr std::string_view kTypeName = "RewardAds";
  static constexpr std::string_view kPlacement = "rewardedVideo";
  static std::span<const hw::Operation<RewardAds>> operations();

  // Found again on "GameManager" at every payment.
  GameControl* GameC = nullptr;
  hw::SceneObject* AlertPopup = nullptr;

  // Shows the advert if the placement is ready; otherwise does nothing at all.
  void ClickAddHeartBtn();
  // Pays 50 hearts (add, save, label), then shows the notice for a second.
  void OpenAlertPopup();

 private:
  // Pays on a finished advert only.
  void ResultAds(hw::AdvertResult result);
  hw::Routine CloseAlertPopup(float waittime);
};

}  // namespace game
