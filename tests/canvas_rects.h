// Where scene objects lie on the canvas, for the tests of the stage's layout: an object takes
// its size, scaled, centred on its world position (as the front ends draw it and the engine
// hit-tests it).
#pragma once

#include <algorithm>
#include <cmath>
#include <ostream>

#include "engine/scene_object.h"

namespace testsupport {

struct Rect {
  float left, bottom, right, top;

  static Rect around(hw::Vec2 centre, hw::Vec2 size) {
    const float w = std::abs(size.x) / 2, h = std::abs(size.y) / 2;
    return {centre.x - w, centre.y - h, centre.x + w, centre.y + h};
  }
  static Rect of(const hw::SceneObject& o) {
    const hw::Vec3 at = o.worldPosition(), scale = o.worldScale();
    return around({at.x, at.y}, {o.size.x * scale.x, o.size.y * scale.y});
  }
  hw::Vec2 centre() const { return {(left + right) / 2, (bottom + top) / 2}; }
  bool empty() const { return right <= left || top <= bottom; }
  // The part both share; empty when they do not meet.
  Rect meet(const Rect& o) const {
    return {std::max(left, o.left), std::max(bottom, o.bottom), std::min(right, o.right),
            std::min(top, o.top)};
  }
  bool contains(const Rect& o) const {
    return left <= o.left && o.right <= right && bottom <= o.bottom && o.top <= top;
  }
  // Closer than `clearance` units anywhere (touching edges count when it is above 0).
  bool near(const Rect& o, float clearance = 0) const {
    return left < o.right + clearance && o.left < right + clearance && bottom < o.top + clearance &&
           o.bottom < top + clearance;
  }

  friend std::ostream& operator<<(std::ostream& os, const Rect& r) {
    return os << "[x " << r.left << ".." << r.right << ", y " << r.bottom << ".." << r.top << "]";
  }
};

}  // namespace testsupport
