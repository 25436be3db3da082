// Taking the saved game along: `--export FILE|-` writes the saved game's file form (a few lines
// holding its code, game/services/save_code.h), `--import FILE|-` reads a code or such a file
// and puts its five values in place of the saved game's. "-" is stdout or stdin.
//
// Import says what the saved game holds and what the code holds, then asks before it replaces
// anything, on a terminal; without one (a script, or the code coming in on stdin) it replaces
// only when `--yes` was given. It writes the five values exactly as the code holds them, then
// opens the file again to check they are there. A bad code, a "no" or a failed write change
// nothing that was saved, as far as the store can promise (a failed write is said on stderr).
//
// The caller holds the save lock (app/save_lock.h) for the whole of it.
//
// Exit status: 0 done; 1 not done (no saved game to export, declined, not confirmed, not
// written); 2 the file cannot be read or holds no good code.
#pragma once

#include <iosfwd>
#include <string>

namespace app {

struct Transfer {
  std::string dataDir;    // holds heartwood.db
  std::string file;       // "-" for stdin or stdout
  bool yes = false;       // replace without asking
  bool terminal = false;  // stdin is a terminal a question can be asked on
};

int exportSavedGame(const Transfer& t, std::ostream& out, std::ostream& err);
int importSavedGame(const Transfer& t, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace app
