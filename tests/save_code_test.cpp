// The saved game as a code: what goes in comes out exactly, and a code that was mistyped,
// cut, padded or made by hand is refused with a sentence for the player.
#include "game/services/save_code.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "engine/prefs.h"

namespace {

using game::readSaveCode;
using game::SavedGame;
using ::testing::HasSubstr;

// The cost is level x 100 here, 7 x 100 = 700. The key checks, the description and the bytes in
// values further down spell these numbers out again, so they have to change together.
const SavedGame kTypical{.level = 7, .hearts = 1234, .pages = 14, .tutorial = 1, .nextCost = 700};

TEST(SaveCode, EveryGameComesBackExactlyAsAStringOfLetterGroups) {
  const SavedGame cases[] = {
      {},
      kTypical,
      // A cost that is not level x 100 is kept as it is, and so is a level past the stage.
      {.level = 3, .hearts = 5, .pages = 2, .tutorial = 1, .nextCost = 250},
      {.level = 13, .hearts = 0, .pages = 22, .tutorial = 1, .nextCost = 1300},
      {.level = INT32_MAX, .hearts = INT32_MAX, .pages = -1, .tutorial = 64, .nextCost = INT32_MAX},
      {.level = 0, .hearts = 63, .pages = 8191, .tutorial = -8192, .nextCost = INT32_MIN},
      // What play itself can save: the cost a reset leaves behind, a count a story cut short
      // left behind the level, a count a page turned twice ran ahead of it, and a developer's
      // clears, which take the level past 13 with the tutorial flag of the clear.
      {.level = 0, .hearts = 0, .pages = 0, .tutorial = 0, .nextCost = 1200},
      {.level = 12, .hearts = 40, .pages = 19, .tutorial = 1, .nextCost = 1200},
      {.level = 9, .hearts = 10, .pages = 16, .tutorial = 1, .nextCost = 900},
      {.level = 25, .hearts = 3, .pages = 0, .tutorial = 0, .nextCost = 2500},
  };
  for (const SavedGame& g : cases) {
    const std::string code = game::encodeSaveCode(g);
    SCOPED_TRACE(code);
    EXPECT_THAT(code, ::testing::MatchesRegex("([0-9A-HJKMNP-TV-Z]{4}-)*[0-9A-HJKMNP-TV-Z]{1,4}"));
    const auto back = readSaveCode(code);
    ASSERT_TRUE(back.game) << back.problem;
    EXPECT_EQ(*back.game, g);
    const auto file = readSaveCode(game::saveFileText(g));
    ASSERT_TRUE(file.game) << file.problem;
    EXPECT_EQ(*file.game, g);
  }
  // A player's game is short to type.
  EXPECT_LE(game::encodeSaveCode(kTypical).size(), 22u);
}

TEST(SaveCode, ReadsAsAPlayerTypesIt) {
  std::string code = game::encodeSaveCode(kTypical);
  std::string typed;  // lower case, no dashes, spaced, on two lines
  for (char c : code) {
    if (c == '-') continue;
    typed += static_cast<char>(std::tolower(c));
    // The size counts the blanks already added, so the first breaks come after letters 6 and 10:
    // six letters and two spaces make 8, four more letters make 12, and there the line breaks.
    // Both fall inside a group of four, so the reader cannot lean on the grouping.
    if (typed.size() % 6 == 0) typed += typed.size() == 12 ? "\n" : "  ";
  }
  // O for 0, and I or L for 1.
  for (char& c : typed) {
    if (c == '0') c = 'o';
    if (c == '1') c = 'L';
  }
  const auto back = readSaveCode(" " + typed + "\r\n");
  ASSERT_TRUE(back.game) << back.problem << " in " << typed;
  EXPECT_EQ(*back.game, kTypical);

  // The label is found in capitals and after leading blanks, and the lines above it are not taken
  // for part of the code.
  const auto file = readSaveCode("Heartwood saved game\nwhatever this says\n  CODE: " + code);
  ASSERT_TRUE(file.game) << file.problem;
  EXPECT_EQ(*file.game, kTypical);
}

// Every slip of one or two letters a player can make.
TEST(SaveCode, EveryMistypeIsRefused) {
  std::string letters;
  for (char c : game::encodeSaveCode(kTypical))
    if (c != '-') letters += c;
  int tried = 0;
  auto refusedCode = [&](const std::string& code) {
    ++tried;
    const auto r = readSaveCode(code);
    EXPECT_FALSE(r.game) << code << " was taken";
    EXPECT_FALSE(r.problem.empty());
  };
  for (size_t i = 0; i < letters.size(); ++i) {
    for (char c : game::kCodeLetters) {
      if (c == letters[i]) continue;
      std::string wrong = letters;
      wrong[i] = c;
      refusedCode(wrong);
    }
    // Swapping two equal letters changes nothing, so such a pair is left out. The last letter has
    // no neighbour to swap with.
    if (i + 1 < letters.size() && letters[i] != letters[i + 1]) {
      std::string swapped = letters;
      std::swap(swapped[i], swapped[i + 1]);
      refusedCode(swapped);
    }
    refusedCode(letters.substr(0, i) + letters.substr(i + 1));
    refusedCode(letters.substr(0, i) + "7" + letters.substr(i));
  }
  // Without this, an empty code would pass, as the loops would check nothing. A place brings 31
  // wrong letters, one left out, one put in and perhaps a swap, so passing 500 takes at least 15
  // places.
  EXPECT_GT(tried, 500);
}

TEST(SaveCode, BadCodesAreRefusedWithAPlainSentence) {
  const std::string good = game::encodeSaveCode(kTypical);
  // Bodies sealed with a good check, so only what is inside is wrong.
  const std::vector<uint8_t> values = {0x0E, 0xA4, 0x13, 0x1C, 0x02, 0xF8, 0x0A};
  auto sealed = [&](uint8_t version, std::vector<uint8_t> tail) {
    std::vector<uint8_t> body{version};
    body.insert(body.end(), tail.begin(), tail.end());
    return game::sealCode(body);
  };
  struct Case {
    std::string what;
    std::string code;
    std::string says;
  };
  const Case cases[] = {
      {"nothing", "", "There is no code here"},
      {"only dashes and spaces", " - -\n ", "There is no code here"},
      {"a sign", good.substr(0, 5) + "#" + good.substr(5), "\"#\" in it"},
      {"a letter no code has", good.substr(0, 3) + "U" + good.substr(4), "\"U\" in it"},
      {"a control byte", good + "\x1b[2J", "a sign in it that no code has"},
      {"a letter beyond ASCII", "\xc3\xa9" + good, "a sign in it that no code has"},
      {"cut short", good.substr(0, 8), "not the right length"},
      {"three codes run together", good + good + good, "not the right length"},
      {"a huge paste", std::string(5000, 'A'), "far too long"},
      {"a file with its code line gone", "Heartwood saved game\nLevel 7\n", "a mistake in it"},
      {"a later version", sealed(2, {0, 0, 0, 0, 0}), "newer Heartwood"},
      {"version 0", sealed(0, {0, 0, 0, 0, 0}), "not made by any version of Heartwood"},
      // Upgrade would pay hearts out below level 0; no play goes below 0 hearts.
      {"level -5", game::encodeSaveCode({.level = -5, .hearts = 10, .nextCost = -500}),
       "a level below 0"},
      {"level -1 in a file", game::saveFileText({.level = -1}), "a level below 0"},
      {"-1 hearts", game::encodeSaveCode({.level = 3, .hearts = -1, .nextCost = 300}),
       "a heart count below 0"},
      {"the fewest hearts", game::encodeSaveCode({.level = 1, .hearts = INT32_MIN}),
       "a heart count below 0"},
      {"a sign beyond ASCII that stands for none", good + "\xe2\x80\xa2",  // a bullet
       "a sign in it that no code has"},
      {"a value missing", sealed(1, {0x80, 0x01, 0, 0, 0}), "not made by Heartwood"},
      {"a value too many", sealed(1, {0, 0, 0, 0, 0, 0}), "not made by Heartwood"},
      {"a value past 32 bits", sealed(1, {0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0}),
       "not made by Heartwood"},
      {"a value written long", sealed(1, {0x80, 0x00, 0, 0, 0, 0}), "not made by Heartwood"},
      {"the last byte still going on", sealed(1, {0, 0, 0, 0, 0x80}), "not made by Heartwood"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = readSaveCode(c.code);
    EXPECT_FALSE(r.game);
    EXPECT_THAT(r.problem, HasSubstr(c.says));
    EXPECT_EQ(r.problem.back(), '.');
    EXPECT_EQ(r.problem.find('\x1b'), std::string::npos);
  }
  // The fixture's bodies are sound when sealed with the version they need.
  const auto sound = readSaveCode(sealed(1, values));
  ASSERT_TRUE(sound.game) << sound.problem;
  EXPECT_EQ(*sound.game, kTypical);
}

// A code pasted from a word processor, a chat or an East Asian keyboard, in other forms of
// the signs a code holds.
TEST(SaveCode, ReadsTheOtherFormsOfItsSignsAsPasted) {
  const std::string code = game::encodeSaveCode(kTypical);
  auto replaced = [&](std::string_view dash) {
    std::string out;
    for (char c : code) out += c == '-' ? std::string(dash) : std::string(1, c);
    return out;
  };
  auto fullWidth = [&] {
    std::string out;
    for (char c : code) {  // U+FF01 + (c - '!'), in UTF-8
      const int cp = 0xFF01 + (c - '!');
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
  };
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"a byte order mark first", "\xef\xbb\xbf" + code},
      {"a file with a byte order mark", "\xef\xbb\xbf" + game::saveFileText(kTypical)},
      {"no-break spaces", replaced("\xc2\xa0")},
      {"narrow no-break spaces and a zero-width one", replaced("\xe2\x80\xaf\xe2\x80\x8b")},
      {"en dashes", replaced("\xe2\x80\x93")},
      {"em dashes", replaced("\xe2\x80\x94")},
      {"minus signs", replaced("\xe2\x88\x92")},
      {"an ideographic space and full-width letters, digits and dashes",
       "\xe3\x80\x80" + fullWidth()},
      {"a file's code line with a full-width colon",
       "Heartwood saved game\ncode\xef\xbc\x9a " + code + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto back = readSaveCode(c.text);
    ASSERT_TRUE(back.game) << back.problem;
    EXPECT_EQ(*back.game, kTypical);
  }
}

TEST(SaveCode, WritesAndReadsTheFiveKeysOfTheStore) {
  hw::MemoryPreferenceStore store;
  store.setInt("Other", 9);
  game::writeSavedGame(store, kTypical);
  // The keys are spelled out because a round trip alone would still pass if a key were renamed for
  // both writing and reading, while games stored under the old name would be lost.
  EXPECT_EQ(store.getInt("Level"), 7);
  EXPECT_EQ(store.getInt("Heart"), 1234);
  EXPECT_EQ(store.getInt("HideNum"), 14);
  EXPECT_EQ(store.getInt("afterTuto"), 1);
  EXPECT_EQ(store.getInt("Stg1LvNeedsHeart"), 700);
  EXPECT_EQ(store.getInt("Other"), 9);
  EXPECT_EQ(game::readSavedGame(store), kTypical);
  EXPECT_EQ(game::describeSavedGame(kTypical), "Level 7, 1234 hearts, 14 pages read");
  // A count of one drops the plural s. The tutorial flag and the next cost do not appear in the
  // line.
  EXPECT_EQ(game::describeSavedGame({.level = 1, .hearts = 1, .pages = 1}),
            "Level 1, 1 heart, 1 page read");
}

}  // namespace
