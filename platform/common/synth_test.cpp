/*
 * Checks the generated clips by their samples alone: length, loudness, clean ends, repeatability
 * and the names they answer to. The tests share no state and build their clips afresh, looping
 * over kClipNames, so a clip added to that list is covered by the general checks without a new
 * test.
 */
#include "platform/common/synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Takes absolute values, so a deep negative swing counts as much as a positive one.
float peak(const std::vector<float>& s) {
  float p = 0;
  for (float x : s) p = std::max(p, std::abs(x));
  return p;
}

double rms(const std::vector<float>& s) {
  double sum = 0;
  for (float x : s) sum += double(x) * x;
  // An empty clip gives 0 instead of a division by zero.
  return s.empty() ? 0 : std::sqrt(sum / double(s.size()));
}

TEST(Synth, EveryClipIsShortAudibleAndWithinLimits) {
  for (int rate : {22050, 44100, 48000}) {
    for (std::string_view name : hw::synth::kClipNames) {
      SCOPED_TRACE(std::string(name) + " at " + std::to_string(rate));
      const std::vector<float> s = hw::synth::clip(name, rate);
      // Has to stop the test, not just record a failure: front() and back() below are undefined on
      // an empty vector.
      ASSERT_FALSE(s.empty());
      EXPECT_LT(double(s.size()) / rate, 1.5);
      EXPECT_GT(double(s.size()) / rate, 0.02);
      EXPECT_LE(peak(s), 0.8f + 1e-6f);
      EXPECT_GT(peak(s), 0.2f);
      // A lone click in a silent clip would pass the peak check; the average level catches it.
      EXPECT_GT(rms(s), 0.02);
      EXPECT_TRUE(std::all_of(s.begin(), s.end(), [](float x) { return std::isfinite(x); }));
      // Starting or stopping at a non-zero level would click.
      EXPECT_LT(std::abs(s.front()), 0.01f);
      EXPECT_LT(std::abs(s.back()), 0.01f);
    }
  }
}

TEST(Synth, ClipsLastTheSameTimeAtAnyRate) {
  for (std::string_view name : hw::synth::kClipNames) {
    const double slow = double(hw::synth::clip(name, 22050).size()) / 22050;
    const double fast = double(hw::synth::clip(name, 48000).size()) / 48000;
    // Lengths are rounded up to a whole sample, which adds at most about 0.045 ms at 22050 Hz,
    // well inside the 1 ms allowed.
    EXPECT_NEAR(slow, fast, 0.001) << name;
  }
}

TEST(Synth, SameClipEveryTimeAndEachItsOwn) {
  for (std::string_view name : hw::synth::kClipNames) {
    // The comparison is exact, sample by sample, so noise seeded differently on each call would
    // fail here.
    EXPECT_EQ(hw::synth::clip(name, 44100), hw::synth::clip(name, 44100)) << name;
    for (std::string_view other : hw::synth::kClipNames) {
      if (other == name) continue;
      EXPECT_NE(hw::synth::clip(name, 44100), hw::synth::clip(other, 44100))
          << name << " and " << other;
    }
  }
}

TEST(Synth, TheGameCuesPlayTheirClips) {
  const std::pair<std::string_view, std::string_view> kCues[] = {{"dogtouch", "dog"},
                                                                 {"treetouch", "tree"},
                                                                 {"btntouch", "button"},
                                                                 {"lvup", "levelup"},
                                                                 {"hearttouch", "heart"}};
  for (auto [cue, clip] : kCues)
    EXPECT_EQ(hw::synth::clip(cue, 44100), hw::synth::clip(clip, 44100)) << cue;
}

// A bad rate must give an empty clip even when the name is known, hence "dog" with 0 and with a
// negative rate.
TEST(Synth, UnknownNamesAndBadRatesAreSilent) {
  EXPECT_TRUE(hw::synth::clip("thunder", 44100).empty());
  EXPECT_TRUE(hw::synth::clip("", 44100).empty());
  EXPECT_TRUE(hw::synth::clip("dog", 0).empty());
  EXPECT_TRUE(hw::synth::clip("dog", -44100).empty());
}

}  // namespace
