#include "game/frontend/BeginStory.h"

#include "engine/scene_object.h"
#include "game/stage/GameControl.h"

namespace game {

// The start step runs after the stage controller's, which restores the level and opens the
// tutorial, so the first frame already shows the button right.
void BeginStory::start() {
  follow();
}

void BeginStory::update() {
  follow();
}

bool BeginStory::wanted() const {
  return GameC->level() == 0 && !TutorialAll->activeSelf() && !GameC->storyOpen();
}

// Only a change is written, so a quiet frame adds nothing to the trace.
void BeginStory::follow() {
  const bool on = wanted();
  if (BtnStoryLv1Start->activeSelf() != on) BtnStoryLv1Start->setActive(on);
}

}  // namespace game
