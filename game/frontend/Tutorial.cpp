/*
 * Turns the tutorial's pages by switching scene objects on and off. No current page is stored:
 * each step hides just the page before its own, so the steps must run in order, from 1 to 4 and
 * then close.
 */
#include "game/frontend/Tutorial.h"

#include "engine/scene_object.h"

namespace game {

std::span<const hw::Operation<Tutorial>> Tutorial::operations() {
  static const hw::Operation<Tutorial> ops[] = {
      {"LoadTutorial1", &Tutorial::LoadTutorial1}, {"LoadTutorial2", &Tutorial::LoadTutorial2},
      {"LoadTutorial3", &Tutorial::LoadTutorial3}, {"LoadTutorial4", &Tutorial::LoadTutorial4},
      {"CloseTutorial", &Tutorial::CloseTutorial},
  };
  return ops;
}

void Tutorial::playButtonSound() const {
  soundBtntouch->sound()->play();
}

void Tutorial::LoadTutorial1() {
  TutorialAll->setActive(true);
  Tutorial1->setActive(true);
}

void Tutorial::LoadTutorial2() {
  playButtonSound();
  Tutorial2->setActive(true);
  Tutorial1->setActive(false);
}

void Tutorial::LoadTutorial3() {
  playButtonSound();
  Tutorial3->setActive(true);
  Tutorial2->setActive(false);
}

// Page 4 comes up before its sound, unlike the other pages.
void Tutorial::LoadTutorial4() {
  Tutorial4->setActive(true);
  Tutorial3->setActive(false);
  playButtonSound();
}

void Tutorial::CloseTutorial() {
  playButtonSound();
  // Page 4 is switched off as well as its parent, so that a reopened tutorial shows page 1 alone.
  Tutorial4->setActive(false);
  TutorialAll->setActive(false);
}

}  // namespace game
