// One game as a front end plays it. Every front end starts the game through a session: the
// window and the headless runner (app/), the browser page (platform/web/), the stress runs and
// the benchmarks. A session puts it together in one order:
//   1. store    the saved game, the caller's: it outlives the session;
//   2. engine   on that store, with the game's two scenes (developer mode or not);
//   3. seed     the random generator, when the caller names one;
//   4. adverts  players get the stand-in advert (`OverlayAdvert`); scripts and tests hand in
//               their own, the deterministic `hw::LocalAdvert` as a rule;
//   5. scene    the first scene, loaded at once (outside a frame), unless the caller loads one.
// The front end brings the rest: time, the pointer, drawing and sound go to `engine()` directly.
//
// It also answers the back action (Esc on the desktop, a phone's back gesture or the browser's
// back button on the web). What back does depends on what is on top: the top-most object shown
// (the last drawn) whose facts, given where it is built (game/access/facts.h), say what back
// does there:
//   - the tutorial: nothing; it is read to its end;
//   - the stand-in advert: its skip button, as a tap on it would;
//   - a popup: closes it, the top-most first (the book's reader before the book);
// and under none of those:
//   - a story: presses the story's button that is shown and enabled (a next page, or close),
//     exactly as a tap on it would, and nothing while none is shown yet. A story is never left
//     half read: the book counts its pages as they are turned;
//   - the stage: back to the title;
//   - the title: nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "engine/advert.h"
#include "engine/engine.h"
#include "engine/prefs.h"
#include "game/scenes.h"

namespace game {

class OverlayAdvert;

class Session {
 public:
  struct Start {
    SceneOptions scenes = {};
    // None keeps the engine's own fixed seed (as a script that names no seed plays).
    std::optional<uint32_t> seed = std::nullopt;
    // None: no scene until the caller loads one (a script does, with `load N`).
    std::optional<int> firstScene = kTitleScene;
    // Another advert service instead of the players' stand-in; not owned, it must outlive the
    // session. Null: the session makes its own `OverlayAdvert`.
    hw::AdvertService* adverts = nullptr;
  };

  Session(hw::PreferenceStore& store, const Start& start);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  hw::Engine& engine() { return engine_; }
  const hw::Engine& engine() const { return engine_; }
  // The stand-in advert the session made; null when it was handed another service.
  OverlayAdvert* overlayAdvert() const { return overlay_.get(); }

  // --- the back action
  // Acts at once on what is on top (see above); a button it presses is clicked in the next
  // frame, as a tap would be.
  void back();
  // Whether back means something to the game now: anywhere past the title (even where it does
  // nothing, as in the tutorial), and over the title while a popup is open there. On the bare
  // title back is the platform's: a browser goes back a page.
  bool wantsBack() const;
  // The sound toggle's press, wherever it is drawn and whatever covers it (the window's M key).
  void toggleSound();

 private:
  hw::Engine engine_;
  std::unique_ptr<OverlayAdvert> overlay_;
};

// How the headless runner plays a script: every control within reach (developer mode), the
// script's own advert stand-in, and no scene until the script loads one.
inline Session::Start scriptStart(hw::AdvertService& adverts,
                                  std::optional<uint32_t> seed = std::nullopt) {
  return {
      .scenes = {.developer = true}, .seed = seed, .firstScene = std::nullopt, .adverts = &adverts};
}

}  // namespace game
