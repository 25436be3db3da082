// The focus ring the keyboard moves over the game's controls: a light frame outside a dark one,
// seen on any picture.
#pragma once

#include <vector>

#include "engine/math.h"
#include "engine/platform.h"
#include "platform/sdl/desktop.h"

namespace hw::sdl {

// A bar to fill, in canvas units.
struct Bar {
  Vec2 centre, size;
  Color color;
};

// The ring round `box` as bars: four for each frame.
std::vector<Bar> focusRing(const FocusBox& box);

}  // namespace hw::sdl
