// The main scene's sound cues: five objects, each carrying a prepared sound source. Users look
// this up on "GameManager" once and play a cue with cue->sound()->play().
#pragma once

#include <string_view>

#include "engine/behaviour.h"

namespace hw {
class SceneObject;
}

namespace game {

class SoundManager : public hw::BehaviourOf<SoundManager> {
 public:
  static constexpr std::string_view kTypeName = "SoundManager";

  hw::SceneObject* soundDogtouch = nullptr;
  hw::SceneObject* soundTreetouch = nullptr;
  hw::SceneObject* soundBtntouch = nullptr;
  hw::SceneObject* soundLvup = nullptr;
  hw::SceneObject* soundHearttouch = nullptr;
};

}  // namespace game
