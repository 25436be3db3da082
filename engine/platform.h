// What a front end (a backend) gives the engine and takes from it: time and pointer events
// in, a draw list and sounds out.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"

namespace hw {

// One thing to draw, in draw order (later items on top), in canvas units: 1280 x 720,
// origin bottom-left, y up. `position` is the centre; `size` is already scaled.
struct DrawItem {
  enum class Kind { Image, Text } kind = Kind::Image;
  std::string sprite;  // Image: the picture's name
  std::string text;    // Text: the string
  Vec3 position;
  Vec2 size;
  float rotationDegrees = 0;  // about z, counter-clockwise
  Color color;
  float fontSize = 32;
  // The picture of a button shows whether it is held down or disabled; a front end draws
  // "<sprite>_pressed" or "<sprite>_disabled" where it has them.
  enum class Look { Normal, Pressed, Disabled } look = Look::Normal;
};

class SoundPlayer {
 public:
  virtual ~SoundPlayer() = default;
  virtual void play(std::string_view clip) = 0;
};

enum class PointerAction { Down, Up, Move };
struct PointerEvent {
  PointerAction action;
  Vec2 position;  // canvas units
};

// A front end's loop: each frame it reports how long the last frame took and what the pointer
// did, and draws what it is handed.
class Backend : public SoundPlayer {
 public:
  // Fills in the frame; false when the player has quit.
  virtual bool nextFrame(double& frameSeconds, std::vector<PointerEvent>& events) = 0;
  virtual void present(const std::vector<DrawItem>& items) = 0;
};

}  // namespace hw
