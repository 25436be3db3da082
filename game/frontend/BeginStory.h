// The way into the first story for a game still at level 0 with nothing in front of it: a
// tutorial left before its last page is not shown again (its flag is saved as it opens), so
// without this the stage offers such a player only an upgrade that costs nothing and does
// nothing. The button is shown while the level is 0, no story is open and the tutorial is not
// up, and hidden from level 1 on, where the first story can no longer begin.
#pragma once

#include <string_view>

#include "engine/behaviour.h"

namespace hw {
class SceneObject;
}

namespace game {

class GameControl;

class BeginStory : public hw::BehaviourOf<BeginStory> {
 public:
  static constexpr std::string_view kTypeName = "BeginStory";

  const GameControl* GameC = nullptr;
  hw::SceneObject* BtnStoryLv1Start = nullptr;
  const hw::SceneObject* TutorialAll = nullptr;

  void start() override;
  void update() override;

 private:
  bool wanted() const;
  void follow();
};

}  // namespace game
