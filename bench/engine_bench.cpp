// One frame of a busy scene: N objects, each fading its image in a per-frame routine.
#include <benchmark/benchmark.h>

#include "engine/engine.h"
#include "game/effects/EfRotate.h"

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
BENCHMARK(LeavingInOneFrame)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(30000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

// The game's own level-up light burst (a picture turning and growing each frame while its
// routine fades it out, then destroys its own object), cloned N times from one template in one
// frame, so that all N fade out together and leave in the frame that is timed. Unlike the
// hearts above, they go from inside their routines, in the routine step. Their picture starts
// nearly faded, so that they go within a few frames.
struct LightField {
  static constexpr double kFrame = 1.0 / 60;
  hw::MemoryPreferenceStore store;
  hw::Engine engine{store};
  int framesToGo = 0;  // frames run after the cloning, the last one seeing them go
  explicit LightField(int n) {
    engine.registerScene(0, [n](hw::Scene& s) {
      hw::SceneObject& light = s.addTemplate("efRotateLight");
      light.size = {420, 420};
      light.addImage().sprite = "light_burst";
      light.image()->setColor({1, 1, 1, 0.05f});
      light.addBehaviour<game::EfRotate>();
      hw::SceneObject& layer = s.add("lights", {640, 380, 0});
      for (int i = 0; i < n; ++i) {
        hw::SceneObject& clone = s.engine().instantiate(light, {}, hw::Quat::identity());
        clone.setParent(&layer);
      }
    });
    engine.loadScene(0);
  }
  size_t lights() const { return engine.scene()->root().children().front()->children().size(); }
};

void LightsLeavingInOneFrame(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  int frames = 0;  // how many frames the bursts take, counted once
  for (LightField field(n); field.lights() > 0; ++frames) field.engine.runFrame(LightField::kFrame);
  for (auto _ : state) {
    state.PauseTiming();
    {
      LightField field(n);
      for (int f = 1; f < frames; ++f) field.engine.runFrame(LightField::kFrame);
      if (field.lights() != static_cast<size_t>(n)) state.SkipWithError("lights went early");
      state.ResumeTiming();
      field.engine.runFrame(LightField::kFrame);
      state.PauseTiming();
      if (field.lights() != 0 || field.engine.liveRoutines() != 0)
        state.SkipWithError("lights outlived their frame");
    }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(LightsLeavingInOneFrame)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
