// A sparkle: starts at a random alpha and then blinks for as long as its object stays active,
// fading out at one alpha unit a second and back in at half that. Hiding the object ends the
// blink for good; showing it again does not restart it.
#pragma once

#include <string_view>

#include "engine/behaviour.h"
#include "engine/routine.h"

namespace game {

class SparklingEf : public hw::BehaviourOf<SparklingEf> {
 public:
  static constexpr std::string_view kTypeName = "SparklingEf";

  void start() override;

 private:
  hw::Routine FadeImage();     // the fading-out half
  hw::Routine FadeOutImage();  // the fading-in half
};

}  // namespace game
