// The real game without drawing: the main scene with every behaviour, the scripted play-through
// from a fresh game to the completed stage, and a heart change that saves.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

#include "bench/scratch_store.h"
#include "engine/advert.h"
#include "engine/engine.h"
#include "engine/prefs.h"
#include "game/scenes.h"
#include "game/session.h"
#include "platform/common/file_prefs.h"
#include "platform/headless/runner.h"

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr uint32_t kSeed = 20261223;
constexpr int kSettleFrames = 5 * 60;

// Puts a saved game in the store, past the tutorial, as the stage leaves it on reaching `level`
// with `pages` pages of the book read.
void saveGameAt(hw::PreferenceStore& store, int32_t level, int32_t pages) {
  store.setInt("afterTuto", 1);
  store.setInt("Level", level);
  store.setInt("Stg1LvNeedsHeart", level * 100);
  store.setInt("HideNum", pages);
  store.setInt("Heart", 0);
}

// A player's game started on the main scene.
constexpr game::Session::Start kOnTheStage{.seed = kSeed, .firstScene = game::kMainScene};

// Runs the main scene for 5 game seconds, so the start steps and the first heart are behind it.
void settle(hw::Engine& engine) {
  for (int i = 0; i < kSettleFrames; ++i) engine.runFrame(kFrame);
}

// One frame of the main scene. Hearts keep spawning every 10 s and fading away, so the timed
// frames cover the quiet ones and the ones with hearts on the field alike.
void runMainSceneFrames(benchmark::State& state, hw::PreferenceStore& store) {
  game::Session session(store, kOnTheStage);
  settle(session.engine());
  for (auto _ : state) session.engine().runFrame(kFrame);
}

// A fresh game: nothing saved, so the tutorial is up over level 0.
void BM_MainSceneFrameFreshGame(benchmark::State& state) {
  hw::MemoryPreferenceStore store;
  runMainSceneFrames(state, store);
}
BENCHMARK(BM_MainSceneFrameFreshGame)->Unit(benchmark::kMicrosecond);

// The completed stage: level 12, every page read, every picture and ending shown.
void BM_MainSceneFrameCompletedStage(benchmark::State& state) {
  hw::MemoryPreferenceStore store;
  saveGameAt(store, 12, 21);
  runMainSceneFrames(state, store);
}
BENCHMARK(BM_MainSceneFrameCompletedStage)->Unit(benchmark::kMicrosecond);

// The example play-through, a fresh game to the completed stage, in a new engine each time.
// The trace goes nowhere; "game_seconds" counts game seconds played per real second.
void BM_Playthrough(benchmark::State& state) {
  std::ifstream file(HEARTWOOD_PLAYTHROUGH);
  std::stringstream text;
  text << file.rdbuf();
  if (!file || text.str().empty()) {
    state.SkipWithError("cannot read " HEARTWOOD_PLAYTHROUGH);
    return;
  }
  const std::string script = text.str();
  std::ostream discard(nullptr);
  std::ostringstream err;
  double gameSeconds = 0;
  for (auto _ : state) {
    hw::MemoryPreferenceStore store;
    hw::LocalAdvert advert;
    game::Session session(store, game::scriptStart(advert, kSeed));
    std::istringstream in(script);
    if (headless::runScript(in, "playthrough.hws", session.engine(), advert, discard, err) != 0) {
      state.SkipWithError(("the play-through failed: " + err.str()).c_str());
      return;
    }
    gameSeconds += session.engine().time();
  }
  state.counters["game_seconds"] = benchmark::Counter(gameSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Playthrough)->Unit(benchmark::kMillisecond)->UseRealTime();

// A dog touch on the main scene: one heart more, shown and saved. Each touch starts a short
// routine that hides the "+1" again; every so often, off the clock, frames run to let those end.
void touchDog(benchmark::State& state, hw::PreferenceStore& store) {
  game::Session session(store, kOnTheStage);
  hw::Engine& engine = session.engine();
  settle(engine);
  hw::Behaviour* control = engine.scene()->findBehaviour("GameControl");
  if (!control || !control->hasOperation("DogTouch")) {
    state.SkipWithError("no GameControl with DogTouch in the main scene");
    return;
  }
  const int32_t before = engine.getPref("Heart");
  int64_t touches = 0;
  for (auto _ : state) {
    control->invoke("DogTouch");
    if (++touches % 256 == 0) {
      state.PauseTiming();
      for (int i = 0; i < 15; ++i) engine.runFrame(kFrame);
      state.ResumeTiming();
    }
  }
  // Hearts saturate rather than wrap, so the saved count can only have gone up.
  if (engine.getPref("Heart") <= before) state.SkipWithError("the touches saved no heart");
}

void BM_DogTouchSaveFileStore(benchmark::State& state) {
  bench::onScratchFileStore(state, [&](hw::FilePreferenceStore& store) {
    saveGameAt(store, 1, 0);
    touchDog(state, store);
  });
}
BENCHMARK(BM_DogTouchSaveFileStore)->UseRealTime();

void BM_DogTouchSaveMemoryStore(benchmark::State& state) {
  hw::MemoryPreferenceStore store;
  saveGameAt(store, 1, 0);
  touchDog(state, store);
}
BENCHMARK(BM_DogTouchSaveMemoryStore);

}  // namespace
