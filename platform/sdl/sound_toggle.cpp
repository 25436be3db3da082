/*
 * Places, draws and hit-tests the sound toggle, all from one centre, so the spot tapped is the
 * spot drawn. drawn() asks the game whether it takes taps at that centre and keeps the answer, by
 * which pointer() accepts a new press or leaves it. The muted state stays with the caller: it is
 * passed in for drawing, and pointer() only reports a flip.
 */
#include "platform/sdl/sound_toggle.h"

#include <cmath>

#include "platform/sdl/painter.h"

namespace hw::sdl {

namespace {
// As the game's popup backdrops and story dimmer (black at 0.6) darken what lies under them.
constexpr Color kDimmedToggle{0.4f, 0.4f, 0.4f, 1};
}  // namespace

Vec2 toggleCentre(const DesktopOptions& o, const View& view) {
  const Vec2 d = view.shift(Anchor::TopRight);
  return {o.muteButtonCentre.x + d.x, o.muteButtonCentre.y + d.y};
}

std::vector<DrawItem> muteToggle(const DesktopOptions& o, const View& view, bool muted,
                                 bool pressed, bool dimmed) {
  const Vec2 c = toggleCentre(o, view);
  if (dimmed && o.gameControlIn &&
      o.gameControlIn(Box::around(c, {o.muteButtonSize, o.muteButtonSize})))
    return {};
  // The icon comes second to lie over the button, at 0.6 of its size: 30 on a button of 50.
  std::vector<DrawItem> toggle = {picture(pressed ? "round_button_pressed" : "round_button", c,
                                          {o.muteButtonSize, o.muteButtonSize}),
                                  picture(muted ? "icon_sound_off" : "icon_sound_on", c,
                                          {o.muteButtonSize * 0.6f, o.muteButtonSize * 0.6f})};
  if (dimmed)
    for (DrawItem& d : toggle) d.color = kDimmedToggle;
  return toggle;
}

std::vector<DrawItem> SoundToggle::drawn(const View& view, bool muted) {
  live_ = !options_.gameTakesTapAt || !options_.gameTakesTapAt(toggleCentre(options_, view));
  return muteToggle(options_, view, muted, held_ && hover_, !live_);
}

std::vector<DrawItem> SoundToggle::first(const View& view, bool muted) const {
  return muteToggle(options_, view, muted, held_ && hover_, false);
}

bool SoundToggle::on(Vec2 p, const View& view) const {
  const float half = options_.muteButtonSize / 2;
  const Vec2 c = toggleCentre(options_, view);
  return std::abs(p.x - c.x) <= half && std::abs(p.y - c.y) <= half;
}

bool SoundToggle::pointer(PointerAction action, Vec2 canvas, const View& view, bool& flip) {
  flip = false;
  // A dimmed toggle leaves the press to what the game has there.
  if (action == PointerAction::Down && live_ && on(canvas, view)) {
    held_ = hover_ = true;
    return true;
  }
  // A held press is kept even once it slides off or the toggle dims, so the game gets no release
  // without its press.
  if (!held_) return false;
  hover_ = on(canvas, view);
  if (action == PointerAction::Up) {
    held_ = false;
    // Sliding off before the release cancels the flip; sliding back restores it.
    flip = hover_;
  }
  return true;
}

}  // namespace hw::sdl
