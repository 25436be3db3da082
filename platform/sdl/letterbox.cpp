/*
 * Fits the whole canvas, centred, into a pixel area and converts points between the two; canvas y
 * runs up, pixel y down.
 */
#include "platform/sdl/letterbox.h"

#include <algorithm>

namespace hw::sdl {

namespace {
// An unknown window size, 0, gives 1, so points pass as pixels.
float ratio(int to, int from) {
  return from > 0 ? static_cast<float>(to) / static_cast<float>(from) : 1.0f;
}
}  // namespace

Letterbox fitCanvas(int pixelWidth, int pixelHeight, float canvasWidth, float canvasHeight) {
  Letterbox box;
  if (pixelWidth <= 0 || pixelHeight <= 0 || canvasWidth <= 0 || canvasHeight <= 0) return box;
  const auto w = static_cast<float>(pixelWidth);
  const auto h = static_cast<float>(pixelHeight);
  // The tighter side decides: 1280 x 720 in 1600 x 1200 gives min(1.25, 1.67) = 1.25, a 1600 x 900
  // box with y = 150.
  box.scale = std::min(w / canvasWidth, h / canvasHeight);
  box.width = canvasWidth * box.scale;
  box.height = canvasHeight * box.scale;
  box.x = (w - box.width) / 2;
  box.y = (h - box.height) / 2;
  return box;
}

Vec2 Letterbox::toPixels(Vec2 canvas) const {
  return {x + canvas.x * scale, y + height - canvas.y * scale};
}

Vec2 Letterbox::toCanvas(Vec2 pixel) const {
  if (scale <= 0) return {};
  return {(pixel.x - x) / scale, (y + height - pixel.y) / scale};
}

Vec2 windowToPixels(Vec2 point, int windowWidth, int windowHeight, int pixelWidth,
                    int pixelHeight) {
  return {point.x * ratio(pixelWidth, windowWidth), point.y * ratio(pixelHeight, windowHeight)};
}

}  // namespace hw::sdl
