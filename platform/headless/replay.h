// A replay: what a player did in a window or a browser, written as a runner script that plays
// it again headless, frame for frame, with the same trace. A front end tells the writer, in
// the order things happen to its engine:
//   begin     before the first scene loads: the saved game it starts from (a `pref` line for
//             each key), the seed, developer mode or not, the game's own stand-in advert (`advert
//             stand-in`: its readiness and results then follow from the play itself, as they did)
//             and the first scene (`start N`);
//   back      each back action (Esc, a phone's back key, the browser's back), when it acts;
//   frame     each frame just before it runs: its pointer events (`pointer down X Y` ...) and
//             its time (`frame S`). Only what reached the engine is written: a press the
//             front end kept for itself (its sound toggle, a notice) is not the game's.
// Presses a pointer caused are not written again: the pointer events press them on replay.
// Numbers are written so that they read back to the same bits; each advert's result goes in a
// comment where it came, for whoever reads the file.
#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <string_view>

#include "engine/events.h"
#include "engine/platform.h"
#include "engine/prefs.h"

namespace headless {

class ReplayWriter : public hw::EventSink {
 public:
  explicit ReplayWriter(std::ostream& out) : out_(out) {}

  void begin(const hw::PreferenceStore& saved, std::span<const std::string_view> keys,
             uint32_t seed, bool developer, int firstScene);
  void back();
  void frame(std::span<const hw::PointerEvent> events, double seconds);

  // Hears the adverts' results (as an event sink of the engine's).
  void onEvent(const hw::Event& event) override;

 private:
  std::ostream& out_;
};

// A number as the shortest text that reads back to the same double.
std::string exactNumber(double v);

}  // namespace headless
