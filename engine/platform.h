// What a front end and the engine hand each other: pointer events in (with each frame's time,
// `Engine::runFrame`), a draw list and sounds out. Each front end runs its own loop around them;
// its main header says what it implements.
#pragma once

#include <string>
#include <string_view>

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

// Light words (the white "+10" that fades over the pale sky, the captions on the buttons) are
// drawn over a dark outline, so they stand out against whatever lies behind them; the outline
// fades with them. Every front end draws it the same way: this colour, kOutlineShare of the
// letters' size across (at least one pixel), under words whose colour is light.
inline constexpr Color kOutline{0.29f, 0.2f, 0.157f, 1};  // #4A3428, a deep cocoa
inline constexpr float kOutlineShare = 0.08f;
inline bool outlined(Color words) {
  return luminance(words) > 0.4f;
}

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

}  // namespace hw
