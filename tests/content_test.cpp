// The words of the story, the tutorial and the title scene's information popup.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <set>
#include <string>
#include <string_view>

#include "game/content/text.h"

namespace {

namespace content = game::content;

// These limits count bytes, line breaks included. Since the words must also be plain ASCII, a byte
// is one character. The checks use EXPECT_LE, so 220 characters pass and 221 fail.
constexpr std::size_t kStoryTextMax = 220;
constexpr std::size_t kTutorialTextMax = 200;
constexpr std::size_t kTitleMax = 24;

// Any byte of a multi-byte UTF-8 character fails, whether char is signed (it is then negative) or
// unsigned (it is then above '~'). Curly quotes and long dashes are refused this way, and so are
// tabs and carriage returns.
bool isPlainAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return c == '\n' || (c >= ' ' && c <= '~'); });
}

// Printable ASCII and "\n" only, no doubled or stray spaces, a space after each sentence
// or clause mark inside the text, and a line break only where a sentence ends.
void expectCleanText(std::string_view text, std::string_view where) {
  SCOPED_TRACE(std::string(where));
  // front() and back() are undefined on an empty view, so this has to stop the helper first. It
  // returns from the helper alone; the calling test runs on.
  ASSERT_FALSE(text.empty());
  EXPECT_NE(text.front(), ' ');
  EXPECT_NE(text.back(), ' ');
  EXPECT_EQ(text.find("  "), std::string_view::npos);
  EXPECT_TRUE(isPlainAscii(text));
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') {
      // Testing i > 0 first keeps text[i - 1] inside the text, and makes a leading line break
      // fail. A closing quote counts as an ending, for speech that closes a line.
      EXPECT_TRUE(i > 0 && std::string_view(".!?\"").find(text[i - 1]) != std::string_view::npos)
          << "line break at " << i << " does not end a sentence";
    }
    // The last character is exempt, having nothing after it. Elsewhere a mark may be followed only
    // by a space, a quote or a line break, so "3.5", "..." and "?!" inside a text all fail.
    if (std::string_view(".,!?:").find(c) != std::string_view::npos && i + 1 < text.size()) {
      const char next = text[i + 1];
      EXPECT_TRUE(next == ' ' || next == '"' || next == '\n') << "no space after " << i;
    }
  }
}

std::size_t sentenceCount(std::string_view text) {
  // Counts end marks, not sentences: "Wait... what?" gives 4. It agrees with the number of
  // sentences as long as each ends in a single mark, which the spacing rule in expectCleanText
  // enforces inside a text.
  return static_cast<std::size_t>(std::count_if(
      text.begin(), text.end(), [](char c) { return c == '.' || c == '!' || c == '?'; }));
}

TEST(Content, StoryPagesAreTheTwentyTwoPagesInReadingOrder) {
  constexpr std::array<std::string_view, 22> expected{
      "Stg1Lv1Story",   "Stg1Lv2Story",   "Stg1Lv3Story",   "Stg1Lv4Story",  "Stg1Lv5Story",
      "Stg1Lv6Story",   "StoryLv6Sec",    "Stg1Lv7Story",   "Stg1Lv8Story",  "StoryLv8Sec",
      "StoryLv8Third",  "StoryLv8Fourth", "StoryLv8Fifth",  "Stg1Lv9Story",  "Stg1Lv10Story",
      "Stg1Lv11Story",  "StoryLv11Sec",   "StoryLv11Third", "Stg1Lv12Story", "StoryLv12Sec",
      "StoryLv12Third", "StoryLv12Fourth"};
  const auto pages = content::storyPages();
  // Must stop the test on a mismatch, or the loop below could index past the end of pages.
  ASSERT_EQ(pages.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(pages[i], expected[i]) << i;
  EXPECT_EQ(std::set<std::string_view>(pages.begin(), pages.end()).size(), pages.size());
}

TEST(Content, EveryStoryPageHasATitleAShortTextAndItsOwnPicture) {
  // The sets compare characters, not addresses, so equal words stored in two places still collapse
  // into one entry and leave the set smaller than the page list.
  std::set<std::string_view> titles;
  std::set<std::string_view> texts;
  std::set<std::string_view> pictures;
  for (std::string_view page : content::storyPages()) {
    SCOPED_TRACE(std::string(page));
    const std::string_view title = content::storyTitle(page);
    const std::string_view text = content::storyText(page);
    // Ends the whole test at the first page without a title, so later pages go unreported until
    // that one is mended.
    ASSERT_FALSE(title.empty());
    EXPECT_LE(title.size(), kTitleMax);
    EXPECT_EQ(title.find('\n'), std::string_view::npos);
    expectCleanText(title, "title");
    EXPECT_LE(text.size(), kStoryTextMax);
    expectCleanText(text, "text");
    EXPECT_GE(sentenceCount(text), 2u);
    EXPECT_LE(sentenceCount(text), 3u);
    titles.insert(title);
    texts.insert(text);
    pictures.insert(content::storyPicture(page));
  }
  // A page that repeats another's words is a copy slip; one that shares another's picture
  // shows what another page tells.
  EXPECT_EQ(titles.size(), content::storyPages().size());
  EXPECT_EQ(texts.size(), content::storyPages().size());
  EXPECT_EQ(pictures.size(), content::storyPages().size());
}

TEST(Content, NamesThatAreNotPagesHaveNoWords) {
  // "StoryLv8" is a scene object but not a page; the others are near misses.
  for (std::string_view name : {"", "StoryLv8", "Stg1Lv13Story", "Stg1Lv0Story", "stg1lv1story",
                                "Stg1Lv1Story ", "Stg1Lv1", "StoryLv6Third"}) {
    SCOPED_TRACE(std::string(name));
    // An unknown name yields an empty view in all three lookups.
    EXPECT_TRUE(content::storyTitle(name).empty());
    EXPECT_TRUE(content::storyText(name).empty());
    EXPECT_TRUE(content::storyPicture(name).empty());
  }
}

TEST(Content, TutorialHasFourPages) {
  std::set<std::string_view> texts;
  // Tutorial pages are numbered from 1, unlike the story pages, which are looked up by name.
  for (int page = 1; page <= 4; ++page) {
    SCOPED_TRACE(page);
    const std::string_view title = content::tutorialTitle(page);
    const std::string_view text = content::tutorialText(page);
    ASSERT_FALSE(title.empty());
    EXPECT_LE(title.size(), kTitleMax);
    expectCleanText(title, "title");
    EXPECT_LE(text.size(), kTutorialTextMax);
    expectCleanText(text, "text");
    texts.insert(text);
  }
  // Only the texts have to differ; two tutorial pages may share a title.
  EXPECT_EQ(texts.size(), 4u);
  // The numbers just outside each end, and a negative one that would be a bad index if used
  // unchecked.
  for (int page : {0, 5, -1}) {
    EXPECT_TRUE(content::tutorialTitle(page).empty()) << page;
    EXPECT_TRUE(content::tutorialText(page).empty()) << page;
  }
}

TEST(Content, TutorialGivesTheRightNumbers) {
  // The digits, one space and the word must appear together: the sentence around them can be
  // reworded freely, but "ten hearts" or a line break after the number fails.
  EXPECT_NE(content::tutorialText(1).find("10 hearts"), std::string_view::npos);
  EXPECT_NE(content::tutorialText(2).find("1 heart"), std::string_view::npos);
  EXPECT_NE(content::tutorialText(2).find("5 hearts"), std::string_view::npos);
  EXPECT_NE(content::tutorialText(3).find("100 hearts"), std::string_view::npos);
}

TEST(Content, InfoTextHasVersionAndCredits) {
  const std::string_view info = content::infoText();
  // Only the character check applies here. expectCleanText would reject the version number, whose
  // dots are followed by digits.
  EXPECT_TRUE(isPlainAscii(info));
  EXPECT_NE(info.find("Version 0.1.0"), std::string_view::npos);
  // The two sentences must stand as one unbroken run; a line break between them fails the search.
  EXPECT_NE(
      info.find("Made by the Heartwood team. Art, words and sounds are original to this game."),
      std::string_view::npos);
  // The search is case-sensitive, so "Font" alone would not satisfy it.
  EXPECT_NE(info.find("font"), std::string_view::npos);
}

}  // namespace
