// The level-up light burst: turns towards half a turn about its z axis, grows a little every
// frame, fades its image out at one alpha unit a second and then destroys its own object.
// The stage controller clones it from its light templates.
#pragma once

#include <string_view>

#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/routine.h"

namespace game {

class EfRotate : public hw::BehaviourOf<EfRotate> {
 public:
  static constexpr std::string_view kTypeName = "EfRotate";

  void start() override;
  void update() override;

 private:
  hw::Routine FadeImage(float waitTime);

  hw::Quat Right = hw::Quat::identity();  // where the turn heads; set by the start step
};

}  // namespace game
