#include "game/access/looks.h"

#include <algorithm>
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
// Words drawn in a block of lines (a page's text) grow downwards, leaving the line above them
// (the page's title) clear: the block is lowered by half the height it gains, the lines counted
// from the words' length in an average letter's width.
constexpr float kLineHeight = 1.2f, kLetterWidth = 0.52f;

float linesOf(const hw::DrawItem& d) {
  const float width = static_cast<float>(d.text.size()) * kLetterWidth * d.fontSize;
  return std::max(1.0f, std::ceil(width / std::abs(d.size.x)));
}

}  // namespace

Looks Looks::from(const hw::PreferenceStore& store) {
  return {.reducedMotion = store.getInt(kReducedMotionSetting) != 0,
          .largerText = store.getInt(kLargerTextSetting) != 0};
}

void applyLooks(std::vector<hw::DrawItem>& items, const Looks& looks) {
  if (!looks.reducedMotion && !looks.largerText) return;
  for (hw::DrawItem& d : items) {
    if (d.kind == hw::DrawItem::Kind::Text) {
      if (!looks.largerText) continue;
      const bool block = std::abs(d.size.y) >= 2 * kLineHeight * d.fontSize && d.size.x != 0;
      const float before = block ? linesOf(d) * kLineHeight * d.fontSize : 0;
      d.fontSize *= block ? kLargerBlock : kLargerText;
      if (block) d.position.y -= (linesOf(d) * kLineHeight * d.fontSize - before) / 2;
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
