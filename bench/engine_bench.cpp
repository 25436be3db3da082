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
