// The main scene's heart field and rewarded advert, as scene data.
#pragma once

namespace hw {
class Scene;
}

namespace game {

class GameControl;

// "heartLayer", the parent of every heart, the heart template "heart" and the spawner's own
// object "SpawnManager". Hearts draw where "heartLayer" stands among the scene's objects.
void buildHeartField(hw::Scene& scene);

// "RewardAds" with its notice "AlertPopup" and the button "BtnClickAddHeartBtn", then the
// stand-in advert's overlay "AdvertOverlay". Call it last, so that the overlay draws on top
// of everything and takes every click while it plays.
void buildAdvert(hw::Scene& scene, GameControl& gc);

}  // namespace game
