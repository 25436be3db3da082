#include "game/frontend/back.h"

#include <string_view>

#include "engine/engine.h"
#include "game/scenes.h"

namespace game {

namespace {

struct Closer {
  std::string_view popup;      // an object that is open while active
  std::string_view behaviour;  // whose operation closes it, as its button would
  std::string_view operation;
};

// Top-most first: the book's reader lies over the book, the ending viewer over the gallery.
constexpr Closer kClosers[] = {
    {"InfoPopup", "Main", "ClosePopup"},
    {"ReaderPopup", "BookReader", "CloseReader"},
    {"PopupBook", "GameControl", "ClosePopup"},
    {"ViewerPopup", "EndingViewer", "CloseViewer"},
    {"EndingImage", "GameControl", "CloseEndingImage"},
    {"PopupRestart", "GameControl", "ClosePopupRestart"},
};

}  // namespace

void goBack(hw::Engine& engine) {
  hw::Scene* scene = engine.scene();
  if (!scene) return;
  for (const Closer& c : kClosers) {
    if (!scene->findActive(c.popup)) continue;
    if (hw::Behaviour* b = scene->findBehaviour(c.behaviour)) b->invoke(c.operation);
    return;
  }
  // The tutorial is read to its end: back does not skip it.
  if (scene->index() == kMainScene && !scene->findActive("TutorialAll"))
    engine.loadScene(kTitleScene);
}

}  // namespace game
