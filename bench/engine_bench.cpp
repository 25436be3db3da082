// One frame of a busy scene: N objects, each fading its image in a per-frame routine.
#include <benchmark/benchmark.h>

#include "engine/engine.h"

namespace {

class Fader : public hw::BehaviourOf<Fader> {
 public:
  static constexpr std::string_view kTypeName = "Fader";
  void start() override { startRoutine(fade()); }

 private:
  hw::Routine fade() {
    hw::Image* img = object().image();
    for (float a = 1;; a -= 0.001f) {
      if (a < 0) a = 1;
      img->setColor({1, 1, 1, a});
      co_await hw::nextFrame();
    }
  }
};

void FrameWithFadingObjects(benchmark::State& state) {
  hw::MemoryPreferenceStore store;
  hw::Engine engine(store);
  const int n = static_cast<int>(state.range(0));
  engine.registerScene(0, [n](hw::Scene& s) {
    hw::SceneObject& layer = s.add("layer");
    for (int i = 0; i < n; ++i) {
      hw::SceneObject& o = layer.addChild("heart", {float(i % 1280), float(i % 720), 0});
      o.addImage();
      o.addBehaviour<Fader>();
    }
  });
  engine.loadScene(0);
  engine.runFrame(1.0 / 60);  // start steps
  for (auto _ : state) engine.runFrame(1.0 / 60);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(FrameWithFadingObjects)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// Waits a long while, as a heart waits out its time on the field.
class Waiter : public hw::BehaviourOf<Waiter> {
 public:
  static constexpr std::string_view kTypeName = "Waiter";
  void start() override { startRoutine(wait()); }

 private:
  hw::Routine wait() { co_await hw::waitSeconds(1000); }
};

// Every child of "layer" is destroyed by one frame step.
class Clearer : public hw::BehaviourOf<Clearer> {
 public:
  static constexpr std::string_view kTypeName = "Clearer";
  hw::SceneObject* layer = nullptr;
  bool armed = false;
  void update() override {
    if (!armed) return;
    armed = false;
    for (auto& c : layer->children()) engine().destroy(*c);
  }
};

// N objects (each with a picture, a child and a waiting routine, as a heart has) leave the
// scene in one frame; the frame is timed. Linear in N: the time per object stays flat.
void LeavingInOneFrame(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    hw::MemoryPreferenceStore store;
    hw::Engine engine(store);
    Clearer* clearer = nullptr;
    engine.registerScene(0, [&](hw::Scene& s) {
      hw::SceneObject& layer = s.add("layer");
      for (int i = 0; i < n; ++i) {
        hw::SceneObject& o = layer.addChild("heart", {float(i % 1280), float(i % 720), 0});
        o.addImage();
        o.addChild("mark").addLabel("+10");
        o.addBehaviour<Waiter>();
      }
      clearer = &s.add("clearer").addBehaviour<Clearer>();
      clearer->layer = &layer;
    });
    engine.loadScene(0);
    engine.runFrame(1.0 / 60);  // start steps: every routine begins its wait
    clearer->armed = true;
    state.ResumeTiming();
    engine.runFrame(1.0 / 60);
    state.PauseTiming();
    if (engine.liveRoutines() != 0) state.SkipWithError("routines outlived their objects");
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(LeavingInOneFrame)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
