// The dog: shown for 6 s, gone for about a third of a second, then back somewhere else.
// Its button is bound to the stage controller's DogTouch.
#pragma once

#include <string_view>

#include "game/companions/Companion.h"

namespace game {

class AppearDog : public Companion<AppearDog> {
 public:
  static constexpr std::string_view kTypeName = "AppearDog";
  // At a height of 180: rises at 3 a second, stays 6 s, falls at 2 a second and comes straight
  // back; looks its picture up before it waits to vanish.
  static constexpr CompanionLook kLook{180, 3, 6, 2, 0, false};

  void start() override;

 private:
  void DogAppear();
};

}  // namespace game
