#include "engine/file_prefs.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <system_error>
#include <utility>

namespace hw {

namespace fs = std::filesystem;

namespace {

constexpr int32_t kApplicationId = 0x48577066;  // "HWpf": marks the file as ours
constexpr int kSchemaVersion = 1;
constexpr int kBusyTimeoutMs = 2000;  // another instance of the game writing at the same time
const char* const kTable = "prefs";
const char* const kNoSave = "; progress will not be saved this run";

struct Finalize {
  void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using LocalStmt = std::unique_ptr<sqlite3_stmt, Finalize>;

// SQLite's message for the connection's last error.
std::string dbError(sqlite3* db) {
  return db ? sqlite3_errmsg(db) : "out of memory";
}

std::string columnText(sqlite3_stmt* stmt, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, column))) : "";
}

// Runs `sql`, handing each row to `onRow` until it returns false. On failure `error` says why.
template <class OnRow>
int query(sqlite3* db, const char* sql, std::string& error, OnRow&& onRow) {
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
  LocalStmt stmt(raw);
  if (rc == SQLITE_OK) {
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
      if (!onRow(raw)) {
        rc = SQLITE_DONE;
        break;
      }
    }
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
  }
  if (rc != SQLITE_OK) error = dbError(db);
  return rc;
}

int exec(sqlite3* db, const char* sql, std::string& error) {
  return query(db, sql, error, [](sqlite3_stmt*) { return true; });
}

bool present(const std::string& path) {
  std::error_code ec;
  return fs::symlink_status(path, ec).type() != fs::file_type::not_found;
}

std::string timestamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

}  // namespace

std::string defaultDataDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg != nullptr && fs::path(xdg).is_absolute()) return (fs::path(xdg) / "heartwood").string();
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') {
    return (fs::path(home) / ".local" / "share" / "heartwood").string();
  }
  return ".";
}

std::string defaultPrefsPath() {
  return (fs::path(defaultDataDir()) / kPrefsFileName).string();
}

struct FilePreferenceStore::Attempt {
  enum Kind {
    Ok,
    Bad,       // cannot be opened, not a database, corrupt, or not ours
    Busy,      // locked by someone else: left alone
    ReadOnly,  // readable, and read, but not writable
  } kind = Ok;
  std::string reason;

  static Attempt failed(int rc, std::string reason) {
    const int code = rc & 0xff;
    return {code == SQLITE_BUSY || code == SQLITE_LOCKED ? Busy : Bad, std::move(reason)};
  }
};

void FilePreferenceStore::DbCloser::operator()(sqlite3* db) const {
  sqlite3_close_v2(db);
}
void FilePreferenceStore::StmtFinalizer::operator()(sqlite3_stmt* stmt) const {
  sqlite3_finalize(stmt);
}

FilePreferenceStore::FilePreferenceStore(std::string path, WarnFn warn)
    : path_(std::move(path)), warn_(std::move(warn)) {
  if (!warn_) {
    warn_ = [](const std::string& message) {
      std::fprintf(stderr, "heartwood: %s\n", message.c_str());
    };
  }
  const std::string store = "preference store " + path_;

  const fs::path dir = fs::path(path_).parent_path();
  std::error_code ec;
  if (!dir.empty() && !fs::is_directory(dir, ec)) {
    fs::create_directories(dir, ec);
    if (ec) {
      warn_("cannot create the directory " + dir.string() + " for " + store + ": " + ec.message() +
            kNoSave);
      return;
    }
  }

  const bool existed = present(path_);
  const Attempt first = open();
  switch (first.kind) {
    case Attempt::Ok:
      return;
    case Attempt::ReadOnly:
      warn_(store + " is read-only" + kNoSave);
      return;
    case Attempt::Busy:
      warn_(store + " is locked by another program (" + first.reason + ")" + kNoSave);
      return;
    case Attempt::Bad:
      break;
  }
  if (!existed) {
    warn_("cannot create " + store + " (" + first.reason + ")" + kNoSave);
    return;
  }
  std::string movedTo;
  std::string moveError;
  if (!moveAside(movedTo, moveError)) {
    warn_(store + " is unusable (" + first.reason + ") and cannot be moved aside (" + moveError +
          ")" + kNoSave);
    return;
  }
  const Attempt fresh = open();
  if (fresh.kind == Attempt::Ok) {
    warn_(store + " was unusable (" + first.reason + "): moved it to " + movedTo +
          " and started a fresh one");
  } else {
    warn_(store + " was unusable (" + first.reason + ") and was moved to " + movedTo +
          ", but a fresh one cannot be created (" + fresh.reason + ")" + kNoSave);
  }
}

FilePreferenceStore::~FilePreferenceStore() {
  closeDb();
}

void FilePreferenceStore::closeDb() {
  upsert_.reset();
  begin_.reset();
  commit_.reset();
  rollback_.reset();
  db_.reset();
}

FilePreferenceStore::Attempt FilePreferenceStore::open() {
  closeDb();
  sqlite3* raw = nullptr;
  const int rc =
      sqlite3_open_v2(path_.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  db_.reset(raw);
  if (rc != SQLITE_OK) {
    Attempt failed = Attempt::failed(rc, dbError(raw));
    closeDb();
    return failed;
  }
  sqlite3_extended_result_codes(raw, 1);
  sqlite3_busy_timeout(raw, kBusyTimeoutMs);
  // Until the file is known to be ours, closing must not write to it (a checkpoint would).
  sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

  std::map<std::string, int32_t, std::less<>> values;
  bool empty = false;
  Attempt attempt = validate(values, empty);
  if (attempt.kind == Attempt::Ok && sqlite3_db_readonly(raw, "main") == 1) {
    attempt = {Attempt::ReadOnly, "read-only"};
  }
  if (attempt.kind == Attempt::Ok) attempt = prepare(empty);
  if (attempt.kind == Attempt::Ok || attempt.kind == Attempt::ReadOnly) values_ = std::move(values);
  if (attempt.kind != Attempt::Ok) {
    closeDb();
    return attempt;
  }
  sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  return attempt;
}

// Reads only: a file that turns out not to be ours is left as it was.
FilePreferenceStore::Attempt FilePreferenceStore::validate(
    std::map<std::string, int32_t, std::less<>>& values, bool& empty) {
  sqlite3* db = db_.get();
  std::string error;

  std::string check;
  int rc = query(db, "PRAGMA quick_check", error, [&](sqlite3_stmt* stmt) {
    check = columnText(stmt, 0);
    return check.starts_with("*** ");  // a heading; the first finding follows it
  });
  if (rc != SQLITE_OK) return Attempt::failed(rc, error);
  if (check != "ok") return {Attempt::Bad, "fails the integrity check: " + check};

  const std::string foreign = "not a Heartwood preference store: ";
  bool others = false;
  empty = true;
  rc = query(db, "SELECT type, name FROM sqlite_master", error, [&](sqlite3_stmt* stmt) {
    empty = false;
    const std::string type = columnText(stmt, 0);
    const std::string name = columnText(stmt, 1);
    const bool ours = (type == "table" && name == kTable) ||
                      (type == "index" && name == std::string("sqlite_autoindex_") + kTable + "_1");
    others = others || !ours;
    return true;
  });
  if (rc != SQLITE_OK) return Attempt::failed(rc, error);
  if (others) return {Attempt::Bad, foreign + "it holds other tables"};

  int64_t applicationId = 0;
  int64_t version = 0;
  const auto readInt = [&](const char* sql, int64_t& out) {
    return query(db, sql, error, [&](sqlite3_stmt* stmt) {
      out = sqlite3_column_int64(stmt, 0);
      return false;
    });
  };
  if ((rc = readInt("PRAGMA application_id", applicationId)) != SQLITE_OK ||
      (rc = readInt("PRAGMA user_version", version)) != SQLITE_OK) {
    return Attempt::failed(rc, error);
  }
  if (empty) {
    if (applicationId != 0 && applicationId != kApplicationId) {
      return {Attempt::Bad, foreign + "another program's application id"};
    }
    return {};
  }
  if (applicationId != kApplicationId || version != kSchemaVersion) {
    return {Attempt::Bad, foreign + "wrong application id or schema version"};
  }

  struct Column {
    const char* name;
    const char* type;
    int pk;
  };
  static constexpr Column kColumns[] = {{"key", "TEXT", 1}, {"value", "INTEGER", 0}};
  size_t columns = 0;
  bool layout = true;
  rc = query(db, "PRAGMA table_info(prefs)", error, [&](sqlite3_stmt* stmt) {
    if (columns < std::size(kColumns)) {
      const Column& want = kColumns[columns];
      layout = layout && columnText(stmt, 1) == want.name && columnText(stmt, 2) == want.type &&
               sqlite3_column_int(stmt, 5) == want.pk;
    }
    ++columns;
    return true;
  });
  if (rc != SQLITE_OK) return Attempt::failed(rc, error);
  if (!layout || columns != std::size(kColumns)) {
    return {Attempt::Bad, foreign + "its table has other columns"};
  }

  std::string badKey;
  bool badValue = false;
  rc = query(db, "SELECT key, value FROM prefs", error, [&](sqlite3_stmt* stmt) {
    const int64_t value = sqlite3_column_int64(stmt, 1);
    if (sqlite3_column_type(stmt, 1) != SQLITE_INTEGER || value < INT32_MIN || value > INT32_MAX) {
      badValue = true;
      badKey = columnText(stmt, 0);
      return false;
    }
    values.insert_or_assign(columnText(stmt, 0), static_cast<int32_t>(value));
    return true;
  });
  if (rc != SQLITE_OK) return Attempt::failed(rc, error);
  if (badValue) {
    return {Attempt::Bad, "the value of \"" + badKey + "\" is not a 32-bit whole number"};
  }
  return {};
}

// Sets the file up for writing: WAL, full sync, the table if it is new, the statements.
FilePreferenceStore::Attempt FilePreferenceStore::prepare(bool empty) {
  sqlite3* db = db_.get();
  std::string error;
  std::string mode;
  int rc = query(db, "PRAGMA journal_mode=WAL", error, [&](sqlite3_stmt* stmt) {
    mode = columnText(stmt, 0);
    return false;
  });
  if (rc != SQLITE_OK) return Attempt::failed(rc, error);
  if (mode != "wal") return {Attempt::Bad, "cannot use WAL journal mode, got \"" + mode + "\""};
  if ((rc = exec(db, "PRAGMA synchronous=FULL", error)) != SQLITE_OK) {
    return Attempt::failed(rc, error);
  }
  if (empty) {
    const std::string init =
        "BEGIN IMMEDIATE;"
        "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, value INTEGER);"
        "PRAGMA application_id=" +
        std::to_string(kApplicationId) +
        ";"
        "PRAGMA user_version=" +
        std::to_string(kSchemaVersion) +
        ";"
        "COMMIT;";
    char* message = nullptr;
    rc = sqlite3_exec(db, init.c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
      error = message ? message : dbError(db);
      sqlite3_free(message);
      if (sqlite3_get_autocommit(db) == 0) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      return Attempt::failed(rc, error);
    }
  }

  const std::pair<Stmt*, const char*> statements[] = {
      {&upsert_,
       "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
       "ON CONFLICT(key) DO UPDATE SET value = excluded.value"},
      {&begin_, "BEGIN IMMEDIATE"},
      {&commit_, "COMMIT"},
      {&rollback_, "ROLLBACK"},
  };
  for (const auto& [stmt, sql] : statements) {
    sqlite3_stmt* raw = nullptr;
    rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    stmt->reset(raw);
    if (rc != SQLITE_OK) return Attempt::failed(rc, dbError(db));
  }
  return {};
}

// Renames the file, and whichever of its companions exist, to the first free
// "<file>.bad-<YYYYMMDD-HHMMSS>[-N]" (companions keep their suffix after that name, so the
// moved set still opens as one database).
bool FilePreferenceStore::moveAside(std::string& movedTo, std::string& error) const {
  static const char* const kCompanions[] = {"-wal", "-shm", "-journal"};
  const std::string base = path_ + ".bad-" + timestamp();
  const auto taken = [](const std::string& name) {
    if (present(name)) return true;
    for (const char* suffix : kCompanions) {
      if (present(name + suffix)) return true;
    }
    return false;
  };
  movedTo = base;
  for (int n = 1; taken(movedTo); ++n) movedTo = base + "-" + std::to_string(n);

  if (std::rename(path_.c_str(), movedTo.c_str()) != 0) {
    error = std::generic_category().message(errno);
    return false;
  }
  for (const char* suffix : kCompanions) {
    const std::string from = path_ + suffix;
    const std::string to = movedTo + suffix;
    if (present(from) && std::rename(from.c_str(), to.c_str()) != 0) {
      // Left in place it would be read as part of the fresh store: stop here.
      error = "moved the file to " + movedTo + ", but not " + from + ": " +
              std::generic_category().message(errno);
      return false;
    }
  }
  return true;
}

int32_t FilePreferenceStore::getInt(std::string_view key) const {
  const auto it = values_.find(key);
  return it == values_.end() ? 0 : it->second;
}

void FilePreferenceStore::setInt(std::string_view key, int32_t value) {
  auto it = values_.find(key);
  if (it != values_.end() && it->second == value && !unsaved_.contains(key)) return;
  if (it == values_.end()) {
    it = values_.emplace(std::string(key), value).first;
  } else {
    it->second = value;
  }
  if (db_) persist(it->first);
}

bool FilePreferenceStore::step(sqlite3_stmt* stmt) {
  const int rc = sqlite3_step(stmt);
  const bool ok = rc == SQLITE_DONE || rc == SQLITE_ROW;
  if (!ok) lastError_ = dbError(db_.get());
  sqlite3_reset(stmt);
  return ok;
}

bool FilePreferenceStore::writeKey(const std::string& key, int32_t value) {
  sqlite3_stmt* stmt = upsert_.get();
  sqlite3_bind_text64(stmt, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
  sqlite3_bind_int(stmt, 2, value);
  const bool ok = step(stmt);
  sqlite3_clear_bindings(stmt);
  return ok;
}

// Commits the key's value; keys whose earlier writes failed go along in the same transaction.
void FilePreferenceStore::persist(const std::string& key) {
  bool ok;
  if (unsaved_.empty() || (unsaved_.size() == 1 && unsaved_.contains(key))) {
    ok = writeKey(key, values_.find(key)->second);
  } else {
    ok = step(begin_.get()) && writeKey(key, values_.find(key)->second);
    for (auto it = unsaved_.begin(); ok && it != unsaved_.end(); ++it) {
      ok = writeKey(*it, values_.find(*it)->second);
    }
    ok = ok && step(commit_.get());
    if (!ok && sqlite3_get_autocommit(db_.get()) == 0) {
      const std::string error = lastError_;
      step(rollback_.get());
      lastError_ = error;
    }
  }
  if (ok) {
    unsaved_.clear();
    failing_ = false;
    return;
  }
  unsaved_.insert(key);
  if (!failing_) {
    failing_ = true;
    warn_("cannot save to preference store " + path_ + ": " + lastError_ +
          "; values are kept for this run and saved with the next write that succeeds");
  }
}

}  // namespace hw
