// A window's play, kept for the headless runner: `--record FILE` writes what the player did as
// a runner script (platform/headless/replay.h) and `--trace FILE` the trace of what the game
// did, in the runner's words. Playing the record headless gives the same trace, line for line.
//
//   app::PlayRecord record;
//   if (!record.open(recordPath, tracePath, error)) ...;
//   record.attach(session, seed, developer, firstScene);   // before the first scene loads
//   then, each frame and back action: record.frame(events, seconds), record.back()
//   keyboardAccess.tell(record.keys());
#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/access/access.h"
#include "game/session.h"
#include "platform/headless/replay.h"
#include "platform/headless/trace.h"

namespace app {

class PlayRecord {
 public:
  PlayRecord() = default;
  ~PlayRecord();
  PlayRecord(const PlayRecord&) = delete;
  PlayRecord& operator=(const PlayRecord&) = delete;

  // Opens the files asked for (either may be empty); false with the reason if one cannot be
  // written.
  bool open(const std::string& recordPath, const std::string& tracePath, std::string& error);
  // Starts both on the session's engine and writes the record's start. Call it before the
  // first scene loads; the record outlives the window's run.
  void attach(game::Session& session, uint32_t seed, bool developer, int firstScene);
  // A frame about to be played, with the pointer events handed to the engine for it.
  void frame(const std::vector<hw::PointerEvent>& events, double seconds);
  // The player's back action, before the game takes it.
  void back();
  // After the play: false with the reason when a write of the record or the trace failed.
  bool finish(std::string& error);
  // What the keyboard presses, for the record (nothing is heard before `attach`).
  game::access::PressSink keys();

 private:
  hw::Engine* engine_ = nullptr;
  std::ofstream recordFile_, traceFile_;
  std::string recordPath_, tracePath_;
  std::unique_ptr<headless::ReplayWriter> record_;
  std::unique_ptr<headless::TraceSink> trace_;
};

}  // namespace app
