/*
 * Carries a saved game between its store and a portable text, one function for each direction.
 * Both find the store by path, pass a game::SavedGame between the two forms and answer with an
 * exit status, with failures told on `err`. Import keeps a strict order: read and check the text,
 * show both games, get consent, write, then reopen the store and compare. Each refusal up to the
 * consent returns before the write is reached.
 */
#include "app/save_transfer.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "app/output_paths.h"
#include "game/services/save_code.h"
#include "platform/common/data_dir.h"
#include "platform/common/file_prefs.h"
#include "platform/common/store_recovery.h"

namespace app {

namespace {

constexpr int kNotDone = 1;
constexpr int kBadInput = 2;
// More than any code or save file holds; the reader says what is too long.
constexpr std::streamsize kLongestInput = 8192;

std::string savePath(const Transfer& t) {
  return t.dataDir + "/" + std::string(hw::kPrefsFileName);
}

// Reads at most kLongestInput bytes; false if nothing could be read.
bool readAll(std::istream& in, std::string& text) {
  // The buffer starts at full length and is cut to what gcount() reports. A 100-byte input sets
  // eofbit and failbit but leaves its 100 bytes, so only bad() counts as a failure.
  text.assign(kLongestInput, '\0');
  in.read(text.data(), kLongestInput);
  text.resize(static_cast<size_t>(in.gcount()));
  return !in.bad();
}

}  // namespace

int exportSavedGame(const Transfer& t, std::ostream& out, std::ostream& err) {
  const std::string path = savePath(t);
  // A repair cut short still holds the saved game: the store finishes it as a start would.
  if (!hw::savedGameAt(path)) {
    err << "heartwood: there is no saved game in " << t.dataDir << " to export\n";
    return kNotDone;
  }
  hw::FilePreferenceStore store(path);
  const game::SavedGame saved = game::readSavedGame(store);
  const std::string text = game::saveFileText(saved);
  if (std::string error; !writeWhole(t.file, text, out, error)) {
    err << "heartwood: " << error << "; the saved game is as it was\n";
    return kNotDone;
  }
  // With "-" the text itself was meant for `out`, so a finished export ends without a further
  // line.
  if (t.file == "-") return 0;
  err << "heartwood: exported " << game::describeSavedGame(saved) << " to " << t.file << '\n';
  return 0;
}

int importSavedGame(const Transfer& t, std::istream& in, std::ostream& out, std::ostream& err) {
  const bool fromStdin = t.file == "-";
  const std::string from = fromStdin ? "stdin" : t.file;
  std::string text;
  bool read = false;
  if (fromStdin) {
    read = readAll(in, text);
  } else {
    std::ifstream file(t.file, std::ios::binary);
    read = file && readAll(file, text);
  }
  if (!read) {
    err << "heartwood: cannot read " << from << "; nothing was changed\n";
    return kBadInput;
  }
  // Read before the store is opened, so a bad code is refused without touching the data directory.
  const game::CodeReading code = game::readSaveCode(text);
  if (!code.game) {
    err << "heartwood: " << from << ": " << code.problem << " Nothing was changed.\n";
    return kBadInput;
  }

  const std::string path = savePath(t);
  // Shared by both stores opened below through `warn`. writeSavedGame's call gives no result here,
  // so a warning is how a failed write reaches the check at the end.
  bool failed = false;
  auto warn = [&](const hw::StoreWarning& w) {
    err << "heartwood: " << w.detail << '\n';
    failed = true;
  };
  {
    // This store lives only inside the braces: it is gone before the same path is opened again for
    // the check.
    hw::FilePreferenceStore store(path, warn);
    out << "The saved game in " << t.dataDir << ": "
        << game::describeSavedGame(game::readSavedGame(store)) << "\n"
        << "The code holds: " << game::describeSavedGame(*code.game) << "\n";
    if (!t.yes) {
      // With the code on stdin, `in` has already been read for it and cannot carry an answer too,
      // even on a terminal.
      if (!t.terminal || fromStdin) {
        err << "heartwood: nothing was changed; run again with --yes to replace the saved game "
               "without being asked\n";
        return kNotDone;
      }
      out << "Replace the saved game with the code's? [y/N] " << std::flush;
      std::string answer;
      // At end of input `answer` stays empty and counts as a no, as does "YES".
      std::getline(in, answer);
      if (answer != "y" && answer != "Y" && answer != "yes") {
        out << "Nothing was changed.\n";
        return kNotDone;
      }
    }
    if (!store.persistent()) {
      err << "heartwood: the saved game in " << t.dataDir
          << " cannot be written; nothing was changed\n";
      return kNotDone;
    }
    failed = false;  // what the opening said is not about this write
    game::writeSavedGame(store, *code.game);
  }
  // What counts is what a fresh start reads.
  hw::FilePreferenceStore again(path, warn);
  // Warnings from the second opening count as well, since `failed` was last cleared before the
  // write.
  if (failed || game::readSavedGame(again) != *code.game) {
    err << "heartwood: the saved game in " << t.dataDir
        << " could not be replaced in full; start the game to see what it holds\n";
    return kNotDone;
  }
  out << "Restored: " << game::describeSavedGame(*code.game) << "\n";
  return 0;
}

}  // namespace app
