#include "platform/sdl/input.h"

namespace hw::sdl {

namespace {
float ratio(int to, int from) {
  return from > 0 ? static_cast<float>(to) / static_cast<float>(from) : 1.0f;
}
}  // namespace

Vec2 windowToPixels(Vec2 point, int windowWidth, int windowHeight, int pixelWidth,
                    int pixelHeight) {
  return {point.x * ratio(pixelWidth, windowWidth), point.y * ratio(pixelHeight, windowHeight)};
}

}  // namespace hw::sdl
