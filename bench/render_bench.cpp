// What a frame paints, in screens (canvas areas), on the title and on the stage at each level:
// drawing the whole list every frame as before, against repainting only what changed over a
// composed still layer, as the window and the web page now do. Counted with the same rules the
// front ends use (platform/common/damage.h); pictures by their boxes, words by an estimate.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/prefs.h"
#include "game/scenes.h"
#include "game/session.h"
#include "platform/common/damage.h"

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr int kSettle = 3 * 60;
constexpr int kWidth = 1280, kHeight = 720;
constexpr long long kScreen = 1LL * kWidth * kHeight;

hw::PixelRect bounds(const hw::DrawItem& d) {
  const hw::Vec2 centre{d.position.x, kHeight - d.position.y};
  if (d.kind == hw::DrawItem::Kind::Image)
    return d.sprite.empty() ? hw::PixelRect{} : hw::turnedBox(centre, d.size, d.rotationDegrees);
  // About half an em a letter, on one line or wrapped to the label's width.
  const float wide = 0.55f * d.fontSize * static_cast<float>(d.text.size());
  const float wrap = d.size.x > 0 ? d.size.x : wide;
  const float lines = std::ceil(wide / std::max(wrap, 1.0f));
  return hw::turnedBox(centre, {std::min(wide, wrap), lines * d.fontSize * 1.2f},
                       d.rotationDegrees);
}

// The kept picture's bookkeeping, as the front ends keep it, counting pixels painted.
struct Kept {
  std::vector<hw::DrawItem> shown, still;
  bool whole = true;
  long long paint(const std::vector<hw::DrawItem>& items) {
    const hw::PixelRect screen{0, 0, kWidth, kHeight};
    const auto places = whole ? std::vector<hw::PixelRect>{screen}
                              : hw::changedPlaces(shown, items, bounds, screen);
    if (places.empty()) return 0;
    long long painted = 0;
    size_t lead = whole ? 0 : hw::cachedLead(still, items);
    if (!whole) {
      const size_t run = hw::stillLead(shown, items, bounds, kScreen / 16);
      if (run > lead) {
        still.assign(items.begin(), items.begin() + static_cast<long>(run));
        painted += hw::paintedPixels({screen}, still, 0, bounds);
        lead = run;
      }
    }
    painted += hw::paintedPixels(places, items, lead, bounds) + kScreen;  // + the copy shown
    shown = items;
    whole = false;
    return painted;
  }
};

long long wholeFrame(const std::vector<hw::DrawItem>& items) {
  return hw::paintedPixels({{0, 0, kWidth, kHeight}}, items, 0, bounds);
}

// Level -1 is the title; 0 to 12 the stage at that level.
void PaintedPerFrame(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  hw::MemoryPreferenceStore store;
  if (level >= 0) {
    store.setInt("afterTuto", level > 0 ? 1 : 0);
    store.setInt("Level", level);
    store.setInt("Stg1LvNeedsHeart", level * 100);
  }
  game::Session session(
      store, {.seed = 20261223, .firstScene = level < 0 ? game::kTitleScene : game::kMainScene});
  hw::Engine& engine = session.engine();
  for (int i = 0; i < kSettle; ++i) engine.runFrame(kFrame);
  Kept kept;
  kept.paint(engine.drawList());
  long long before = 0, now = 0, frames = 0, shown = 0;
  for (auto _ : state) {
    engine.runFrame(kFrame);
    const std::vector<hw::DrawItem> items = engine.drawList();
    before += wholeFrame(items);
    const long long p = kept.paint(items);
    now += p;
    shown += p > 0;
    ++frames;
  }
  const double n = static_cast<double>(frames) * static_cast<double>(kScreen);
  state.counters["screens_whole"] = static_cast<double>(before) / n;
  state.counters["screens_kept"] = static_cast<double>(now) / n;
  state.counters["shown_share"] = static_cast<double>(shown) / static_cast<double>(frames);
}
BENCHMARK(PaintedPerFrame)->DenseRange(-1, 12)->Iterations(600)->Unit(benchmark::kMicrosecond);

}  // namespace
