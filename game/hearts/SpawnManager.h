// The heart field: clones a heart at a random place at once, after 1 s and then every 10 s,
// and pays 10 hearts for each heart tapped. Every heart fades from 2 s after its spawn and is
// removed 4.1 s after it; a tapped one grows a little and shows its "+10" mark as it fades.
//
// Its object also carries a Data, which saves the hearts a pickup pays. The heart template
// carries an image, a box collider and a direct child "Txt10plus" with a text label.
#pragma once

#include <memory>
#include <span>
#include <string_view>

#include "engine/behaviour.h"
#include "engine/routine.h"

namespace hw {
class SceneObject;
}

namespace game {

class GameControl;
class SoundManager;

class SpawnManager : public hw::BehaviourOf<SpawnManager> {
 public:
  static constexpr std::string_view kTypeName = "SpawnManager";
  static std::span<const hw::Operation<SpawnManager>> operations();

  // Hearts are cloned only while this is on; the scene sets it, the code never does.
  bool enableSpawn = true;
  const hw::SceneObject* HeartObj = nullptr;
  hw::SceneObject* heartLayer = nullptr;
  // Refreshed from "GameManager" at every pickup.
  GameControl* GameC = nullptr;

  void start() override;
  void update() override;

 private:
  friend class SpawnManagerProbe;  // the tests' way to the routine nothing in the game starts

  // Both coordinates are drawn on every call, whether or not a heart is made.
  void SpawnHeart();
  void pickUp(hw::SceneObject& heart);

  // The image on FadeTarget goes white and fades out at 2 alpha a second, then is switched off.
  hw::Routine FadeImage(std::weak_ptr<hw::SceneObject> FadeTarget, float waitTime1);
  // The same fade on FadeTarget's text label, which stays on at its last, faint alpha.
  hw::Routine FadeTxt(std::weak_ptr<hw::SceneObject> FadeTarget, float waitTime1);
  hw::Routine DestroyH(std::weak_ptr<hw::SceneObject> heart, float waitTime);
  // Grows the spawner's own object (not ScaleTarget) by 1.1 a frame for about a second, while
  // ScaleTarget's image lasts. Nothing starts it.
  hw::Routine ScaleLargerImage(std::weak_ptr<hw::SceneObject> ScaleTarget, float waitTime);

  SoundManager* SoundM = nullptr;
};

}  // namespace game
