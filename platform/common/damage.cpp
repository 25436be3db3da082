/*
 * Compares two draw lists and works out which pixel rectangles have to be repainted, and what that
 * repaint would cost. The list walk pairs items by picture or words, checks each pair field by
 * field, and feeds the bounds of whatever differs into a list of rectangles that never overlap.
 * Separate helpers measure how long an unchanged run at the front of the list is, so that it can
 * be composed once and copied. No state is kept between calls.
 */
#include "platform/common/damage.h"

#include <algorithm>
#include <cmath>

namespace hw {

namespace {

constexpr size_t kLookAhead = 8;    // items searched for a match before one is called new
constexpr size_t kMostPlaces = 12;  // beyond this, the places are joined into one

// Looser than sameItem: position, size and colour are ignored, so a moved picture still pairs with
// itself and both its old and new places get marked.
bool sameKind(const DrawItem& a, const DrawItem& b) {
  return a.kind == b.kind &&
         (a.kind == DrawItem::Kind::Image ? a.sprite == b.sprite : a.text == b.text);
}

void add(std::vector<PixelRect>& places, PixelRect r) {
  if (r.empty()) return;
  // Join with whatever it overlaps, again until nothing overlaps.
  for (bool joined = true; joined;) {
    // A join makes r larger, so it may now reach rectangles already passed over; the scan restarts
    // after each one. Every join removes an entry, so the loop ends.
    joined = false;
    for (size_t i = 0; i < places.size(); ++i)
      if (places[i].overlaps(r)) {
        r = r.join(places[i]);
        places.erase(places.begin() + static_cast<long>(i));
        joined = true;
        break;
      }
  }
  places.push_back(r);
}

}  // namespace

PixelRect PixelRect::join(const PixelRect& o) const {
  // Without these checks an empty {0,0,0,0} joined with {50,50,60,60} would stretch to
  // {0,0,60,60}.
  if (empty()) return o;
  if (o.empty()) return *this;
  return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
}

PixelRect PixelRect::meet(const PixelRect& o) const {
  PixelRect r{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
  return r.empty() ? PixelRect{} : r;
}

PixelRect turnedBox(Vec2 centre, Vec2 size, float degrees, int margin) {
  float hw = std::abs(size.x) / 2, hh = std::abs(size.y) / 2;
  if (degrees != 0) {
    const float a = degrees * 3.14159265358979f / 180;
    const float c = std::abs(std::cos(a)), s = std::abs(std::sin(a));
    // Half extents of the upright box around the turned one: 100 by 40 at 90 degrees goes from
    // halves 50 and 20 to about 20 and 50.
    const float w = hw * c + hh * s, h = hw * s + hh * c;
    hw = w;
    hh = h;
  }
  return {static_cast<int>(std::floor(centre.x - hw)) - margin,
          static_cast<int>(std::floor(centre.y - hh)) - margin,
          static_cast<int>(std::ceil(centre.x + hw)) + margin,
          static_cast<int>(std::ceil(centre.y + hh)) + margin};
}

// Floats are compared exactly, so the slightest move counts as a change. A new DrawItem field that
// affects painting must be compared here too, or stale pixels stay on screen.
bool sameItem(const DrawItem& a, const DrawItem& b) {
  return a.kind == b.kind && a.sprite == b.sprite && a.text == b.text &&
         a.position.x == b.position.x && a.position.y == b.position.y &&
         a.position.z == b.position.z && a.size.x == b.size.x && a.size.y == b.size.y &&
         a.rotationDegrees == b.rotationDegrees && a.color.r == b.color.r &&
         a.color.g == b.color.g && a.color.b == b.color.b && a.color.a == b.color.a &&
         a.fontSize == b.fontSize && a.look == b.look;
}

std::vector<PixelRect> changedPlaces(const std::vector<DrawItem>& before,
                                     const std::vector<DrawItem>& after, const ItemBounds& bounds,
                                     PixelRect screen) {
  std::vector<PixelRect> places;
  auto mark = [&](const DrawItem& d) {
    if (d.color.a > 0) add(places, bounds(d).meet(screen));
  };
  // Walk both lists in order, pairing items of the same picture or words; what stays unpaired
  // came or went. Any pairing in order gives the right places, a close one the smallest.
  size_t i = 0, j = 0;
  while (i < before.size() && j < after.size()) {
    if (sameKind(before[i], after[j])) {
      if (!sameItem(before[i], after[j])) {
        mark(before[i]);
        mark(after[j]);
      }
      ++i;
      ++j;
      continue;
    }
    // Before A B C against after B C: A finds no match ahead, but B is one step on, so gone is 1,
    // A is marked and B pairs with B.
    size_t gone = 0, came = 0;  // how far ahead each side finds the other's item
    for (size_t k = 1; k <= kLookAhead && !gone; ++k)
      if (i + k < before.size() && sameKind(before[i + k], after[j])) gone = k;
    for (size_t k = 1; k <= kLookAhead && !came; ++k)
      if (j + k < after.size() && sameKind(before[i], after[j + k])) came = k;
    if (gone && (!came || gone <= came)) {
      for (size_t k = 0; k < gone; ++k) mark(before[i + k]);
      i += gone;
    } else if (came) {
      for (size_t k = 0; k < came; ++k) mark(after[j + k]);
      j += came;
    } else {
      mark(before[i++]);
      mark(after[j++]);
    }
  }
  for (; i < before.size(); ++i) mark(before[i]);
  for (; j < after.size(); ++j) mark(after[j]);
  if (places.size() > kMostPlaces) {
    // Starts empty, which join treats as nothing, so the result is the box around all places.
    PixelRect all;
    for (const PixelRect& r : places) all = all.join(r);
    places = {all};
  }
  return places;
}

size_t cachedLead(const std::vector<DrawItem>& cached, const std::vector<DrawItem>& items) {
  if (cached.empty() || cached.size() > items.size()) return 0;
  for (size_t i = 0; i < cached.size(); ++i)
    if (!sameItem(cached[i], items[i])) return 0;
  return cached.size();
}

size_t stillLead(const std::vector<DrawItem>& before, const std::vector<DrawItem>& after,
                 const ItemBounds& bounds, long long minArea) {
  size_t n = 0;
  // Stops at the first failure because the lead must be an unbroken bottom layer.
  while (n < before.size() && n < after.size() && after[n].kind == DrawItem::Kind::Image &&
         sameItem(before[n], after[n]) && bounds(after[n]).area() >= minArea)
    ++n;
  return n;
}

long long paintedPixels(const std::vector<PixelRect>& places, const std::vector<DrawItem>& after,
                        size_t lead, const ItemBounds& bounds) {
  long long total = 0;
  for (const PixelRect& r : places) {
    total += r.area();  // the clear, or the copy of the composed lead
    for (size_t i = lead; i < after.size(); ++i)
      if (after[i].color.a > 0) total += bounds(after[i]).meet(r).area();
  }
  return total;
}

}  // namespace hw
