// What a test watches the engine do, one short line per event, with the game time of each.
#pragma once

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "engine/events.h"
#include "engine/routine.h"
#include "platform/headless/trace.h"

namespace testsupport {

// A sink that keeps lines; each test's recorder decides which events it keeps.
struct EventLines : hw::EventSink {
  struct Line {
    double time;
    std::string what;
  };
  std::vector<Line> lines;

  // Keeps the event in the runner's trace words, its texts as the game wrote them:
  // "show NAME", "text NAME VALUE", "log LINE", "save KEY N", ...
  void keep(const hw::Event& e) {
    lines.push_back({e.time, headless::eventLine(e, headless::Texts::AsWritten)});
  }

  // Game times of every line that reads exactly `what`.
  std::vector<double> timesOf(const std::string& what) const {
    std::vector<double> out;
    for (const Line& l : lines)
      if (l.what == what) out.push_back(l.time);
    return out;
  }
};

// Each time lies in the first frame at or after the expected one: waits end in the first frame
// whose time has reached them.
MATCHER_P2(TimesNear, expected, frameTime, "") {
  if (arg.size() != expected.size()) return false;
  for (size_t i = 0; i < arg.size(); ++i)
    if (arg[i] < expected[i] - hw::kTimeTolerance ||
        arg[i] > expected[i] + frameTime + hw::kTimeTolerance)
      return false;
  return true;
}

}  // namespace testsupport
