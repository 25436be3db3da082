// The rules every front end draws by (engine/text_setting.h), on a measure worked out by hand:
// how a text breaks into lines and shrinks into its box, the outline's reach, the raster steps.
#include "engine/text_setting.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/platform.h"

namespace {

// A tenth of the size for each character, whatever its script; lines as far apart as the size.
// Keeps the styles it was asked with.
struct Characters final : hw::FontMetrics {
  std::vector<hw::Script> scripts;
  double width(std::string_view run, const hw::TextStyle& style, double size) override {
    scripts.push_back(style.script);
    double n = 0;
    for (const char c : run)
      if ((static_cast<unsigned char>(c) & 0xc0) != 0x80) ++n;
    return n * size / 10;
  }
  double lineHeight(const hw::TextStyle&, double size) override { return size; }
};

TEST(TextSetting, LinesBreakAtSpacesOwnBreaksAndBetweenChineseOrJapaneseCharacters) {
  struct Case {
    std::string_view text;
    double width;  // characters at size 10
    std::vector<std::string> lines;
  } cases[] = {
      {"one two three", 7, {"one two", "three"}},
      {"one two three", 0, {"one two three"}},
      {"a\nb c", 3, {"a", "b c"}},
      {"a\n\nb", 3, {"a", "", "b"}},
      {"one  two", 3, {"one", "two"}},  // spaces in a row all go at the break
      {"unbreakable word", 4, {"unbreakable", "word"}},
      {"ねこがいます", 3, {"ねこが", "います"}},
      // A closing mark stays with what it closes; an opening one with what it opens.
      {"ねこ。いぬ", 3, {"ねこ。", "いぬ"}},
      {"ねこ。いぬ", 2, {"ね", "こ。", "いぬ"}},
      {"あ「いう」", 3, {"あ「い", "う」"}},
      {"あい「う」", 3, {"あい", "「う」"}},
      {"猫が、いる！", 2, {"猫", "が、", "い", "る！"}},
      // Korean breaks at its spaces only.
      {"레벨 2에 도달", 4, {"레벨", "2에", "도달"}},
      {"레벨에도달", 2, {"레벨에도달"}},
      {"ねこ 2ひき", 2, {"ねこ", "2ひ", "き"}},
      // Ideographs past U+FFFF (the supplementary planes) break as the others do.
      {"\U00020000\U00020001\U00020002", 2, {"\U00020000\U00020001", "\U00020002"}},
      {"\U0002A700\U0002A701", 1, {"\U0002A700", "\U0002A701"}},
  };
  for (const Case& c : cases) {
    Characters measure;
    EXPECT_EQ(hw::wrapLines(c.text, c.width, 10, measure, hw::styleOf(c.text)), c.lines) << c.text;
  }
}

TEST(TextSetting, ShrinksATenthAStepUntilItFitsAndNeverBelowHalf) {
  struct Case {
    double size, width, height;
    double setSize;
    std::vector<std::string> lines;
    bool fits;
  } cases[] = {
      // 12 characters; at 10, in a box 8 wide, two lines ("abcd" and "efgh ij") 20 high.
      {10, 8, 20, 10, {"abcd", "efgh ij"}, true},
      // 10 high: two lines never fit; one line fits from 6 down (7.2 wide): 10, 9, 8, 7, 6.
      {10, 8, 10, 6, {"abcd efgh ij"}, true},
      // 14 high and 4 wide at 14: 14, 12, 10, 9, 8, 7 (half), and it never fits.
      {14, 4, 14, 7, {"abcd", "efgh", "ij"}, false},
      // Half of an odd size rounds down: 9 goes to 4 at most.
      {9, 1, 1, 4, {"abcd", "efgh", "ij"}, false},
      // No box: the size asked for.
      {10, 0, 0, 10, {"abcd efgh ij"}, true},
      // A size between whole ones steps down to whole ones: 10.5, 9, 8, 7, 6.
      {10.5, 8, 7, 6, {"abcd efgh ij"}, true},
  };
  for (const Case& c : cases) {
    Characters measure;
    const hw::SetText set =
        hw::setText("abcd efgh ij", c.size, c.width, c.height, measure, hw::styleOf("abcd"));
    EXPECT_EQ(set.size, c.setSize) << c.size << " in " << c.width << " x " << c.height;
    EXPECT_EQ(set.lines, c.lines) << c.size << " in " << c.width << " x " << c.height;
    EXPECT_EQ(set.fits, c.fits) << c.size << " in " << c.width << " x " << c.height;
    EXPECT_DOUBLE_EQ(set.height, static_cast<double>(set.lines.size()) * set.size);
  }
}

TEST(TextSetting, LinesAreCentredOnTheTextsMiddle) {
  Characters measure;
  const hw::SetText set = hw::setText("ab cdef gh", 10, 4, 0, measure, hw::styleOf(""));
  ASSERT_EQ(set.lines, (std::vector<std::string>{"ab", "cdef", "gh"}));
  EXPECT_DOUBLE_EQ(set.width, 4);
  EXPECT_DOUBLE_EQ(set.lineOffset(0), -10);
  EXPECT_DOUBLE_EQ(set.lineOffset(1), 0);
  EXPECT_DOUBLE_EQ(set.lineOffset(2), 10);
  const hw::SetText two = hw::setText("ab cd", 10, 2, 0, measure, hw::styleOf(""));
  EXPECT_DOUBLE_EQ(two.lineOffset(0), -5);
  EXPECT_DOUBLE_EQ(two.lineOffset(1), 5);
}

TEST(TextSetting, AFrontEndMeasuresInTheScriptOfTheWholeText) {
  // The font that draws a text is chosen for all of it: a line of Latin letters in a Japanese
  // text is measured in the Japanese font.
  Characters measure;
  hw::setText("Lv 12 レベル", 10, 3, 0, measure, hw::styleOf("Lv 12 レベル", "ja"));
  ASSERT_FALSE(measure.scripts.empty());
  for (const hw::Script s : measure.scripts) EXPECT_EQ(s, hw::Script::Cjk);
  EXPECT_EQ(hw::styleOf("Level 12").script, hw::Script::Latin);
  EXPECT_EQ(hw::styleOf("레벨").script, hw::Script::Cjk);
  EXPECT_EQ(hw::styleOf("\U00020000").script, hw::Script::Cjk);
  EXPECT_EQ(hw::styleOf("x", "ja").language, "ja");
}

TEST(TextSetting, Utf8ReadsWholeCharactersAndBrokenBytesAsThemselves) {
  struct Case {
    std::string_view text;
    char32_t code;
    size_t length;
  } cases[] = {
      {"A", U'A', 1},
      {"\xc3\xa9", U'\u00e9', 2},              // é
      {"\xe3\x81\xad", U'\u306d', 3},          // ね
      {"\xf0\x9f\x8c\xb3", U'\U0001f333', 4},  // a tree
      {"\x80"
       "A",
       0x80, 1},  // a stray continuation byte
      {"\xc3"
       "A",
       0xc3, 1},              // a lead byte followed by no continuation
      {"\xe3\x81", 0xe3, 1},  // cut off at the end
  };
  for (const Case& c : cases) {
    size_t length = 0;
    EXPECT_EQ(hw::decodeUtf8(c.text, 0, length), c.code) << testing::PrintToString(c.text);
    EXPECT_EQ(length, c.length) << testing::PrintToString(c.text);
  }
}

TEST(TextSetting, TheOutlineReachesAShareOfTheLettersAndAtLeastAPixel) {
  EXPECT_DOUBLE_EQ(hw::outlineReach(100, 1), 100 * double{hw::kOutlineShare});
  EXPECT_DOUBLE_EQ(hw::outlineReach(5, 1), 1);
  // In canvas units on a screen half the canvas's size a pixel is 2 units.
  EXPECT_DOUBLE_EQ(hw::outlineReach(20, 2), 2);
}

TEST(RasterSteps, NeverFallShortAndStayClose) {
  for (float s = 0.01f; s < 20; s *= 1.013f) {
    const float rasterised = hw::stepScale(hw::rasterStep(s));
    EXPECT_GE(rasterised, s * 0.999f) << s;
    EXPECT_LT(rasterised, s * 1.19f) << s;
  }
  // A scale on a step is that step, not the next.
  EXPECT_EQ(hw::rasterStep(1), 0);
  EXPECT_EQ(hw::rasterStep(2), 4);
}

TEST(RasterSteps, APictureIsRasterisedAtTheStepAboveWhatIsShownWithinTheLargestSide) {
  struct Case {
    float naturalW, naturalH, shownW, shownH;
    int step, sideW, sideH;
  } cases[] = {
      {100, 50, 100, 50, 0, 100, 50}, {100, 50, 200, 100, 4, 200, 100},
      {100, 50, 110, 20, 1, 119, 60},  // the longer need decides: 1.1 → 2^(1/4)
      {100, 50, 50, 25, -4, 50, 25},  {4000, 100, 6000, 150, 3, 6728, 169},
  };
  for (const Case& c : cases) {
    const int step = hw::rasterStepFor(c.naturalW, c.naturalH, c.shownW, c.shownH, 8192);
    EXPECT_EQ(step, c.step) << c.naturalW << " shown " << c.shownW;
    EXPECT_EQ(hw::rasterSide(c.naturalW, step), c.sideW) << c.naturalW << " shown " << c.shownW;
    EXPECT_EQ(hw::rasterSide(c.naturalH, step), c.sideH) << c.naturalW << " shown " << c.shownW;
  }
  // The largest side holds it back: 4000 wide at 2^(3/4), 2^(2/4), 2^(1/4) all pass 4096.
  EXPECT_EQ(hw::rasterStepFor(4000, 100, 6000, 150, 4096), 0);
}

}  // namespace
