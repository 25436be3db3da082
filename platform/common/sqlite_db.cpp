/*
 * Opens SQLite connections, runs statements on them and turns failures into a result code and a
 * text. Both ways of opening go through openUri, which sets the connection's limits before a
 * caller can run anything on it. exec and readInt are query with a fixed row callback, so
 * stepping, finalizing and error reporting happen in one place.
 */
#include "platform/common/sqlite_db.h"

#include <sqlite3.h>

#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace hw::sqlite {

namespace {

// Opening waits this long for another program that holds the file for a moment; a save does
// not wait (see file_prefs.h).
constexpr int kOpenBusyMs = 2000;

int openUri(const std::string& uri, int flags, Db& db, std::string& error) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(uri.c_str(), &raw, flags | SQLITE_OPEN_URI, nullptr);
  // SQLite usually hands back a handle even when opening fails, so db owns it first and the
  // message is read before the reset below closes it.
  db.reset(raw);
  if (rc != SQLITE_OK) {
    error = errorText(raw);
    db.reset();
    return rc;
  }
  sqlite3_extended_result_codes(raw, 1);
  sqlite3_busy_timeout(raw, kOpenBusyMs);
  // Until the file is known to be ours, closing must not write to it (a checkpoint would).
  sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  // A file may come from anyone: what its schema holds never runs.
  sqlite3_db_config(raw, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_db_config(raw, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
  sqlite3_db_config(raw, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
  return rc;
}

}  // namespace

void CloseDb::operator()(sqlite3* db) const {
  // With statements still unfinalized, close_v2 puts off the real close until the last of them is
  // gone.
  sqlite3_close_v2(db);
}

void FinalizeStmt::operator()(sqlite3_stmt* stmt) const {
  sqlite3_finalize(stmt);
}

int open(const std::string& path, int flags, Db& db, std::string& error) {
  return openUri(fileUri(path), flags, db, error);
}

int openImmutable(const std::string& path, Db& db, std::string& error) {
  // The path's own "?" is escaped by fileUri, so this one surely starts the parameters.
  return openUri(fileUri(path) + "?immutable=1", SQLITE_OPEN_READONLY, db, error);
}

void allowWrites(sqlite3* db) {
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
}

void waitForLocks(sqlite3* db, int milliseconds) {
  sqlite3_busy_timeout(db, milliseconds);
}

std::string fileUri(const std::string& path) {
  static const char* const kHex = "0123456789ABCDEF";
  // "file:" then the path: "file:///abs/path" or "file:relative/path".
  std::string uri = path.starts_with('/') ? "file://" : "file:";
  for (const char c : path) {
    // A plain char may be negative for bytes above 127, and the shifts below would then index
    // outside kHex.
    const auto u = static_cast<unsigned char>(c);
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (plain || c == '/' || c == '.' || c == '_' || c == '-' || c == '~') {
      uri += c;
    } else {
      // A space (0x20) becomes "%20"; a UTF-8 letter is escaped byte by byte.
      uri += {'%', kHex[u >> 4], kHex[u & 0xf]};
    }
  }
  return uri;
}

void syncDir(const std::string& dir) {
#ifndef _WIN32
  // A bare file name has an empty parent, which means the current directory.
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
#else
  (void)dir;
#endif
}

bool isDamage(int rc) {
  // Extended codes keep the primary code in the low byte: 267 & 0xff is 11, SQLITE_CORRUPT.
  return (rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB;
}

bool isBusy(int rc) {
  return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
}

std::string errorText(sqlite3* db) {
  if (db == nullptr) return "out of memory";
  std::string message = sqlite3_errmsg(db);
  const int code = sqlite3_extended_errcode(db) & 0xff;
  if ((code == SQLITE_CANTOPEN || code == SQLITE_IOERR) && sqlite3_system_errno(db) != 0) {
    message += ": " + std::generic_category().message(sqlite3_system_errno(db));
  }
  return message;
}

std::string columnText(sqlite3_stmt* stmt, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  // The length is asked for after the text, since fetching the text may convert the value; NULL
  // gives "".
  return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, column))) : "";
}

int query(sqlite3* db, const char* sql, std::string& error,
          const std::function<bool(sqlite3_stmt*)>& onRow) {
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
  const Stmt stmt(raw);
  if (rc == SQLITE_OK) {
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
      if (!onRow(raw)) {
        // A callback that stops early counts as success, not as an error.
        rc = SQLITE_DONE;
        break;
      }
    }
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
  }
  // Read before stmt is finalized on return, while the message is still this statement's.
  if (rc != SQLITE_OK) error = errorText(db);
  return rc;
}

int exec(sqlite3* db, const char* sql, std::string& error) {
  return query(db, sql, error, [](sqlite3_stmt*) { return true; });
}

// With no row, out keeps its old value and the result is still SQLITE_OK, so callers set it
// beforehand.
int readInt(sqlite3* db, const char* sql, int64_t& out, std::string& error) {
  return query(db, sql, error, [&](sqlite3_stmt* stmt) {
    out = sqlite3_column_int64(stmt, 0);
    return false;
  });
}

}  // namespace hw::sqlite
