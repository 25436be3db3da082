// Where the 1280 x 720 canvas sits in a window of any size, and how points move between the two.
// Pure arithmetic, no SDL.
//
// Three spaces meet here:
//   window points   what mouse events report: origin top-left, y down;
//   pixels          the drawable, larger than the window on a high-DPI screen; same axes;
//   canvas units    the game's: origin bottom-left, y up, 1280 x 720.
// The canvas is scaled to fit the drawable whole, keeping its shape, and centred, as
// engine/view.h places it; the strips left over on two sides show the scenery past its edges.
#pragma once

#include "engine/math.h"

namespace hw::sdl {

struct Letterbox {
  float x = 0, y = 0;  // the canvas's top-left corner, in pixels
  float width = 0, height = 0;
  float scale = 0;  // pixels per canvas unit

  // A canvas point as a pixel position, and back. A point in the bars maps outside the canvas.
  Vec2 toPixels(Vec2 canvas) const;
  Vec2 toCanvas(Vec2 pixel) const;
};

// An empty drawable gives a zero scale, and every point maps to the canvas origin.
Letterbox fitCanvas(int pixelWidth, int pixelHeight, float canvasWidth = 1280,
                    float canvasHeight = 720);

// A window point as a drawable pixel, for screens where the two differ.
Vec2 windowToPixels(Vec2 point, int windowWidth, int windowHeight, int pixelWidth, int pixelHeight);

}  // namespace hw::sdl
