// A replay: what a player did in a window or a browser, written as a runner script that plays
// it again headless, frame for frame, with the same trace. A front end tells the writer, in
// the order things happen to its engine:
//   begin     before the first scene loads: the saved game it starts from (a `pref` line for
//             each key), the seed, developer mode or not, the game's own stand-in advert (`advert
//             stand-in`: its readiness and results then follow from the play itself, as they did)
//             and the first scene (`start N`);
//   back      each back action (Esc, a phone's back key, the browser's back), when it acts;
//   frame     each frame just before it runs: the screen it runs on when that changed (`screen
//             W H L T R B [turned]`: where the heads-up sits, so where a canvas point lands), its
//             pointer events (`pointer down X Y` ...) and its time (`frame S`). Only what
//             reached the engine is written: a press the front end kept for itself (its sound
//             toggle, a notice) is not the game's.
//   keys      what a keyboard press gives the engine, when it gives it (between frames): a
//             button's click (`click NAME N`, the Nth object of that name in the scene's order)
//             and a heart's pointer events (`pointer down X Y` ...), before the frame's own.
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
#include "engine/scene_object.h"
#include "engine/view.h"

namespace headless {

class ReplayWriter : public hw::EventSink {
 public:
  explicit ReplayWriter(std::ostream& out) : out_(out) {}

  void begin(const hw::PreferenceStore& saved, std::span<const std::string_view> keys,
             uint32_t seed, bool developer, int firstScene);
  void back();
  void frame(std::span<const hw::PointerEvent> events, double seconds, const hw::View& view);
  // A click queued on `button`, an object under `root`, for the next frame.
  void click(hw::SceneObject& root, const hw::SceneObject& button);
  void pointer(const hw::PointerEvent& event);

  // Hears the adverts' results (as an event sink of the engine's).
  void onEvent(const hw::Event& event) override;

 private:
  std::ostream& out_;
  hw::View screen_;  // the screen last written; a script starts on the bare canvas
};

// Which of the objects named as `o` is under `root` it is, from 1, in the order `visit` goes.
int namesakeNumber(hw::SceneObject& root, const hw::SceneObject& o);
// The `number`th object named `name` under `root`, or null.
hw::SceneObject* namesake(hw::SceneObject& root, std::string_view name, int number);

// A number as the shortest text that reads back to the same double.
std::string exactNumber(double v);

}  // namespace headless
