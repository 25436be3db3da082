// What the store does with a file it cannot use as it is: it takes out whatever can still be
// read, and sets the file aside, moved or copied, never deleted and never over an earlier one.
//
// A file set aside is named "<file>.bad-<YYYYMMDD-HHMMSS>[-N]", the first such name that is
// free for it and for each of its companion files.
#pragma once

#include <string>

#include "platform/common/stored_value.h"

struct sqlite3;

namespace hw {

// Whether anything, even a dangling link, lies at `path`.
bool present(const std::string& path);

// Every row of a bad file that can still be read, up to the first read error, with only the
// values that are numbers; none from a file that does not carry our application id.
StoredValues salvage(const std::string& path);

// The first free "<path>.bad-..." name.
std::string freeAsideName(const std::string& path);

// Copies the database open in `db` (the file at `path`), as it is, to a free aside name.
bool keepCopy(sqlite3* db, const std::string& path, std::string& copy, std::string& error);

// Renames the file at `path`, and whichever of its companions exist, to a free aside name
// (companions keep their suffix after that name, so the moved set still opens as one).
bool moveAside(const std::string& path, std::string& movedTo, std::string& error);

}  // namespace hw
