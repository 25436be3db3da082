// What a test watches the engine do, one short line per event, with the game time of each.
#pragma once

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "engine/events.h"

namespace testsupport {

// A sink that keeps lines; each test's recorder decides which events become which words.
struct EventLines : hw::EventSink {
  struct Line {
    double time;
    std::string what;
  };
  std::vector<Line> lines;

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
    if (arg[i] < expected[i] - 1e-6 || arg[i] > expected[i] + frameTime + 1e-6) return false;
  return true;
}

}  // namespace testsupport
