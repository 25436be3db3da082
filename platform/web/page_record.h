// The page's record of real play, in developer mode: what the player did as a runner script
// (platform/headless/replay.h) and the trace of what the game did, both kept in memory until
// the page's "Save replay" and "Save trace" hand them to the player as files. Played headless
// (`heartwood --headless --script FILE`), the replay traces the same, line for line.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "platform/headless/replay.h"
#include "platform/headless/trace.h"

namespace hw::web {

class PageRecord {
 public:
  // Starts both on the engine, before its first scene loads.
  PageRecord(Engine& engine, uint32_t seed, bool developer, int firstScene);
  ~PageRecord();
  PageRecord(const PageRecord&) = delete;
  PageRecord& operator=(const PageRecord&) = delete;

  // Each pointer event as the page hands it in, applied in the next frame.
  void pointer(PointerAction action, Vec2 at) { events_.push_back({action, at}); }
  void back() { writer_.back(); }
  // A click queued on a button for the next frame (a key's press of it).
  void click(const SceneObject& button);
  // Just before the engine runs a frame of `seconds`.
  void frame(double seconds);

  std::string replay() const { return record_.str(); }
  std::string trace() const { return trace_.str(); }

 private:
  Engine& engine_;
  std::ostringstream record_, trace_;
  headless::ReplayWriter writer_{record_};
  headless::TraceSink traceSink_{trace_};
  std::vector<PointerEvent> events_;
};

}  // namespace hw::web
