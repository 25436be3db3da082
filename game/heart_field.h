// The main scene's heart field and rewarded advert, as scene data.
#pragma once

namespace hw {
class Scene;
}

namespace game {

class GameControl;
class RewardAds;

// "heartLayer", the parent of every heart, the heart template "heart" and the spawner's own
// object "SpawnManager". Hearts draw where "heartLayer" stands among the scene's objects: over
// the stage's own controls that they can land on, so a heart there takes the tap, and under
// the story dimmer and the popups, which take the taps meant for the field while they are up.
void buildHeartField(hw::Scene& scene);

// "RewardAds" and its button "BtnClickAddHeartBtn" with the "+50" it pays, at the right edge
// between the upgrade button and the companions' ground. Call it where the button is to draw:
// among the stage's controls, under the dimmer and the popups.
RewardAds& buildAdvertButton(hw::Scene& scene, GameControl& gc);

// The advert's thank-you notice "AlertPopup", then the stand-in advert's overlay
// "AdvertOverlay". Call it after everything the overlay must cover: while it plays it takes
// every tap.
void buildAdvertOverlay(hw::Scene& scene, RewardAds& ads);

}  // namespace game
