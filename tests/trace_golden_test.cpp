// Whole traces (`trace all`) of the example play-through and of a start at every saved level,
// kept in tests/traces/ as two files each (tests/trace_compare.h): NAME.wiring.trace, what
// `trace default` writes, and NAME.motion.trace, the colour, alpha, position, rotation and
// scale writes. A change to how the stage is wired must leave both identical, line for line;
// a change that means to alter what the game does records them again, on purpose:
//   HEARTWOOD_RECORD_TRACES=1 build/tests/heartwood_tests --gtest_filter='Traces*'
// or only one half, `wiring` or `motion` in place of 1 (a timing change re-records the motion
// alone; the other half must still match).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/prefs.h"
#include "game/session.h"
#include "platform/headless/runner.h"
#include "tests/trace_compare.h"

namespace {

const std::string kTraceDir = HEARTWOOD_SOURCE_DIR "/tests/traces/";

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Plays `script` as the runner would and returns its trace.
std::string play(const std::string& script) {
  hw::MemoryPreferenceStore store;
  hw::LocalAdvert advert;
  game::Session session(store, game::scriptStart(advert));
  std::istringstream in(script);
  std::ostringstream trace, err;
  const int status = headless::runScript(in, "golden", session.engine(), advert, trace, err);
  EXPECT_EQ(status, 0) << err.str();
  return trace.str();
}

// How this test records the half named `half` again.
std::string howToRecord(const std::string& half) {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  return "If the change is meant, record it again: HEARTWOOD_RECORD_TRACES=" + half +
         " build/tests/heartwood_tests --gtest_filter='" + test->test_suite_name() + "." +
         test->name() + "'\n";
}

// `script` is the whole trace's script, from its `trace all` on.
void matchOrRecord(const std::string& name, const std::string& script) {
  const std::string trace = play(script);
  const testsupport::SplitTrace split = testsupport::splitTrace(trace);
  // Set to anything but a half's name, the variable records both, as it always did.
  const char* record = std::getenv("HEARTWOOD_RECORD_TRACES");
  const std::string recording = record ? record : "";
  const bool both = record && recording != "wiring" && recording != "motion";
  struct Half {
    std::string half;
    const std::string& now;
  };
  for (const Half& h : {Half{"wiring", split.wiring}, Half{"motion", split.motion}}) {
    const std::string file = name + "." + h.half + ".trace", path = kTraceDir + file;
    if (both || recording == h.half) {
      std::ofstream(path, std::ios::binary) << h.now;
      continue;
    }
    const std::string kept = readFile(path);
    ASSERT_FALSE(kept.empty()) << "no recorded trace " << path << "\n" << howToRecord(h.half);
    const std::string difference = testsupport::traceDifference("tests/traces/" + file, kept, h.now,
                                                                h.half == "motion", trace);
    if (!difference.empty()) ADD_FAILURE() << difference << howToRecord(h.half);
  }
  // The wiring is the trace a script without `trace all` writes.
  ASSERT_EQ(script.rfind("trace all\n", 0), 0u);
  EXPECT_EQ(play("trace default\n" + script.substr(10)), split.wiring)
      << "the wiring file holds a line `trace default` leaves out, or lacks one it writes";
}

TEST(Traces, ThePlayThroughIsUnchanged) {
  const std::string example = readFile(HEARTWOOD_SOURCE_DIR "/examples/playthrough.hws");
  ASSERT_FALSE(example.empty());
  matchOrRecord("playthrough", "trace all\nseed 11\n" + example);
}

// Pages a full read has counted on reaching each level.
constexpr int kPagesAt[] = {0, 0, 1, 2, 3, 4, 6, 7, 12, 13, 14, 17, 21, 21};

// A start on a saved game at `level` with plenty of hearts, an upgrade pressed and a tap on
// the first heart, then every popup opened and closed, twelve seconds of play.
class LevelStart : public ::testing::TestWithParam<int> {};

TEST_P(LevelStart, IsUnchanged) {
  const int level = GetParam();
  std::ostringstream s;
  s << "trace all\nseed " << 100 + level << "\n";
  if (level > 0) s << "pref afterTuto 1\n";
  s << "pref Level " << level << "\npref Stg1LvNeedsHeart " << level * 100 << "\npref HideNum "
    << kPagesAt[level] << "\npref Heart 5000\n";
  s << "load 1\nwait 0.5\ntap heart\nwait 0.5\n";
  if (level > 0) s << "press BtnUpgrade\nwait 3.5\n";
  s << "press BtnBookClick\nwait 0.2\npress BtnClosePopup\n"
    << "press BtnOpenEndingImage\nwait 1.2\npress BtnCloseEndingImage\nwait 6\n";
  matchOrRecord("start_lv" + std::to_string(level), s.str());
}

INSTANTIATE_TEST_SUITE_P(Traces, LevelStart, ::testing::Range(0, 14),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

}  // namespace
