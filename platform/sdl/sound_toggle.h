// The window's own sound toggle, drawn over the game by the heads-up's right column and held
// with it at the window's top right corner. A press that starts on it is its own until the
// release, and releasing over it flips the sound. Dimmed where the game takes taps at its place
// (a popup's backdrop, the story dimmer): it looks as what lies under them looks and leaves the
// tap to the game; not drawn at all where a button of the game lies under it then.
#pragma once

#include <vector>

#include "engine/platform.h"
#include "engine/view.h"
#include "platform/sdl/desktop.h"

namespace hw::sdl {

// Where the toggle is drawn, and taken, in the view.
Vec2 toggleCentre(const DesktopOptions& options, const View& view);

// The toggle's pictures as the options place them in `view`: muted or not, pressed or not,
// dimmed or not (and then none where DesktopOptions::gameControlIn finds a button under it).
std::vector<DrawItem> muteToggle(const DesktopOptions& options, const View& view, bool muted,
                                 bool pressed, bool dimmed = false);

class SoundToggle {
 public:
  explicit SoundToggle(const DesktopOptions& options) : options_(options) {}

  // Its pictures for the frame about to be drawn in `view`, deciding whether it takes taps:
  // the player taps what the picture shows.
  std::vector<DrawItem> drawn(const View& view, bool muted);
  // Its pictures before the game's first frame, live and not pressed.
  std::vector<DrawItem> first(const View& view, bool muted) const;
  // Whether it takes taps, as last drawn.
  bool live() const { return live_; }

  // A pointer event at a canvas point: true when the toggle keeps it from the game. `flip`
  // comes back true when the event was the release that flips the sound.
  bool pointer(PointerAction action, Vec2 canvas, const View& view, bool& flip);

 private:
  bool on(Vec2 canvas, const View& view) const;

  const DesktopOptions& options_;
  bool held_ = false;   // a press that began on it...
  bool hover_ = false;  // ...and is over it now
  bool live_ = true;    // nothing of the game takes taps under it
};

}  // namespace hw::sdl
