// The ghost tree: shown for 5 s, then it jumps to its next place as it vanishes and stays
// hidden there for 6 s. Its object is shown from level 9 on, and its cycle starts then.
// Its button is bound to the stage controller's TreeTouch.
#pragma once

#include <string_view>

#include "game/companions/Companion.h"

namespace game {

class AppearTree : public Companion<AppearTree> {
 public:
  static constexpr std::string_view kTypeName = "AppearTree";
  // At a height of 240: rises at 2 a second, stays 5 s, falls at 1 a second and stays away 6 s;
  // looks its picture up only once it has faded.
  static constexpr CompanionLook kLook{240, 2, 5, 1, 6, true};

  void start() override;

 private:
  void TreeAppear();
};

}  // namespace game
