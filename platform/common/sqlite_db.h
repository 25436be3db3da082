// The SQLite calls the file store is made of, each written once: handles that close and
// finalize themselves, a query that hands each row to a callback, SQLite's words for an error,
// and the companion files that belong to a database.
//
// Every call that can fail returns SQLite's result code and, when it is not SQLITE_OK, puts
// the connection's message in `error`.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace hw::sqlite {

struct CloseDb {
  void operator()(sqlite3* db) const;
};
struct FinalizeStmt {
  void operator()(sqlite3_stmt* stmt) const;
};
using Db = std::unique_ptr<sqlite3, CloseDb>;
using Stmt = std::unique_ptr<sqlite3_stmt, FinalizeStmt>;

// The files beside a database that hold part of it: wherever it goes, they go along, with
// their suffix after its new name, or they would be read as part of whatever takes its place.
inline constexpr std::array<std::string_view, 3> kCompanionSuffixes = {"-wal", "-shm", "-journal"};

// Opens the file at `path` with `flags` into `db`, with extended result codes and a busy
// timeout for the opening, and such that closing it never writes to the file (until
// allowWrites()). Nothing is read yet. The path is always handed to SQLite as a URI of our own
// making, so that no character in it (a leading "file:", a "?", a "%") is read as anything but
// part of the name. (Links at the file itself are the caller's to refuse: SQLite's own refusal
// would also refuse a data directory reached through a link.) The schema is not trusted: no
// trigger fires, no view runs and no function in it is called.
int open(const std::string& path, int flags, Db& db, std::string& error);
// The same, read-only as it lies, with no locks or companion files made.
int openImmutable(const std::string& path, Db& db, std::string& error);
// From now on closing the connection may checkpoint its WAL into the file.
void allowWrites(sqlite3* db);
// How long a statement waits for a lock another connection holds.
void waitForLocks(sqlite3* db, int milliseconds);

// `path` as a URI that names exactly that file, for SQLite and for its VACUUM INTO.
std::string fileUri(const std::string& path);

// Makes the renames and creations in `dir` durable.
void syncDir(const std::string& dir);

// The file is damaged or no database at all, as opposed to a place that will not have it.
bool isDamage(int rc);
// Someone else holds the file.
bool isBusy(int rc);

// SQLite's message for the connection's last error, with the system's when it has one.
std::string errorText(sqlite3* db);

std::string columnText(sqlite3_stmt* stmt, int column);

// Runs `sql`, handing each row to `onRow` until it returns false.
int query(sqlite3* db, const char* sql, std::string& error,
          const std::function<bool(sqlite3_stmt*)>& onRow);
int exec(sqlite3* db, const char* sql, std::string& error);
// The first column of the first row as a number.
int readInt(sqlite3* db, const char* sql, int64_t& out, std::string& error);

}  // namespace hw::sqlite
