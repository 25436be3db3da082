// The rewarded advert for players on desktop and the web, where no advert network is at hand:
// showing an advert plays the scene's own overlay (an `AdvertOverlay`, hidden until then) for
// five seconds of game time. Its skip button ends it as skipped; running out ends it as
// finished. It can be set not to be ready, or to fail, which reports failed in the next frame
// and shows nothing.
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

  void setReady(bool ready) { ready_ = ready; }
  void setFailing(bool failing) { failing_ = failing; }
  bool showing() const { return playing_ != nullptr; }

  // Ready when set so, while no advert plays and the current scene has an overlay.
  bool isReady(std::string_view placement) override;
  // Plays the overlay; anything that keeps it from playing fails in the next frame.
  void show(std::string_view placement, Done done) override;
  // Delivers the failures due, and fails an advert whose overlay was taken away.
  void update() override;

 private:
  friend class AdvertOverlay;
  AdvertOverlay* findOverlay() const;
  void ended(hw::AdvertResult result);
  void overlayGone();

  hw::Engine& engine_;
  bool ready_ = true;
  bool failing_ = false;
  AdvertOverlay* playing_ = nullptr;
  Done done_;
  std::vector<Done> failed_;  // told in the next update
};

// The overlay's own behaviour: shows its object, counts the seconds down in the direct child
// "AdvertCountdown" and reports how the advert ended.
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

  OverlayAdvert* service_ = nullptr;
};

}  // namespace game
