// What changed between two draw lists, and so what must be painted again: the front ends keep
// the last frame and repaint only the places where its draw list and the new one differ.
// Pure arithmetic on draw items; the front end says where an item lands, in its own pixels.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "engine/platform.h"

namespace hw {

// A rectangle of whole pixels, x0 <= x < x1, y0 <= y < y1.
struct PixelRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  long long area() const { return empty() ? 0 : 1LL * (x1 - x0) * (y1 - y0); }
  bool overlaps(const PixelRect& o) const {
    return !empty() && !o.empty() && x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
  }
  PixelRect join(const PixelRect& o) const;
  PixelRect meet(const PixelRect& o) const;
  bool operator==(const PixelRect&) const = default;
};

// Where an item can touch pixels, all of them (blending and rounding included).
using ItemBounds = std::function<PixelRect(const DrawItem&)>;

// The pixel box of a picture of `size` pixels centred on `centre` and turned by `degrees`,
// widened by `margin` pixels for filtering and rounding.
PixelRect turnedBox(Vec2 centre, Vec2 size, float degrees, int margin = 2);

bool sameItem(const DrawItem& a, const DrawItem& b);

// The places where `before` and `after` paint differently, as rectangles clipped to `screen`:
// every item that is not in both lists, in the same order among the items kept, adds where it
// lies; everything else paints the same pixels in both. Overlapping places are joined.
std::vector<PixelRect> changedPlaces(const std::vector<DrawItem>& before,
                                     const std::vector<DrawItem>& after, const ItemBounds& bounds,
                                     PixelRect screen);

// How many leading items of `items` are the same as those of `cached`; all of `cached` or 0.
size_t cachedLead(const std::vector<DrawItem>& cached, const std::vector<DrawItem>& items);

// How many leading items are worth keeping drawn once, composed: pictures at least `minArea`
// pixels large that are the same in `before` and `after`, up to the first that is not.
size_t stillLead(const std::vector<DrawItem>& before, const std::vector<DrawItem>& after,
                 const ItemBounds& bounds, long long minArea);

// Pixels painted by repainting `places` with `after` (the composed lead of `lead` items
// counted as one copy of each place), without the final copy to the screen.
long long paintedPixels(const std::vector<PixelRect>& places, const std::vector<DrawItem>& after,
                        size_t lead, const ItemBounds& bounds);

}  // namespace hw
