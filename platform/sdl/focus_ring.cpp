/*
 * Builds the ring by running one frame lambda twice, the second pass further out, and returns
 * plain rectangles for the caller to fill.
 */
#include "platform/sdl/focus_ring.h"

#include <utility>

namespace hw::sdl {

std::vector<Bar> focusRing(const FocusBox& box) {
  constexpr float kGap = 6, kDark = 4, kLight = 6;
  constexpr Color kDarkRing{0.18f, 0.1f, 0.14f, 1}, kLightRing{1, 0.93f, 0.5f, 1};
  std::vector<Bar> ring;
  // Four bars a frame, the light one outside the dark one.
  auto frame = [&](float inset, float width, Color color) {
    const float w = box.size.x + 2 * inset, h = box.size.y + 2 * inset;
    const Vec2 c = box.centre;
    // Top and bottom bars run 2 * width longer to fill the corners, so the side bars stop at h
    // without overlapping them.
    for (const auto& [centre, size] :
         {std::pair<Vec2, Vec2>{{c.x, c.y + h / 2 + width / 2}, {w + 2 * width, width}},
          {{c.x, c.y - h / 2 - width / 2}, {w + 2 * width, width}},
          {{c.x - w / 2 - width / 2, c.y}, {width, h}},
          {{c.x + w / 2 + width / 2, c.y}, {width, h}}})
      ring.push_back({centre, size, color});
  };
  frame(kGap, kDark, kDarkRing);
  // Begins at 6 + 4 = 10, the dark frame's outer edge, so the two frames touch.
  frame(kGap + kDark, kLight, kLightRing);
  return ring;
}

}  // namespace hw::sdl
