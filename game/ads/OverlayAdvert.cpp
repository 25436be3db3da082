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

bool OverlayAdvert::isReady(std::string_view) {
  return ready_ && !playing_ && findOverlay();
}

void OverlayAdvert::show(std::string_view, Done done) {
  AdvertOverlay* overlay = ready_ && !failing_ && !playing_ ? findOverlay() : nullptr;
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
}

void OverlayAdvert::ended(hw::AdvertResult result) {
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
    co_await hw::nextFrame();
  }
  finish(hw::AdvertResult::Finished);
}

}  // namespace game
