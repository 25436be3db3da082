#include "game/effects/SelfFading.h"

#include "engine/engine.h"
#include "game/effects/fade.h"

namespace game {

// The first step runs inside the enable step, so the widget never shows its scene alpha.
void StoryImageAppear::onEnable() {
  startRoutine(FadeOutImage());
}
hw::Routine StoryImageAppear::FadeOutImage() {
  return fade(engine(), ImageRef(&object()), kStoryAppear);
}

void StoryTextAppear::onEnable() {
  startRoutine(FadeOutText());
}
hw::Routine StoryTextAppear::FadeOutText() {
  return fade(engine(), LabelRef(&object()), kStoryAppear);
}

void ImageDissapear::onEnable() {
  startRoutine(FadeOutImage());
}
hw::Routine ImageDissapear::FadeOutImage() {
  return fade(engine(), ImageRef(&object()), kStoryVanish);
}

}  // namespace game
