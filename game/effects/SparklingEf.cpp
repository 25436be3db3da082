#include "game/effects/SparklingEf.h"

#include "engine/engine.h"
#include "game/effects/fade.h"

namespace game {

// Any tint from the scene turns white here.
void SparklingEf::start() {
  const float alpha = engine().random().range(0.3f, 1.0f);
  if (hw::Image* image = object().image()) image->setColor({1, 1, 1, alpha});
  startRoutine(FadeImage());
}

// Each half starts from the alpha the other one left, so the blink never jumps.
hw::Routine SparklingEf::FadeImage() {
  return fade(engine(), ImageRef(&object()), kWhiteFade.at(-1),
              [this] { startRoutine(FadeOutImage()); });
}

hw::Routine SparklingEf::FadeOutImage() {
  return fade(engine(), ImageRef(&object()), kWhiteFade.at(0.5f),
              [this] { startRoutine(FadeImage()); });
}

}  // namespace game
