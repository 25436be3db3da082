// How the 1280 x 720 canvas meets a real screen of any shape. Pure arithmetic, shared by every
// front end: the desktop window, the browser page (through the game's calls) and the tests.
//
// Two spaces meet here:
//   screen   what the front end draws in and its pointer reports: pixels (CSS pixels on the
//            web), origin top-left, y down;
//   canvas   the game's units: origin bottom-left, y up, 1280 x 720.
// The canvas is shown whole, as large as the screen allows, and centred, so every game
// position stays on the screen in its place. What the screen shows past the canvas edges (the
// `visible` box, in canvas units) is filled three ways:
//   - pictures larger than the canvas are drawn past its edges (the background scenery);
//   - an object anchored to `Anchor::Screen` (a backdrop, a dimmer) stretches with the canvas
//     edges to the screen's edges, and takes taps over all of it;
//   - the heads-up: an object anchored to an edge or corner is drawn as far from its canvas
//     place as that canvas edge lies from the `safe` box, the visible box less the screen's
//     safe-area insets (notches, rounded corners, the home bar). Its children ride along.
// An upright screen may be turned: the landscape canvas a quarter turn clockwise (its top at
// the screen's right), so a player who turns the phone sideways sees the game upright.
// On a screen of the canvas's own shape with no insets nothing moves (the headless runner's).
#pragma once

#include <cstdint>

#include "engine/math.h"

namespace hw {

inline constexpr float kCanvasWidth = 1280;
inline constexpr float kCanvasHeight = 720;

// Where an object is held when the screen is not the canvas's shape. None: at its canvas
// place, or riding along with its parent's anchor.
enum class Anchor : uint8_t {
  None,
  Left,
  Right,
  Top,
  Bottom,
  TopLeft,
  TopRight,
  BottomLeft,
  BottomRight,
  Screen,
};

// A rectangle in canvas units.
struct Box {
  float left = 0, bottom = 0, right = 0, top = 0;
  static Box around(Vec2 centre, Vec2 size);
  float width() const { return right - left; }
  float height() const { return top - bottom; }
  Vec2 centre() const { return {(left + right) / 2, (bottom + top) / 2}; }
  bool contains(Vec2 p) const { return left <= p.x && p.x <= right && bottom <= p.y && p.y <= top; }
  friend bool operator==(Box, Box) = default;
};

// Screen pixels the screen's own edges keep for themselves.
struct Insets {
  float left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(Insets, Insets) = default;
};

// A rectangle on the screen, in screen pixels: its top-left corner and its size.
struct ScreenRect {
  float x = 0, y = 0, width = 0, height = 0;
};

// Canvas to screen: sx = a cx + c cy + e, sy = b cx + d cy + f (a 2D canvas's own order).
struct Affine {
  float a = 1, b = 0, c = 0, d = -1, e = 0, f = kCanvasHeight;
};

struct View {
  float scale = 1;      // screen pixels per canvas unit; 0 for an empty screen
  bool turned = false;  // the canvas turned a quarter turn clockwise on an upright screen
  Affine toScreenMatrix;
  Box visible{0, 0, kCanvasWidth, kCanvasHeight};  // what the screen shows, in canvas units
  Box safe{0, 0, kCanvasWidth, kCanvasHeight};     // of that, what is clear of the insets
  // The screen it was fitted to: fitView(screen.x, screen.y, insets, turned) gives it again.
  Vec2 screen{kCanvasWidth, kCanvasHeight};
  Insets insets;

  Vec2 toScreen(Vec2 canvas) const;
  // An empty screen maps every point to the canvas origin.
  Vec2 toCanvas(Vec2 screen) const;
  // Where the canvas itself lies on the screen (the strips beside it show the scenery).
  ScreenRect canvasOnScreen() const;
  // How far an object with this anchor is drawn from its canvas place.
  Vec2 shift(Anchor anchor) const;
  // Where a canvas rectangle is drawn for an object with this anchor.
  Box place(Anchor anchor, Box canvas) const;
};

// The view of the canvas on a screen `width` x `height` pixels with its insets; an upright
// screen (taller than wide) is turned when `turnUpright` says so.
View fitView(float width, float height, Insets insets = {}, bool turnUpright = false);

}  // namespace hw
