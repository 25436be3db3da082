// What the file store tells when something is wrong with its file, in words. Every problem is
// told twice:
//   - a detail line, for the log: the file, what went wrong (SQLite's or the system's words)
//     and what happens next, on one line;
//   - a player line, for the window: short and plain, saying what the player keeps and what
//     they lose, with no path, no error code and nothing of how the game stores things.
// The player line speaks of what the file holds: a problem with the sound setting's file
// never says that progress is lost.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "platform/common/stored_value.h"

namespace hw {

// What a store's file holds, so that its lines say what a problem costs.
enum class StoreHolds { Progress, SoundSetting };

struct StoreWarning {
  std::string detail;
  std::string player;  // empty when the player has already been told (odd values after the first)
};

// The situations a player can be told of.
enum class StoreTrouble {
  CannotSave,        // there was nothing saved, and nothing is saved this run
  CannotOpen,        // a saved file is there but cannot be opened: a fresh start, not saved
  ReadOnly,          // read as saved, but nothing is saved this run
  Repaired,          // damaged: set aside, and a fresh file holds what could be read
  Replaced,          // damaged past reading: set aside, and a fresh file started
  DamagedUnsaved,    // damaged: what could be read is used, nothing is saved this run
  LostUnsaved,       // damaged past reading, and nothing is saved this run
  OddValues,         // values the game cannot use are read as the nearest it can
  OddValuesUnsaved,  // the same, and nothing is saved this run
  SaveFailing,       // a write failed: kept for the run, written again later
};
inline constexpr StoreTrouble kStoreTroubles[] = {
    StoreTrouble::CannotSave,  StoreTrouble::CannotOpen, StoreTrouble::ReadOnly,
    StoreTrouble::Repaired,    StoreTrouble::Replaced,   StoreTrouble::DamagedUnsaved,
    StoreTrouble::LostUnsaved, StoreTrouble::OddValues,  StoreTrouble::OddValuesUnsaved,
    StoreTrouble::SaveFailing,
};

std::string_view playerLine(StoreHolds holds, StoreTrouble trouble);

// Text for a message: in quotes, on one line, cut short when long.
std::string inQuotes(std::string_view text);

// The lines about one store's file.
class StoreWords {
 public:
  StoreWords(std::string path, StoreHolds holds) : path_(std::move(path)), holds_(holds) {}

  StoreWarning noDirectory(const std::string& dir, const std::string& error) const;
  StoreWarning readOnly(const std::string& reason) const;
  StoreWarning locked(const std::string& reason) const;
  StoreWarning unopened(bool existed, const std::string& reason) const;
  // A bad file that cannot be moved aside; `kept` is what could be read from it.
  StoreWarning notMoved(const std::string& reason, const std::string& moveError,
                        const StoredValues& kept) const;
  // A bad file moved aside with no fresh one to take its place.
  StoreWarning noFreshFile(const std::string& reason, const std::string& movedTo,
                           const std::string& freshError, const StoredValues& kept) const;
  StoreWarning freshFile(const std::string& reason, const std::string& movedTo,
                         const StoredValues& kept) const;
  // No file yet, but what lay beside it was no use (`reason`): moved to `movedTo` with the
  // companions' suffixes, and the store started. Nothing was lost, so the player hears nothing.
  StoreWarning companionsAside(const std::string& reason, const std::string& movedTo) const;

  // An odd value, each with a line of its own; only the first carries the player's line.
  enum class OddFate {
    Copied,     // the file was copied aside to `where`, and the value is written back
    NotCopied,  // no copy could be made (`where` says why): the file is left as it is
    Unwritten,  // the file cannot be written anyway, as already told
  };
  StoreWarning oddValue(const std::string& key, const StoredValue& read, OddFate fate,
                        const std::string& where, bool first) const;

  StoreWarning cannotSave(const std::string& error) const;

 private:
  StoreWarning told(StoreTrouble trouble, std::string detail) const;
  std::string store() const;     // "preference store <file>"
  std::string notSaved() const;  // "progress will not be saved this run"

  std::string path_;
  StoreHolds holds_;
};

}  // namespace hw
