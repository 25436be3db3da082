// What the store does with a file it cannot use as it is: it takes out whatever can still be
// read, and sets the file aside, moved or copied, never deleted and never over an earlier one.
//
// A file set aside is named "<file>.bad-<YYYYMMDD-HHMMSS>[-N]", the first such name that is
// free for it and for each of its companion files.
//
// A repair is atomic, so a kill at any moment loses nothing: the values that could be read go
// into a complete new store under "<aside name>.new", made durable before anything is moved;
// then the bad file and its companions are renamed to the aside name, and the new store is
// renamed into place. finishRepair() at the next start ends a repair that was cut short: a
// complete new store is put in place (the rest of the bad set moved aside first), an
// incomplete one is removed and the bad file, still in place, is repaired again.
#pragma once

#include <string>

#include "platform/common/stored_value.h"

struct sqlite3;

namespace hw {

// Whether anything, even a dangling link, lies at `path`.
bool present(const std::string& path);

// Why the file at `path` or one of its companions is not a plain file of its own that can be
// opened without blocking (a symbolic link, a FIFO, a directory, a device), or "" when none is.
std::string notPlainFile(const std::string& path);

// Companions left unwritable for us by an earlier run (say, one on a read-only file) made
// writable again, when the file itself is writable, so that they do not stop every save.
void freeStaleCompanions(const std::string& path);

// Every row of a bad file that can still be read, up to the first read error, with only the
// values that are numbers and keys that are text; none from a file that does not carry our
// application id, none through a symbolic link and none from what is not a regular file.
StoredValues salvage(const std::string& path);

// The first free "<path>.bad-..." name.
std::string freeAsideName(const std::string& path);

// Copies the database open in `db` (the file at `path`), as it is, to a free aside name.
bool keepCopy(sqlite3* db, const std::string& path, std::string& copy, std::string& error);

// Repairs the bad file at `path`: `values` written to a new store, the bad set moved to a free
// aside name (`movedTo`), the new store put in its place. False with `error` when the new store
// cannot be made (nothing is moved then) or the bad file cannot be moved (the new one is
// removed again).
bool replaceWith(const std::string& path, const StoredValues& values, std::string& movedTo,
                 std::string& error);

// What finishRepair() found.
struct FinishedRepair {
  bool finished = false;  // a repair was cut short after its new store was complete
  std::string movedTo;    // where the bad file went
  StoredValues values;    // what the new store holds
};
FinishedRepair finishRepair(const std::string& path);

// Whether the next start finds a saved game at `path`: anything there, or a complete new store
// of a repair cut short, which the start puts in place.
bool savedGameAt(const std::string& path);

// For tests: called at each step of a repair ("salvaged", "written", "moved", "placed") and
// after each value a save writes ("value"), so a test can kill the process there.
extern void (*storeStepWatch)(const char* step);

}  // namespace hw
