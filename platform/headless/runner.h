// The headless runner: plays a script against an engine at a fixed frame rate and writes the
// trace. Exit codes: 0 every expectation met, 1 some failed, 2 the script is wrong (a bad line,
// an unknown object, type or operation) and it stopped there. It knows the engine only; the
// app starts the game through a `game::Session` (`game::scriptStart`) and hands it in.
//   input    the script's `tap`, `press` and `call` lines, at the script's frame rate (`fps`)
//   drawing  none; the trace says what changes on screen (`show`, `text`, `image` ...)
//   sound    none is heard; each is a `sound NAME` line of the trace
//   storage  the engine's store, the caller's (in memory, or a file); `pref` writes it
//   back     `back`, when the caller hands in the game's back action (RunOptions); otherwise
//            a script `call`s the operation a back would reach
//   missing  drawing, sound, real time and back; adverts are the script's stand-in (`advert`)
#pragma once

#include <functional>
#include <istream>
#include <ostream>
#include <string_view>

#include "engine/advert.h"
#include "engine/engine.h"

namespace headless {

// Installs `advert` as the engine's advert service (it stays installed) and traces to `trace`
// while the script runs. `name` names the script in messages that have no line of their own.
// Failed expectations and errors go to `err` as "line L: ...".
int runScript(std::istream& script, std::string_view name, hw::Engine& engine,
              hw::LocalAdvert& advert, std::ostream& trace, std::ostream& err);

// What the game brings to a script beyond the engine, for replays of real play.
struct RunOptions {
  // The adverts players get, which `advert stand-in` installs; not owned. Null: that line is
  // a script error.
  hw::AdvertService* standIn = nullptr;
  // The game's back action, which `back` calls. Empty: that line is a script error.
  std::function<void()> back;
  // Builds the scenes loaded from now on in developer mode or not (`developer yes|no`).
  // Empty: that line is a script error.
  std::function<void(bool)> developer;
};

int runScript(std::istream& script, std::string_view name, hw::Engine& engine,
              hw::LocalAdvert& advert, std::ostream& trace, std::ostream& err,
              const RunOptions& options);

}  // namespace headless
