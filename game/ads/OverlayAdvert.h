// The rewarded advert for players on desktop and the web, where no advert network is at hand:
// showing an advert plays the scene's own overlay (an `AdvertOverlay`, hidden until then), a
// short film of the clearing, for five seconds of game time. Its skip button ends it as
// skipped; running out ends it as finished. It can be set not to be ready, or to fail, which
// reports failed in the next frame and shows nothing.
//
// Like a real advert network it loads its next advert after each one it played (finished or
// skipped): for a minute of game time it is not ready. While it is not ready, for whatever
// reason, it shows the scene's "AdvertLoading" (a look over the advert button, hidden in the
// scene); the button itself stays as it is.
//
//   game::OverlayAdvert adverts(engine);
//   engine.setAdvertService(&adverts);   // keep it alive while the engine runs frames
//
// The overlay's hooks do not run while it is hidden, so the service looks for it in the
// current scene whenever it is asked; while an advert plays the two know each other, and
// whichever goes first unhooks itself from the other.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "engine/advert.h"
#include "engine/behaviour.h"
#include "engine/routine.h"

namespace hw {
class Engine;
}

namespace game {

class AdvertOverlay;

class OverlayAdvert : public hw::AdvertService {
 public:
  explicit OverlayAdvert(hw::Engine& engine) : engine_(engine) {}
  ~OverlayAdvert() override;
  OverlayAdvert(const OverlayAdvert&) = delete;
  OverlayAdvert& operator=(const OverlayAdvert&) = delete;

  // How long the next advert takes to load after one has played, in seconds of game time.
  static constexpr double kLoadSeconds = 60;

  void setReady(bool ready) { ready_ = ready; }
  void setFailing(bool failing) { failing_ = failing; }
  bool showing() const { return playing_ != nullptr; }

  // Ready when set so, loaded, while no advert plays and the current scene has an overlay.
  bool isReady(std::string_view placement) override;
  // Set ready and done loading the next advert.
  bool loaded() const;
  // Plays the overlay; anything that keeps it from playing fails in the next frame.
  void show(std::string_view placement, Done done) override;
  // Delivers the failures due, fails an advert whose overlay was taken away, and shows the
  // not-ready look while it is not loaded.
  void update() override;

 private:
  friend class AdvertOverlay;
  AdvertOverlay* findOverlay() const;
  void ended(hw::AdvertResult result);
  void overlayGone();
  void showLoading() const;

  hw::Engine& engine_;
  bool ready_ = true;
  bool failing_ = false;
  double loadedAt_ = 0;  // the game time the next advert is loaded at
  AdvertOverlay* playing_ = nullptr;
  Done done_;
  std::vector<Done> failed_;  // told in the next update
};

// The overlay's own behaviour: shows its object, counts the seconds down in the direct child
// "AdvertCountdown", plays the film (the dog "AdvertFilmDog" walks across the clearing while the
// hearts "AdvertFilmHeart" rise and fade) and reports how the advert ended.
class AdvertOverlay : public hw::BehaviourOf<AdvertOverlay> {
 public:
  static constexpr std::string_view kTypeName = "AdvertOverlay";
  static constexpr double kSeconds = 5;
  static std::span<const hw::Operation<AdvertOverlay>> operations();

  AdvertOverlay() = default;
  // A copy plays for no one.
  AdvertOverlay(const AdvertOverlay& other) : BehaviourOf(other) {}
  ~AdvertOverlay() override;

  // Closes the overlay now; the advert, if it plays for anyone, ends as skipped.
  void Skip();
  bool playing() const { return service_ != nullptr; }

 private:
  friend class OverlayAdvert;
  void play(OverlayAdvert& service);
  void finish(hw::AdvertResult result);
  hw::Routine Countdown(double seconds);
  // The film's frame at `progress` (0 at the start, 1 at the end).
  void film(double progress);

  OverlayAdvert* service_ = nullptr;
};

}  // namespace game
