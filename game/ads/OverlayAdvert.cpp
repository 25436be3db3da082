#include "game/ads/OverlayAdvert.h"

#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "engine/engine.h"

namespace game {

// --- the service

OverlayAdvert::~OverlayAdvert() {
  if (playing_) playing_->service_ = nullptr;
}

AdvertOverlay* OverlayAdvert::findOverlay() const {
  hw::Scene* scene = engine_.scene();
  if (!scene) return nullptr;
  auto* overlay = dynamic_cast<AdvertOverlay*>(scene->findBehaviour(AdvertOverlay::kTypeName));
  return overlay && !overlay->object().destroyed() ? overlay : nullptr;
}

bool OverlayAdvert::loaded() const {
  return ready_ && engine_.time() >= loadedAt_ - hw::kTimeTolerance;
}

bool OverlayAdvert::isReady(std::string_view) {
  return loaded() && !playing_ && findOverlay();
}

void OverlayAdvert::show(std::string_view, Done done) {
  AdvertOverlay* overlay = loaded() && !failing_ && !playing_ ? findOverlay() : nullptr;
  if (!overlay) {
    failed_.push_back(std::move(done));
    return;
  }
  done_ = std::move(done);
  playing_ = overlay;
  overlay->play(*this);
}

void OverlayAdvert::update() {
  if (playing_) {
    const hw::SceneObject& o = playing_->object();
    if (o.destroyed() || !o.activeInHierarchy()) {
      playing_->service_ = nullptr;
      overlayGone();
    }
  }
  auto due = std::move(failed_);
  failed_.clear();
  for (Done& done : due)
    if (done) done(hw::AdvertResult::Failed);
  showLoading();
}

// Written only on a change, so a loaded service says nothing frame after frame.
void OverlayAdvert::showLoading() const {
  hw::Scene* scene = engine_.scene();
  hw::SceneObject* look = scene ? scene->find("AdvertLoading") : nullptr;
  if (!look || look->destroyed()) return;
  const bool loading = !loaded();
  if (look->activeSelf() != loading) look->setActive(loading);
}

// An advert that played, to its end or skipped, is followed by the loading of the next one.
void OverlayAdvert::ended(hw::AdvertResult result) {
  loadedAt_ = engine_.time() + kLoadSeconds;
  playing_ = nullptr;
  Done done = std::exchange(done_, nullptr);
  if (done) done(result);
}

// The overlay went before its end (its scene is being torn down, or it was hidden): the advert
// failed, and is told so in the next update rather than in the middle of a teardown.
void OverlayAdvert::overlayGone() {
  playing_ = nullptr;
  failed_.push_back(std::exchange(done_, nullptr));
}

// --- the overlay

std::span<const hw::Operation<AdvertOverlay>> AdvertOverlay::operations() {
  static const hw::Operation<AdvertOverlay> ops[] = {{"Skip", &AdvertOverlay::Skip}};
  return ops;
}

AdvertOverlay::~AdvertOverlay() {
  if (service_) service_->overlayGone();
}

void AdvertOverlay::Skip() {
  if (object().activeSelf()) finish(hw::AdvertResult::Skipped);
}

void AdvertOverlay::play(OverlayAdvert& service) {
  service_ = &service;
  object().setActive(true);
  startRoutine(Countdown(kSeconds));
}

// Hides the overlay first, so that whatever the result brings up shows over the game.
void AdvertOverlay::finish(hw::AdvertResult result) {
  OverlayAdvert* service = std::exchange(service_, nullptr);
  object().setActive(false);  // ends the countdown too
  if (service) service->ended(result);
}

hw::Routine AdvertOverlay::Countdown(double seconds) {
  std::weak_ptr<hw::SceneObject> counter;
  if (hw::SceneObject* c = object().child("AdvertCountdown")) counter = c->weak();
  const double end = engine().time() + seconds;
  int shown = -1;
  for (double left = seconds; left > hw::kTimeTolerance; left = end - engine().time()) {
    const int whole = static_cast<int>(std::ceil(left - hw::kTimeTolerance));
    if (auto c = counter.lock(); whole != shown && c && c->label()) {
      c->label()->setText(std::to_string(whole));
      shown = whole;
    }
    film(1 - left / seconds);
    co_await hw::nextFrame();
  }
  finish(hw::AdvertResult::Finished);
}

// The dog walks from the left edge of the film to the right; each heart rises from the grass
// and fades, twice over the film, one after the other.
void AdvertOverlay::film(double progress) {
  hw::SceneObject* screen = object().child("AdvertFilm");
  if (!screen) return;
  if (hw::SceneObject* dog = screen->child("AdvertFilmDog")) {
    hw::Vec3 p = dog->localPosition();
    p.x = static_cast<float>(-340 + 680 * progress);
    dog->setLocalPosition(p);
  }
  int k = 0;
  for (const auto& child : screen->children()) {
    if (child->name() != "AdvertFilmHeart" || !child->image()) continue;
    const double phase = progress * 2 + k++ / 3.0;
    const float rise = static_cast<float>(phase - std::floor(phase));
    hw::Vec3 p = child->localPosition();
    p.y = -120 + 260 * rise;
    child->setLocalPosition(p);
    child->image()->setColor({1, 1, 1, 1 - rise});
  }
}

}  // namespace game
