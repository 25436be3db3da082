/*
 * Answers the title's buttons: each action plays the button sound, then shows or hides the
 * information popup or loads the main scene.
 */
#include "game/frontend/Main.h"

#include "engine/engine.h"
#include "game/scenes.h"

namespace game {

std::span<const hw::Operation<Main>> Main::operations() {
  // Static, because the span handed back only points at the table.
  static const hw::Operation<Main> ops[] = {
      {"OpenInfoPopup", &Main::OpenInfoPopup},
      {"ClosePopup", &Main::ClosePopup},
      {"MoveScene", &Main::MoveScene},
  };
  return ops;
}

void Main::playButtonSound() const {
  soundBtntouch->sound()->play();
}

void Main::OpenInfoPopup() {
  playButtonSound();
  InfoPopup->setActive(true);
}

void Main::ClosePopup() {
  playButtonSound();
  InfoPopup->setActive(false);
}

void Main::MoveScene() {
  playButtonSound();
  engine().loadScene(kMainScene);
}

}  // namespace game
