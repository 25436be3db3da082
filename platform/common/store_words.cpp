/*
 * Turns the outcome of opening, repairing or saving a store into a StoreWarning: a detailed
 * sentence with path and reason, and a plain line for the player. The StoreWords methods choose a
 * StoreTrouble and assemble the detail from shared fragments; told() then looks up the player's
 * line for that trouble and for what the store holds. Some fragments carry their own joining
 * punctuation, so a change to one alters the sentences built on it. companionsAside() bypasses
 * told() and leaves the player's line empty.
 */
#include "platform/common/store_words.h"

namespace hw {

namespace {

// What the player reads, by what the file holds. Whoever changes a line keeps it short enough
// for the notice, and free of paths, numbers and the store's workings.
struct PlayerLines {
  StoreTrouble trouble;
  std::string_view progress;
  std::string_view soundSetting;
};
// Rows are found by their trouble, so their order has no meaning. A trouble without a row gets an
// empty player's line, not a build error, so a new StoreTrouble needs its row added by hand.
constexpr PlayerLines kPlayerLines[] = {
    {StoreTrouble::CannotSave,
     "Your progress cannot be saved on this device, so this game lasts only until you close it.",
     "The sound setting cannot be saved on this device, so a change lasts only until you close "
     "the game."},
    {StoreTrouble::CannotOpen,
     "Your saved game cannot be opened right now, so this game starts afresh and will not be "
     "kept.",
     "The saved sound setting cannot be opened right now, and a change to it will not be kept."},
    {StoreTrouble::ReadOnly,
     "Your saved game is loaded, but it cannot be saved on this device: new progress lasts only "
     "until you close the game.",
     "The sound setting is loaded, but it cannot be saved on this device: a change lasts only "
     "until you close the game."},
    {StoreTrouble::Repaired,
     "Your saved game was damaged and has been repaired with everything that could still be "
     "read.",
     "The saved sound setting was damaged and has been repaired."},
    {StoreTrouble::Replaced,
     "Your saved game was damaged and could not be read, so a new game begins.",
     "The saved sound setting was damaged and could not be read, so it is back to its default."},
    {StoreTrouble::DamagedUnsaved,
     "Your saved game was damaged. What could still be read is loaded, but new progress cannot "
     "be saved on this device.",
     "The saved sound setting was damaged, and a change to it cannot be kept on this device."},
    {StoreTrouble::LostUnsaved,
     "Your saved game was damaged and could not be read, and this game cannot be saved on this "
     "device.",
     "The saved sound setting was damaged and could not be read, and a change to it cannot be "
     "kept on this device."},
    {StoreTrouble::OddValues,
     "Some of your saved game could not be read as it was, so the nearest values are used.",
     "The saved sound setting could not be read as it was, so the nearest value is used."},
    {StoreTrouble::OddValuesUnsaved,
     "Some of your saved game could not be read as it was, so the nearest values are used, and "
     "new progress cannot be saved on this device.",
     "The saved sound setting could not be read as it was, so the nearest value is used, and a "
     "change to it cannot be kept on this device."},
    {StoreTrouble::SaveFailing,
     "Your progress cannot be saved just now. The game keeps it and tries again as you play.",
     "The sound setting cannot be saved just now. The game tries again with your next change."},
};

// "\"a\", \"b\"", the first few keys only.
std::string keyList(const StoredValues& values) {
  constexpr size_t kListed = 8;
  std::string list;
  size_t listed = 0;
  for (const auto& entry : values) {
    // Reached with a ninth entry at hand: ten values give eight names and " and 2 more", while
    // exactly eight leave through the loop's end with no tail.
    if (listed == kListed) return list + " and " + std::to_string(values.size() - listed) + " more";
    list += (listed++ == 0 ? "" : ", ") + inQuotes(entry.first);
  }
  return list;
}

// What became of a bad file's values that are held in memory only.
std::string inMemory(const StoredValues& kept) {
  // Starts with "; " because callers append it straight after a closing bracket.
  return kept.empty()
             ? "; none of its values could be read"
             : "; the values of " + keyList(kept) + " could still be read and are kept in memory";
}

// "holds ... and reads as N"
std::string howRead(const StoredValue& read) {
  using Held = StoredValue::Held;
  std::string held;
  switch (read.held) {
    case Held::Whole:
    case Held::OutOfRange:
      // The trailing comma closes the aside, as in "holds 2.5, not a 32-bit whole number, and
      // reads as N".
      held = read.shown + ", not a 32-bit whole number,";
      break;
    case Held::Null:
      held = "no value (NULL)";
      break;
    case Held::Text:
      held = "the text " + inQuotes(read.shown);
      break;
    case Held::Binary:
      held = "binary data";
      break;
  }
  return "holds " + held + " and reads as " + std::to_string(read.value);
}

}  // namespace

std::string_view playerLine(StoreHolds holds, StoreTrouble trouble) {
  for (const PlayerLines& lines : kPlayerLines) {
    if (lines.trouble == trouble) {
      return holds == StoreHolds::Progress ? lines.progress : lines.soundSetting;
    }
  }
  return {};
}

// Makes text from the file fit for a one-line message: at most 40 bytes of it, control characters
// shown as "?", and dots before the closing quote when something was cut.
std::string inQuotes(std::string_view text) {
  constexpr size_t kLongest = 40;
  size_t length = text.size();
  if (length > kLongest) {
    // The cut must not split a UTF-8 character: while the first byte left out is a continuation
    // byte (10xxxxxx), the cut moves back. With a two-byte character at bytes 39 and 40, length
    // goes from 40 to 39 and the whole character is dropped.
    length = kLongest;
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xc0) == 0x80) --length;
  }
  std::string out = "\"";
  for (const char c : text.substr(0, length)) {
    const auto u = static_cast<unsigned char>(c);
    // Bytes of 0x80 and above pass unchanged, so UTF-8 letters survive; the unsigned copy keeps
    // them from comparing as negative where char is signed.
    out += u < 0x20 || u == 0x7f ? '?' : c;
  }
  return out + (length < text.size() ? "...\"" : "\"");
}

StoreWarning StoreWords::told(StoreTrouble trouble, std::string detail) const {
  return {std::move(detail), std::string(playerLine(holds_, trouble))};
}

std::string StoreWords::store() const {
  return "preference store " + path_;
}

// A clause without capital or full stop, since callers put it after "; " or "but ".
std::string StoreWords::notSaved() const {
  return holds_ == StoreHolds::Progress ? "progress will not be saved this run"
                                        : "the sound setting will not be saved this run";
}

StoreWarning StoreWords::noDirectory(const std::string& dir, const std::string& error) const {
  return told(StoreTrouble::CannotSave, "cannot create the directory " + dir + " for " + store() +
                                            ": " + error + "; " + notSaved());
}

StoreWarning StoreWords::readOnly(const std::string& reason) const {
  return told(StoreTrouble::ReadOnly, "cannot write to " + store() + " (" + reason +
                                          "): its saved values are read, but " + notSaved());
}

StoreWarning StoreWords::locked(const std::string& reason) const {
  return told(StoreTrouble::CannotOpen,
              store() + " is locked by another program (" + reason + "); " + notSaved());
}

// Without an earlier file no saved game is out of reach, so the player hears that saving fails,
// not that a game cannot be opened.
StoreWarning StoreWords::unopened(bool existed, const std::string& reason) const {
  return told(
      existed ? StoreTrouble::CannotOpen : StoreTrouble::CannotSave,
      (existed ? "cannot open " : "cannot create ") + store() + " (" + reason + "); " + notSaved());
}

// Whether anything was salvaged decides the player's line: with `kept` empty the game is told as
// lost, otherwise as loaded but not savable.
StoreWarning StoreWords::notMoved(const std::string& reason, const std::string& moveError,
                                  const StoredValues& kept) const {
  return told(kept.empty() ? StoreTrouble::LostUnsaved : StoreTrouble::DamagedUnsaved,
              store() + " is unusable (" + reason + ") and cannot be set aside (" + moveError +
                  ")" + inMemory(kept) + "; " + notSaved());
}

StoreWarning StoreWords::noFreshFile(const std::string& reason, const std::string& movedTo,
                                     const std::string& freshError,
                                     const StoredValues& kept) const {
  return told(kept.empty() ? StoreTrouble::LostUnsaved : StoreTrouble::DamagedUnsaved,
              store() + " was unusable (" + reason + ") and was moved to " + movedTo +
                  ", but a fresh one cannot be created (" + freshError + ")" + inMemory(kept) +
                  "; " + notSaved());
}

// Unlike in noFreshFile(), a new store is in place now, so notSaved() is left out and the troubles
// are those without "Unsaved".
StoreWarning StoreWords::freshFile(const std::string& reason, const std::string& movedTo,
                                   const StoredValues& kept) const {
  return told(kept.empty() ? StoreTrouble::Replaced : StoreTrouble::Repaired,
              store() + " was unusable (" + reason + "): moved it to " + movedTo +
                  " and started a fresh one" +
                  (kept.empty() ? "; none of its values could be read"
                                : " with the values that could still be read: " + keyList(kept)));
}

StoreWarning StoreWords::companionsAside(const std::string& reason,
                                         const std::string& movedTo) const {
  // Built without told(): the store itself was absent, so the detail is given and the player's
  // line stays empty.
  return {store() + " was not there, and what lay beside it was no use (" + reason +
              "): moved it to " + movedTo + " with its suffix and started a fresh one",
          ""};
}

// `where` depends on `fate`: the copy's name for Copied, the reason the copy failed for NotCopied,
// unused for Unwritten.
StoreWarning StoreWords::oddValue(const std::string& key, const StoredValue& read, OddFate fate,
                                  const std::string& where, bool first) const {
  std::string detail = store() + ": " + inQuotes(key) + " " + howRead(read);
  StoreTrouble trouble = StoreTrouble::OddValues;
  switch (fate) {
    case OddFate::Copied:
      detail += "; the file as it was is copied to " + where;
      break;
    case OddFate::NotCopied:
      detail += "; the file cannot be copied aside (" + where + "), so it is left as it is and " +
                notSaved();
      // Leaving the file as it is means nothing is saved this run, so the player's line must say
      // so too.
      trouble = StoreTrouble::OddValuesUnsaved;
      break;
    case OddFate::Unwritten:
      break;
  }
  StoreWarning warning = told(trouble, std::move(detail));
  // When several values are odd, each call still gives its own detail, but the player's line goes
  // with the first alone, so the same notice is not repeated.
  if (!first) warning.player.clear();
  return warning;
}

// Leaves out notSaved() because this trouble can pass: the values may still be saved during the
// run.
StoreWarning StoreWords::cannotSave(const std::string& error) const {
  return told(StoreTrouble::SaveFailing,
              "cannot save to " + store() + ": " + error +
                  "; values are kept for this run and saved with the next write that succeeds");
}

}  // namespace hw
