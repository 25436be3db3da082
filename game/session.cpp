#include "game/session.h"

#include "engine/engine.h"
#include "game/access/facts.h"
#include "game/ads/OverlayAdvert.h"
#include "game/frontend/CornerControls.h"
#include "game/scenes.h"
#include "game/stage/GameControl.h"

namespace game {

namespace {

// The top-most object shown whose facts say what back does (the last drawn, as the tap rule
// has it), or null.
hw::SceneObject* backTaker(const hw::Scene& scene) {
  hw::SceneObject* top = nullptr;
  scene.root().visit([&](hw::SceneObject& o) {
    const access::Facts* facts = access::factsOf(o);
    if (facts && facts->back.does != access::OnBack::Does::Passes && !o.destroyed() &&
        o.activeInHierarchy())
      top = &o;
  });
  return top;
}

// Whether a tap on the object's middle would press its button now: shown, enabled and not
// covered by anything else that takes taps.
bool pressable(const hw::Engine& engine, hw::SceneObject& o) {
  if (o.destroyed() || !o.activeInHierarchy() || !o.button() || !o.button()->enabled())
    return false;
  return engine.tapTargetAt(engine.drawnBox(o).centre()) == &o;
}

// The story's button a tap would press now, the top-most if there were ever two; or null.
hw::SceneObject* storyButton(const hw::Engine& engine, const GameControl& stage) {
  hw::SceneObject* stories = stage.Stories;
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
  return backTaker(*scene) != nullptr;
}

void Session::back() {
  hw::Engine& engine = engine_;
  hw::Scene* scene = engine.scene();
  if (!scene) return;
  // What lies open on top: the tutorial holds it (it is read to its end), the advert skips, a
  // popup closes, the top-most first.
  if (hw::SceneObject* top = backTaker(*scene)) {
    const access::OnBack& back = access::factsOf(*top)->back;
    if (back.does == access::OnBack::Does::Calls)
      back.target->invoke(back.operation);
    else if (back.does == access::OnBack::Does::Clicks && back.button->activeInHierarchy())
      engine.queueClick(*back.button);
    return;
  }
  // Only the story's own button moves it on: a page turned twice would count twice.
  const auto* stage = static_cast<const GameControl*>(scene->findBehaviour(GameControl::kTypeName));
  if (stage && stage->storyOpen()) {
    if (hw::SceneObject* button = storyButton(engine, *stage)) engine.queueClick(*button);
    return;
  }
  if (scene->index() == kMainScene) engine.loadScene(kTitleScene);
}

void Session::toggleSound() {
  hw::Scene* scene = engine_.scene();
  if (hw::Behaviour* corner = scene ? scene->findBehaviour(CornerControls::kTypeName) : nullptr)
    corner->invoke("ToggleSound");
}

}  // namespace game
