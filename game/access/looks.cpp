#include "game/access/looks.h"

#include <cmath>

#include "engine/prefs.h"

namespace game {

namespace {

// A turning light starts unturned at this size and grows as it turns (EfRotate); the glow
// behind a story page, at its own size, only fades.
constexpr float kLightStart = 420;
constexpr float kPageGlow = 600;
constexpr float kStillLight = 0.6f;     // share of its alpha a still light keeps
constexpr float kSteadySparkle = 0.7f;  // the alpha of a sparkle that does not twinkle

}  // namespace

Looks Looks::from(const hw::PreferenceStore& store) {
  return {.reducedMotion = store.getInt(kReducedMotionSetting) != 0,
          .largerText = store.getInt(kLargerTextSetting) != 0};
}

void applyLooks(std::vector<hw::DrawItem>& items, const Looks& looks) {
  if (!looks.reducedMotion && !looks.largerText) return;
  for (hw::DrawItem& d : items) {
    if (d.kind == hw::DrawItem::Kind::Text) {
      if (looks.largerText) d.fontSize *= kLargerText;
      continue;
    }
    if (!looks.reducedMotion) continue;
    if (d.sprite == "light_burst" && std::abs(d.size.x) != kPageGlow) {
      d.rotationDegrees = 0;
      d.size = {std::copysign(kLightStart, d.size.x), std::copysign(kLightStart, d.size.y)};
      d.color.a *= kStillLight;
    } else if (d.sprite == "sparkle") {
      d.color.a = kSteadySparkle;
    }
  }
}

}  // namespace game
