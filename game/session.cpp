#include "game/session.h"

#include <string_view>

#include "engine/engine.h"
#include "game/ads/OverlayAdvert.h"
#include "game/scenes.h"
#include "game/stage/GameControl.h"

namespace game {

namespace {

struct Closer {
  std::string_view popup;      // an object that is open while active
  std::string_view behaviour;  // whose operation closes it, as its button would
  std::string_view operation;
};

// Top-most first: the book's reader lies over the book, the ending viewer over the gallery.
constexpr Closer kClosers[] = {
    {"SettingsPopup", "Settings", "CloseSettings"},
    {"LanguageList", "LanguageChooser", "CloseLanguageList"},
    {"InfoPopup", "Main", "ClosePopup"},
    {"ReaderPopup", "BookReader", "CloseReader"},
    {"PopupBook", "GameControl", "ClosePopup"},
    {"ViewerPopup", "EndingViewer", "CloseViewer"},
    {"EndingImage", "GameControl", "CloseEndingImage"},
    {"PopupRestart", "GameControl", "ClosePopupRestart"},
};

constexpr std::string_view kStories = "Stories";

// Whether a tap on the object's middle would press its button now: shown, enabled and not
// covered by anything else that takes taps.
bool pressable(const hw::Engine& engine, hw::SceneObject& o) {
  if (o.destroyed() || !o.activeInHierarchy() || !o.button() || !o.button()->enabled())
    return false;
  return engine.tapTargetAt(engine.drawnBox(o).centre()) == &o;
}

// The story's button a tap would press now, the top-most if there were ever two; or null.
hw::SceneObject* storyButton(const hw::Engine& engine, const hw::Scene& scene) {
  hw::SceneObject* stories = scene.find(kStories);
  if (!stories) return nullptr;
  hw::SceneObject* top = nullptr;
  stories->visit([&](hw::SceneObject& o) {
    if (pressable(engine, o)) top = &o;
  });
  return top;
}

}  // namespace

Session::Session(hw::PreferenceStore& store, const Start& start) : engine_(store) {
  registerScenes(engine_, start.scenes);
  if (start.seed) engine_.random().seed(*start.seed);
  if (!start.adverts) overlay_ = std::make_unique<OverlayAdvert>(engine_);
  engine_.setAdvertService(start.adverts ? start.adverts : overlay_.get());
  if (start.firstScene) engine_.loadScene(*start.firstScene);
}

// Either advert service goes before the engine's scene does (our own stand-in is a later
// member; a handed-in one may be), so the engine lets go of it first.
Session::~Session() {
  engine_.setAdvertService(nullptr);
}

bool Session::wantsBack() const {
  const hw::Scene* scene = engine_.scene();
  if (!scene) return false;
  if (scene->index() != kTitleScene) return true;
  for (const Closer& c : kClosers)
    if (scene->findActive(c.popup)) return true;
  return false;
}

void Session::back() {
  hw::Engine& engine = engine_;
  hw::Scene* scene = engine.scene();
  if (!scene) return;
  // The tutorial is read to its end: back does not skip it.
  if (scene->findActive("TutorialAll")) return;
  if (scene->findActive("AdvertOverlay")) {
    if (hw::SceneObject* skip = scene->findActive("BtnAdvertSkip")) engine.queueClick(*skip);
    return;
  }
  for (const Closer& c : kClosers) {
    if (!scene->findActive(c.popup)) continue;
    if (hw::Behaviour* b = scene->findBehaviour(c.behaviour)) b->invoke(c.operation);
    return;
  }
  // Only the story's own button moves it on: a page turned twice would count twice.
  const auto* stage = static_cast<const GameControl*>(scene->findBehaviour(GameControl::kTypeName));
  if (stage && stage->storyOpen()) {
    if (hw::SceneObject* button = storyButton(engine, *scene)) engine.queueClick(*button);
    return;
  }
  if (scene->index() == kMainScene) engine.loadScene(kTitleScene);
}

}  // namespace game
