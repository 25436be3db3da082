// Whole traces (`trace all`) of the example play-through and of a start at every saved level,
// kept in tests/traces/. A change to how the stage is wired must leave them identical, line for
// line; a change that means to alter what the game does records them again, on purpose:
//   HEARTWOOD_RECORD_TRACES=1 build/tests/heartwood_tests --gtest_filter='Traces*'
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

void matchOrRecord(const std::string& name, const std::string& trace) {
  const std::string path = kTraceDir + name + ".trace";
  if (std::getenv("HEARTWOOD_RECORD_TRACES")) {
    std::ofstream(path, std::ios::binary) << trace;
    return;
  }
  const std::string kept = readFile(path);
  ASSERT_FALSE(kept.empty()) << "no recorded trace " << path;
  if (kept == trace) return;
  // Name the first line that differs; the whole files are too long to print.
  std::istringstream a(kept), b(trace);
  std::string la, lb;
  for (int line = 1;; ++line) {
    const bool moreA = static_cast<bool>(std::getline(a, la));
    const bool moreB = static_cast<bool>(std::getline(b, lb));
    if (!moreA && !moreB) break;
    if (la != lb || moreA != moreB) {
      FAIL() << name << " differs at line " << line << ":\n  kept: " << (moreA ? la : "(end)")
             << "\n  now:  " << (moreB ? lb : "(end)");
    }
  }
}

TEST(Traces, ThePlayThroughIsUnchanged) {
  const std::string example = readFile(HEARTWOOD_SOURCE_DIR "/examples/playthrough.hws");
  ASSERT_FALSE(example.empty());
  matchOrRecord("playthrough", play("trace all\nseed 11\n" + example));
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
  matchOrRecord("start_lv" + std::to_string(level), play(s.str()));
}

INSTANTIATE_TEST_SUITE_P(Traces, LevelStart, ::testing::Range(0, 14),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

}  // namespace
