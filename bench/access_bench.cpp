// The accessible view the web page asks for after every frame: describing the stage, with its
// buttons and the hearts to catch, at a level with many pictures on it.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "engine/engine.h"
#include "engine/prefs.h"
#include "game/access/access.h"
#include "game/scenes.h"
#include "game/session.h"

namespace {

constexpr double kFrame = 1.0 / 60;

void BM_DescribeStage(benchmark::State& state) {
  hw::MemoryPreferenceStore store;
  const auto level = static_cast<int32_t>(state.range(0));
  store.setInt("afterTuto", 1);
  store.setInt("Level", level);
  store.setInt("Stg1LvNeedsHeart", level * 100);
  game::Session session(store, {.seed = 20261225, .firstScene = game::kMainScene});
  hw::Engine& engine = session.engine();
  for (int i = 0; i < 5 * 60; ++i) engine.runFrame(kFrame);
  size_t controls = 0;
  for (auto _ : state) {
    // Frames run between, off the clock, so hearts come and go as they do in play.
    state.PauseTiming();
    engine.runFrame(kFrame);
    state.ResumeTiming();
    const game::access::View view = game::access::describe(engine);
    controls += view.controls.size();
    benchmark::DoNotOptimize(controls);
  }
  if (controls == 0) state.SkipWithError("the stage offered no control");
}
BENCHMARK(BM_DescribeStage)->Arg(1)->Arg(11)->Unit(benchmark::kMicrosecond);

}  // namespace
