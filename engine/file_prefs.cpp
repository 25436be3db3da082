#include "engine/file_prefs.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <system_error>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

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

// SQLite's message for the connection's last error, with the system's when it has one.
std::string dbError(sqlite3* db) {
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

int readInt(sqlite3* db, const char* sql, int64_t& out, std::string& error) {
  return query(db, sql, error, [&](sqlite3_stmt* stmt) {
    out = sqlite3_column_int64(stmt, 0);
    return false;
  });
}

// Text for a message: in quotes, on one line, cut short when long.
std::string inQuotes(std::string_view text) {
  constexpr size_t kLongest = 40;
  size_t length = text.size();
  if (length > kLongest) {
    length = kLongest;
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xc0) == 0x80) --length;
  }
  std::string out = "\"";
  for (const char c : text.substr(0, length)) {
    const auto u = static_cast<unsigned char>(c);
    out += u < 0x20 || u == 0x7f ? '?' : c;
  }
  return out + (length < text.size() ? "...\"" : "\"");
}

// "\"a\", \"b\"", the first few keys only.
std::string keyList(const std::map<std::string, int32_t, std::less<>>& values) {
  constexpr size_t kListed = 8;
  std::string list;
  size_t listed = 0;
  for (const auto& entry : values) {
    if (listed == kListed) return list + " and " + std::to_string(values.size() - listed) + " more";
    list += (listed++ == 0 ? "" : ", ") + inQuotes(entry.first);
  }
  return list;
}

// A stored value as the game reads it; `odd` says how, when it is not a 32-bit whole number.
struct StoredValue {
  int32_t value = 0;
  std::string odd;
};

StoredValue readValue(sqlite3_stmt* stmt, int column) {
  const auto readAs = [](int32_t value, std::string held) {
    return StoredValue{value,
                       "holds " + std::move(held) + " and reads as " + std::to_string(value)};
  };
  switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER: {
      const int64_t value = sqlite3_column_int64(stmt, column);
      if (value >= INT32_MIN && value <= INT32_MAX) return {static_cast<int32_t>(value), ""};
      return readAs(value < 0 ? INT32_MIN : INT32_MAX,
                    std::to_string(value) + ", not a 32-bit whole number,");
    }
    case SQLITE_FLOAT: {
      const double value = std::trunc(sqlite3_column_double(stmt, column));
      const int32_t read = std::isnan(value)    ? 0
                           : value <= INT32_MIN ? INT32_MIN
                           : value >= INT32_MAX ? INT32_MAX
                                                : static_cast<int32_t>(value);
      return readAs(read, columnText(stmt, column) + ", not a 32-bit whole number,");
    }
    case SQLITE_NULL:
      return readAs(0, "no value (NULL)");
    case SQLITE_TEXT:
      return readAs(0, "the text " + inQuotes(columnText(stmt, column)));
    default:
      return readAs(0, "binary data");
  }
}

// A URI that opens `path` read-only as it lies, with no locks or companion files.
std::string immutableUri(const std::string& path) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string uri = path.starts_with('/') ? "file://" : "file:";
  for (const char c : path) {
    const auto u = static_cast<unsigned char>(c);
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (plain || c == '/' || c == '.' || c == '_' || c == '-' || c == '~') {
      uri += c;
    } else {
      uri += {'%', kHex[u >> 4], kHex[u & 0xf]};
    }
  }
  return uri + "?immutable=1";
}

// Why nothing can be written in `dir`, or "" when something can (as far as access() tells).
std::string unwritable(const fs::path& dir) {
#ifdef _WIN32
  (void)dir;
  return "";
#else
  if (::access(dir.empty() ? "." : dir.c_str(), W_OK) == 0) return "";
  return std::generic_category().message(errno);
#endif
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
    Bad,          // not a database, damaged, or not ours: the file itself is the trouble
    Busy,         // locked by someone else: left alone
    ReadOnly,     // readable, and read, but not writable
    Unavailable,  // the place will not have it (cannot open, disk full, read-only directory)
  } kind = Ok;
  std::string reason;

  static Attempt failed(int rc, std::string reason) {
    switch (rc & 0xff) {
      case SQLITE_CORRUPT:
      case SQLITE_NOTADB:
        return {Bad, std::move(reason)};
      case SQLITE_BUSY:
      case SQLITE_LOCKED:
        return {Busy, std::move(reason)};
      default:
        return {Unavailable, std::move(reason)};
    }
  }
};

// What a sound file holds: every value as the game reads it, and the keys whose stored value
// is not a 32-bit whole number, with how each was read.
struct FilePreferenceStore::Loaded {
  Values values;
  std::vector<std::pair<std::string, std::string>> odd;  // key, "holds ... and reads as ..."
  bool empty = false;                                    // no table yet: a new file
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
  Loaded loaded;
  Attempt attempt = open(loaded);
  if (attempt.kind == Attempt::Unavailable) {
    if (const std::string why = unwritable(dir); !why.empty()) {
      attempt.reason = "its directory cannot be written: " + why;
    }
  }
  if (attempt.kind == Attempt::Unavailable && existed) {
    // It may still be readable without the locks and shared memory it cannot have here.
    Loaded readable;
    const Attempt read = openReadOnly(readable);
    if (read.kind == Attempt::Ok) {
      loaded = std::move(readable);
      attempt.kind = Attempt::ReadOnly;
    } else if (read.kind == Attempt::Bad) {
      attempt = read;
    }
  }
  switch (attempt.kind) {
    case Attempt::Ok:
      values_ = std::move(loaded.values);
      if (!loaded.odd.empty()) keepOddValues(loaded);
      return;
    case Attempt::ReadOnly:
      values_ = std::move(loaded.values);
      warn_("cannot write to " + store + " (" + attempt.reason +
            "): its saved values are read, but progress will not be saved this run");
      warnOddValues(loaded, "");
      return;
    case Attempt::Busy:
      warn_(store + " is locked by another program (" + attempt.reason + ")" + kNoSave);
      return;
    case Attempt::Unavailable:
    case Attempt::Bad:
      break;
  }
  if (!existed || attempt.kind == Attempt::Unavailable) {
    warn_((existed ? "cannot open " : "cannot create ") + store + " (" + attempt.reason + ")" +
          kNoSave);
    return;
  }
  recover(attempt.reason);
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

// Opens `name` with `flags`; nothing is read yet.
FilePreferenceStore::Attempt FilePreferenceStore::connect(const std::string& name, int flags) {
  closeDb();
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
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
  return {};
}

// Opens the store for good: on Ok the connection stays open, ready to write.
FilePreferenceStore::Attempt FilePreferenceStore::open(Loaded& loaded) {
  Attempt attempt = connect(path_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  if (attempt.kind == Attempt::Ok) attempt = validate(loaded);
  if (attempt.kind == Attempt::Ok && sqlite3_db_readonly(db_.get(), "main") == 1) {
    attempt = {Attempt::ReadOnly, "the file is read-only"};
  }
  if (attempt.kind == Attempt::Ok) attempt = prepare(loaded.empty);
  if (attempt.kind != Attempt::Ok) {
    closeDb();
    return attempt;
  }
  sqlite3_db_config(db_.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  return attempt;
}

// Reads the file as it lies on disk, taking no locks and making no companions (which a
// read-only directory or a full disk refuses); the connection is closed again.
FilePreferenceStore::Attempt FilePreferenceStore::openReadOnly(Loaded& loaded) {
  Attempt attempt = connect(immutableUri(path_), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
  if (attempt.kind == Attempt::Ok) attempt = validate(loaded);
  closeDb();
  return attempt;
}

// Reads only: a file that turns out not to be ours is left as it was.
FilePreferenceStore::Attempt FilePreferenceStore::validate(Loaded& loaded) {
  sqlite3* db = db_.get();
  std::string error;

  std::string check;
  int rc = query(db, "PRAGMA quick_check", error, [&](sqlite3_stmt* stmt) {
    check = columnText(stmt, 0);
    if (check.starts_with("*** ")) {
      // A heading; the first finding follows it, on its next line or in the next row.
      const size_t end = check.find('\n');
      check.erase(0, end == std::string::npos ? check.size() : end + 1);
    }
    check.erase(std::min(check.find('\n'), check.size()));  // the first finding only
    return check.empty();
  });
  if (rc != SQLITE_OK) return Attempt::failed(rc, error);
  if (check != "ok") return {Attempt::Bad, "fails the integrity check: " + check};

  const std::string foreign = "not a Heartwood preference store: ";
  bool others = false;
  bool empty = true;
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
  if ((rc = readInt(db, "PRAGMA application_id", applicationId, error)) != SQLITE_OK ||
      (rc = readInt(db, "PRAGMA user_version", version, error)) != SQLITE_OK) {
    return Attempt::failed(rc, error);
  }
  if (empty) {
    if (applicationId != 0 && applicationId != kApplicationId) {
      return {Attempt::Bad, foreign + "another program's application id"};
    }
    loaded.empty = true;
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

  rc = query(db, "SELECT key, value FROM prefs", error, [&](sqlite3_stmt* stmt) {
    std::string key = columnText(stmt, 0);
    StoredValue read = readValue(stmt, 1);
    if (!read.odd.empty()) loaded.odd.emplace_back(key, std::move(read.odd));
    loaded.values.insert_or_assign(std::move(key), read.value);
    return true;
  });
  if (rc != SQLITE_OK) return Attempt::failed(rc, error);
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

// A bad file: what can still be read is taken out, the file is moved aside and a fresh store
// started with those values.
void FilePreferenceStore::recover(const std::string& reason) {
  const std::string store = "preference store " + path_;
  Values kept = salvage();
  const std::string inMemory = kept.empty() ? "; none of its values could be read"
                                            : "; the values of " + keyList(kept) +
                                                  " could still be read and are kept in memory";
  std::string movedTo;
  std::string moveError;
  if (!moveAside(movedTo, moveError)) {
    values_ = std::move(kept);
    warn_(store + " is unusable (" + reason + ") and cannot be moved aside (" + moveError + ")" +
          inMemory + kNoSave);
    return;
  }
  Loaded fresh;
  const Attempt attempt = open(fresh);
  values_ = std::move(kept);
  if (attempt.kind != Attempt::Ok) {
    warn_(store + " was unusable (" + reason + ") and was moved to " + movedTo +
          ", but a fresh one cannot be created (" + attempt.reason + ")" + inMemory + kNoSave);
    return;
  }
  warn_(store + " was unusable (" + reason + "): moved it to " + movedTo +
        " and started a fresh one" +
        (values_.empty() ? "; none of its values could be read"
                         : " with the values that could still be read: " + keyList(values_)));
  for (const auto& entry : values_) unsaved_.insert(entry.first);
  if (!unsaved_.empty()) save();
}

// Every row of prefs that can still be read from a bad file, up to the first read error; none
// from a file that does not carry our application id.
FilePreferenceStore::Values FilePreferenceStore::salvage() {
  Values values;
  for (const bool immutable : {false, true}) {
    const Attempt connected =
        immutable ? connect(immutableUri(path_), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI)
                  : connect(path_, SQLITE_OPEN_READONLY);
    if (connected.kind != Attempt::Ok) continue;
    // Lets a file shorter than its header says be read as far as it goes.
    sqlite3_db_config(db_.get(), SQLITE_DBCONFIG_WRITABLE_SCHEMA, 1, nullptr);
    std::string error;
    int64_t applicationId = 0;
    const int rc = readInt(db_.get(), "PRAGMA application_id", applicationId, error);
    // Not the file's fault (no shared memory here, say): try again without locks.
    if (rc != SQLITE_OK && Attempt::failed(rc, error).kind != Attempt::Bad) continue;
    if (rc == SQLITE_OK && applicationId == kApplicationId) {
      query(db_.get(), "SELECT key, value FROM prefs", error, [&](sqlite3_stmt* stmt) {
        const int type = sqlite3_column_type(stmt, 1);
        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
          values.insert_or_assign(columnText(stmt, 0), readValue(stmt, 1).value);
        }
        return true;
      });
    }
    break;
  }
  closeDb();
  return values;
}

// A sound file with odd values: copied aside as it is, then the values as read written back,
// so the next start reads a clean file. With no copy nothing is written.
void FilePreferenceStore::keepOddValues(const Loaded& loaded) {
  std::string copy;
  std::string error;
  if (keepCopy(copy, error)) {
    warnOddValues(loaded, "; the file as it was is copied to " + copy);
    for (const auto& [key, odd] : loaded.odd) unsaved_.insert(key);
    save();
  } else {
    closeDb();
    warnOddValues(loaded, "; the file cannot be copied aside (" + error +
                              "), so it is left as it is and progress will not be saved this run");
  }
}

void FilePreferenceStore::warnOddValues(const Loaded& loaded, const std::string& after) {
  for (const auto& [key, odd] : loaded.odd) {
    warn_("preference store " + path_ + ": " + inQuotes(key) + " " + odd + after);
  }
}

// The first "<file>.bad-<YYYYMMDD-HHMMSS>[-N]" that is free, companions included.
std::string FilePreferenceStore::freeAsideName() const {
  static const char* const kCompanions[] = {"-wal", "-shm", "-journal"};
  const std::string base = path_ + ".bad-" + timestamp();
  const auto taken = [](const std::string& name) {
    if (present(name)) return true;
    for (const char* suffix : kCompanions) {
      if (present(name + suffix)) return true;
    }
    return false;
  };
  std::string name = base;
  for (int n = 1; taken(name); ++n) name = base + "-" + std::to_string(n);
  return name;
}

// Copies the open store, as it is, to a free "<file>.bad-..." name.
bool FilePreferenceStore::keepCopy(std::string& copy, std::string& error) {
  copy = freeAsideName();
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db_.get(), "VACUUM INTO ?1", -1, &raw, nullptr);
  LocalStmt stmt(raw);
  if (rc == SQLITE_OK) {
    sqlite3_bind_text64(raw, 1, copy.data(), copy.size(), SQLITE_STATIC, SQLITE_UTF8);
    rc = sqlite3_step(raw);
  }
  if (rc == SQLITE_OK || rc == SQLITE_DONE) return true;
  error = dbError(db_.get());
  std::remove(copy.c_str());  // a partial copy of ours, not the file
  return false;
}

// Renames the file, and whichever of its companions exist, to the first free
// "<file>.bad-<YYYYMMDD-HHMMSS>[-N]" (companions keep their suffix after that name, so the
// moved set still opens as one database).
bool FilePreferenceStore::moveAside(std::string& movedTo, std::string& error) const {
  movedTo = freeAsideName();
  if (std::rename(path_.c_str(), movedTo.c_str()) != 0) {
    error = std::generic_category().message(errno);
    return false;
  }
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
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
  if (!db_) return;
  unsaved_.insert(it->first);
  save();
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

// Commits every value not yet written: one alone, or several in one transaction.
void FilePreferenceStore::save() {
  bool ok;
  if (unsaved_.size() == 1) {
    const std::string& key = *unsaved_.begin();
    ok = writeKey(key, values_.find(key)->second);
  } else {
    ok = step(begin_.get());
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
  if (!failing_) {
    failing_ = true;
    warn_("cannot save to preference store " + path_ + ": " + lastError_ +
          "; values are kept for this run and saved with the next write that succeeds");
  }
}

}  // namespace hw
