#include "game/effects/SelfFading.h"

#include "engine/engine.h"
#include "game/effects/fade.h"

namespace game {

namespace {
constexpr OwnColourFade kFadeIn{0, 1};
constexpr OwnColourFade kFadeOut{1, -0.5f};
}  // namespace

// The first step runs inside the enable step, so the widget never shows its scene alpha.
void StoryImageAppear::onEnable() {
  startRoutine(FadeOutImage());
}
hw::Routine StoryImageAppear::FadeOutImage() {
  return fadeOwnColour(engine(), object().image(), kFadeIn);
}

void StoryTextAppear::onEnable() {
  startRoutine(FadeOutText());
}
hw::Routine StoryTextAppear::FadeOutText() {
  return fadeOwnColour(engine(), object().label(), kFadeIn);
}

void ImageDissapear::onEnable() {
  startRoutine(FadeOutImage());
}
hw::Routine ImageDissapear::FadeOutImage() {
  return fadeOwnColour(engine(), object().image(), kFadeOut);
}

}  // namespace game
