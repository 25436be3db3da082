// What the store's file holds and how the game reads it: one table of whole numbers by key,
// marked as ours, each value read as a 32-bit whole number whatever the file holds.
//
// A value that is not one (a wider or fractional number, no value, text, binary data) is read
// as the nearest one: a number is truncated toward zero and clamped to INT32_MIN..INT32_MAX;
// what is no number at all reads as 0, as if it were missing.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

struct sqlite3_stmt;

namespace hw {

// The file's layout.
inline constexpr int32_t kPrefsApplicationId = 0x48577066;  // "HWpf": marks the file as ours
inline constexpr int kPrefsSchemaVersion = 1;
inline constexpr const char* kPrefsTable = "prefs";
inline constexpr const char* kSelectPrefs = "SELECT key, value FROM prefs";
// The table exactly as SQLite keeps it in the schema; a file with anything else is not ours.
inline constexpr const char* kCreatePrefs =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER)";

using StoredValues = std::map<std::string, int32_t, std::less<>>;

struct StoredValue {
  enum class Held {
    Whole,       // a 32-bit whole number: read as it is
    OutOfRange,  // a number, but wider or with a fraction
    Null,
    Text,
    Binary,
  };
  int32_t value = 0;  // as the game reads it
  Held held = Held::Whole;
  std::string shown;  // for OutOfRange and Text: what the file holds, in its own characters

  bool odd() const { return held != Held::Whole; }
  bool number() const { return held == Held::Whole || held == Held::OutOfRange; }
};

StoredValue readStoredValue(sqlite3_stmt* stmt, int column);

}  // namespace hw
