// The saved game taken along: its five values as a short code a player can copy, type or keep
// in a file, the same on every platform.
//
// A code is letters and digits in groups of four, e.g. "043F-80RC-0BT0-6DK1-SM". Read back, it
// gives the five values exactly as they were written: nothing is recomputed (an upgrade cost
// that is not level x 100 stays as it is). What a code promises:
//   - case, spaces, line breaks and dashes do not matter, and O reads as 0, I and L as 1; a
//     code pasted with a byte order mark, no-break spaces, other dashes (en dash, minus) or
//     in full-width letters and digits reads as its plain form;
//   - a code holding a level or a heart count below 0, which no play reaches, is refused;
//     every other value the game can save reads as it is;
//   - a mistyped code is refused: one letter wrong or two neighbours swapped always fail its
//     check; a letter left out or one too many, and any other slip, all but one time in
//     sixteen million;
//   - a bad code is refused with one plain sentence for the player, and nothing is changed.
// Inside, one byte of version, then the five values (level, hearts, pages, tutorial, cost),
// each as a small whole number (zigzag, seven bits a byte), then a 24-bit check of all that,
// the whole written five bits a letter in the 32 letters of kCodeLetters.
//
// The file form is a few lines of text holding the same code on its "code:" line; reading
// takes either a bare code or such a file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/prefs.h"

namespace game {

// The five values, by their keys in the store.
struct SavedGame {
  int32_t level = 0;
  int32_t hearts = 0;
  int32_t pages = 0;     // pages read: "HideNum"
  int32_t tutorial = 0;  // 1 once the tutorial is done: "afterTuto"
  int32_t nextCost = 0;  // the next upgrade's cost: "Stg1LvNeedsHeart"

  bool operator==(const SavedGame&) const = default;
};

SavedGame readSavedGame(const hw::PreferenceStore& store);
// Writes all five, exactly as given, as one write: a store that lasts keeps all or none.
void writeSavedGame(hw::PreferenceStore& store, const SavedGame& game);

inline constexpr std::string_view kCodeLetters = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";

std::string encodeSaveCode(const SavedGame& game);
// The letters of a code whose inside, before its check, is `body` (the version byte and the
// values). encodeSaveCode writes its codes with it; a test can seal any body it likes.
std::string sealCode(std::vector<uint8_t> body);

struct CodeReading {
  std::optional<SavedGame> game;
  std::string problem;  // when there is no game: one sentence for the player
  // The same sentence as the words catalogue holds it, and what fills its "%s" (the sign it
  // found), so that a front end can say it in the player's language.
  std::string_view pattern;
  std::string sign;
};
// A bare code, or the text of a save file.
CodeReading readSaveCode(std::string_view text);

// "Level 3, 1250 hearts, 6 pages read"
std::string describeSavedGame(const SavedGame& game);
// The file form: a title line, what it holds, and the code.
std::string saveFileText(const SavedGame& game);

}  // namespace game
