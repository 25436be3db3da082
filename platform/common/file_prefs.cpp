#include "platform/common/file_prefs.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/common/pending_writes.h"
#include "platform/common/store_recovery.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace hw {

namespace fs = std::filesystem;

namespace {

// A save waits this long at most for a lock another program holds; then its value is kept.
constexpr int kSaveWaitMs = 3;
// As the store closes, what is still pending may wait a little longer.
constexpr int kCloseWaitMs = 500;
// How often pending values are tried again.
constexpr auto kRetryEvery = std::chrono::milliseconds(500);
// The log is checkpointed once it holds this many pages (a save writes one or two), and kept
// no larger than this many bytes when it is reset.
constexpr int kCheckpointPages = 8;
constexpr int kLogBytes = 48 * 1024;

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

}  // namespace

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
    if (sqlite::isDamage(rc)) return {Bad, std::move(reason)};
    if (sqlite::isBusy(rc)) return {Busy, std::move(reason)};
    return {Unavailable, std::move(reason)};
  }
};

// What a healthy file holds: every value as the game reads it, and the keys whose stored value
// is not a 32-bit whole number, with how each was read.
struct FilePreferenceStore::Loaded {
  StoredValues values;
  std::vector<std::pair<std::string, StoredValue>> odd;
  bool empty = false;  // no table yet: a new file
};

FilePreferenceStore::FilePreferenceStore(std::string path, WarnFn warn, StoreHolds holds)
    : path_(std::move(path)), warn_(std::move(warn)), words_(path_, holds), pending_(*this) {
  if (!warn_) {
    warn_ = [](const StoreWarning& warning) {
      std::fprintf(stderr, "heartwood: %s\n", warning.detail.c_str());
    };
  }

  const fs::path dir = fs::path(path_).parent_path();
  std::error_code ec;
  if (!dir.empty() && !fs::is_directory(dir, ec)) {
    fs::create_directories(dir, ec);
    if (ec) {
      warn_(words_.noDirectory(dir.string(), ec.message()));
      return;
    }
  }

  const FinishedRepair finished = finishRepair(path_);
  const bool existed = present(path_);
  Loaded loaded;
  Attempt attempt;
  // Nothing that is not a file of its own is opened: a FIFO would block, a link lead elsewhere.
  if (std::string odd = notPlainFile(path_); !odd.empty()) {
    attempt = {Attempt::Bad, std::move(odd)};
  } else {
    freeStaleCompanions(path_);
    attempt = open(loaded);
  }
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
      pending_.load(std::move(loaded.values));
      if (finished.finished) tellFinished(finished);
      if (!loaded.odd.empty()) keepOddValues(loaded);
      return;
    case Attempt::ReadOnly:
      pending_.load(std::move(loaded.values));
      warn_(words_.readOnly(attempt.reason));
      warnOddValues(loaded, StoreWords::OddFate::Unwritten, "");
      return;
    case Attempt::Busy:
      warn_(words_.locked(attempt.reason));
      return;
    case Attempt::Unavailable:
    case Attempt::Bad:
      break;
  }
  if (attempt.kind == Attempt::Unavailable) {
    warn_(words_.unopened(existed, attempt.reason));
    return;
  }
  // With no file, what is wrong lies beside it (a FIFO for its log, say): that goes aside
  // too, or no save would ever be made.
  recover(attempt.reason, existed);
}

FilePreferenceStore::~FilePreferenceStore() {
  if (db_ && pending_.anyWaiting()) {
    sqlite::waitForLocks(db_.get(), kCloseWaitMs);
    pending_.flush();
  }
  closeDb();
}

void FilePreferenceStore::closeDb() {
  upsert_.reset();
  begin_.reset();
  commit_.reset();
  rollback_.reset();
  db_.reset();
}

// Opens `name` with `flags`, or as it lies (immutable) with none; nothing is read yet.
FilePreferenceStore::Attempt FilePreferenceStore::connect(const std::string& name, int flags) {
  closeDb();
  std::string error;
  const int rc =
      flags == 0 ? sqlite::openImmutable(name, db_, error) : sqlite::open(name, flags, db_, error);
  return rc == SQLITE_OK ? Attempt{} : Attempt::failed(rc, std::move(error));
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
  sqlite::allowWrites(db_.get());
  return attempt;
}

// Reads the file as it lies on disk, taking no locks and making no companions (which a
// read-only directory or a full disk refuses); the connection is closed again.
FilePreferenceStore::Attempt FilePreferenceStore::openReadOnly(Loaded& loaded) {
  Attempt attempt = connect(path_, 0);
  if (attempt.kind == Attempt::Ok) attempt = validate(loaded);
  closeDb();
  return attempt;
}

// Reads only: a file that turns out not to be ours is left as it was.
FilePreferenceStore::Attempt FilePreferenceStore::validate(Loaded& loaded) {
  using sqlite::columnText;
  sqlite3* db = db_.get();
  std::string error;

  // The full check, not the quick one: it also compares the key's index with the table, so a
  // key damaged in one of them (every later save would land in another row) is damage too.
  std::string check;
  int rc = sqlite::query(db, "PRAGMA integrity_check", error, [&](sqlite3_stmt* stmt) {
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
  // The schema exactly as we make it, row for row: our table, its key's index, nothing else.
  struct SchemaRow {
    const char* type;
    const char* name;
    const char* sql;  // nullptr: none
  };
  static constexpr SchemaRow kSchema[] = {
      {"table", kPrefsTable, kCreatePrefs},
      {"index", "sqlite_autoindex_prefs_1", nullptr},
  };
  size_t rows = 0;
  bool ours = true;
  rc = sqlite::query(db, "SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type DESC",
                     error, [&](sqlite3_stmt* stmt) {
                       const SchemaRow* want = rows < std::size(kSchema) ? &kSchema[rows] : nullptr;
                       ++rows;
                       ours = ours && want && columnText(stmt, 0) == want->type &&
                              columnText(stmt, 1) == want->name &&
                              columnText(stmt, 2) == kPrefsTable &&
                              (want->sql ? columnText(stmt, 3) == want->sql
                                         : sqlite3_column_type(stmt, 3) == SQLITE_NULL);
                       return ours;
                     });
  if (rc != SQLITE_OK) return Attempt::failed(rc, error);
  const bool empty = rows == 0;
  if (!ours || (!empty && rows != std::size(kSchema))) {
    return {Attempt::Bad, foreign +
                              "its schema is not the game's own (other tables, columns, "
                              "constraints, triggers, views or indexes)"};
  }

  int64_t applicationId = 0;
  int64_t version = 0;
  if ((rc = sqlite::readInt(db, "PRAGMA application_id", applicationId, error)) != SQLITE_OK ||
      (rc = sqlite::readInt(db, "PRAGMA user_version", version, error)) != SQLITE_OK) {
    return Attempt::failed(rc, error);
  }
  if (empty) {
    if (applicationId != 0 && applicationId != kPrefsApplicationId) {
      return {Attempt::Bad, foreign + "another program's application id"};
    }
    loaded.empty = true;
    return {};
  }
  if (applicationId != kPrefsApplicationId || version != kPrefsSchemaVersion) {
    return {Attempt::Bad, foreign + "wrong application id or schema version"};
  }

  bool uniqueText = true;
  rc = sqlite::query(db, kSelectPrefs, error, [&](sqlite3_stmt* stmt) {
    std::string key = columnText(stmt, 0);
    StoredValue read = readStoredValue(stmt, 1);
    uniqueText = sqlite3_column_type(stmt, 0) == SQLITE_TEXT &&
                 loaded.values.emplace(key, read.value).second;
    if (read.odd()) loaded.odd.emplace_back(std::move(key), std::move(read));
    return uniqueText;
  });
  if (rc != SQLITE_OK) return Attempt::failed(rc, error);
  if (!uniqueText) return {Attempt::Bad, foreign + "a key that is not unique text"};
  return {};
}

// Sets the file up for writing: WAL, full sync, the table if it is new, the statements.
FilePreferenceStore::Attempt FilePreferenceStore::prepare(bool empty) {
  sqlite3* db = db_.get();
  std::string error;
  std::string mode;
  int rc = sqlite::query(db, "PRAGMA journal_mode=WAL", error, [&](sqlite3_stmt* stmt) {
    mode = sqlite::columnText(stmt, 0);
    return false;
  });
  if (rc != SQLITE_OK) return Attempt::failed(rc, error);
  if (mode != "wal") return {Attempt::Bad, "cannot use WAL journal mode, got \"" + mode + "\""};
  const std::string settings =
      "PRAGMA synchronous=FULL; PRAGMA wal_autocheckpoint=" + std::to_string(kCheckpointPages) +
      "; PRAGMA journal_size_limit=" + std::to_string(kLogBytes) + ";";
  if ((rc = sqlite3_exec(db, settings.c_str(), nullptr, nullptr, nullptr)) != SQLITE_OK) {
    return Attempt::failed(rc, sqlite::errorText(db));
  }
  if (empty) {
    const std::string init = "BEGIN IMMEDIATE;" + std::string(kCreatePrefs) +
                             ";"
                             "PRAGMA application_id=" +
                             std::to_string(kPrefsApplicationId) +
                             ";"
                             "PRAGMA user_version=" +
                             std::to_string(kPrefsSchemaVersion) +
                             ";"
                             "COMMIT;";
    char* message = nullptr;
    rc = sqlite3_exec(db, init.c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
      error = message ? message : sqlite::errorText(db);
      sqlite3_free(message);
      if (sqlite3_get_autocommit(db) == 0) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      return Attempt::failed(rc, error);
    }
  }

  const std::pair<sqlite::Stmt*, const char*> statements[] = {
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
    if (rc != SQLITE_OK) return Attempt::failed(rc, sqlite::errorText(db));
  }
  // From here on a save never waits long for someone else's lock: its value is kept instead.
  sqlite::waitForLocks(db, kSaveWaitMs);
  return {};
}

// A bad file: what can still be read is taken out, the file is moved aside and a fresh store
// started with those values.
void FilePreferenceStore::recover(const std::string& reason, bool existed) {
  closeDb();
  pending_.load(existed ? salvage(path_) : StoredValues());
  const StoredValues& salvaged = pending_.values();
  std::string movedTo;
  std::string error;
  if (!replaceWith(path_, salvaged, movedTo, error)) {
    warn_(existed ? words_.notMoved(reason, error, salvaged)
                  : words_.unopened(false, reason + "; cannot set it aside: " + error));
    return;
  }
  Loaded fresh;
  const Attempt attempt = open(fresh);
  if (attempt.kind != Attempt::Ok) {
    warn_(existed ? words_.noFreshFile(reason, movedTo, attempt.reason, salvaged)
                  : words_.unopened(false, attempt.reason));
    return;
  }
  warn_(existed ? words_.freshFile(reason, movedTo, salvaged)
                : words_.companionsAside(reason, movedTo));
}

// A repair the last run began and could not end, ended now: said as the repair it was.
void FilePreferenceStore::tellFinished(const FinishedRepair& done) {
  warn_(
      words_.freshFile("its repair was cut short and is now finished", done.movedTo, done.values));
}

// A healthy file with odd values: copied aside as it is, then the values as read written back,
// so the next start reads a clean file. With no copy nothing is written.
void FilePreferenceStore::keepOddValues(const Loaded& loaded) {
  std::string copy;
  std::string error;
  if (keepCopy(db_.get(), path_, copy, error)) {
    warnOddValues(loaded, StoreWords::OddFate::Copied, copy);
    for (const auto& [key, odd] : loaded.odd) pending_.rewrite(key);
    pending_.flush();
  } else {
    closeDb();
    warnOddValues(loaded, StoreWords::OddFate::NotCopied, error);
  }
}

void FilePreferenceStore::warnOddValues(const Loaded& loaded, StoreWords::OddFate fate,
                                        const std::string& where) {
  bool first = true;
  for (const auto& [key, read] : loaded.odd) {
    warn_(words_.oddValue(key, read, fate, where, first));
    first = false;
  }
}

int32_t FilePreferenceStore::getInt(std::string_view key) const {
  const int32_t* value = pending_.find(key);
  return value ? *value : 0;
}

void FilePreferenceStore::setInt(std::string_view key, int32_t value) {
  setInts({{key, value}});
}

void FilePreferenceStore::setInts(const Values& values) {
  if (!db_) {
    pending_.keep(values);
    return;
  }
  // The caller hears of these values now, saved or pending, so not again later.
  for (const auto& [key, value] : values)
    if (auto told = told_.find(key); told != told_.end()) told_.erase(told);
  pending_.set(values);
  for (const auto& [key, value] : values)
    if (pending_.waiting(key)) told_.emplace(key);
}

bool FilePreferenceStore::pending(std::string_view key) const {
  return !db_ || pending_.waiting(key);
}

void FilePreferenceStore::retry(const Written& written) {
  if (db_ && pending_.anyWaiting() && std::chrono::steady_clock::now() - lastTry_ >= kRetryEvery) {
    pending_.flush();
  }
  std::vector<std::pair<std::string, int32_t>> late;
  late.swap(late_);
  for (const auto& [key, value] : late) written(key, value);
}

bool FilePreferenceStore::step(sqlite3_stmt* stmt) {
  const int rc = sqlite3_step(stmt);
  const bool ok = rc == SQLITE_DONE || rc == SQLITE_ROW;
  if (!ok) {
    lastError_ = sqlite::errorText(db_.get());
    lastCode_ = rc;
  }
  sqlite3_reset(stmt);
  return ok;
}

bool FilePreferenceStore::writeKey(std::string_view key, int32_t value) {
  sqlite3_stmt* stmt = upsert_.get();
  sqlite3_bind_text64(stmt, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
  sqlite3_bind_int(stmt, 2, value);
  const bool ok = step(stmt);
  sqlite3_clear_bindings(stmt);
  if (storeStepWatch) storeStepWatch("value");
  return ok;
}

// Commits `entries`: one alone, or several in one transaction.
bool FilePreferenceStore::writeAll(const std::vector<PendingWrites::Entry>& entries) {
  if (entries.size() == 1) return writeKey(entries[0].key, entries[0].value);
  bool ok = step(begin_.get());
  for (auto it = entries.begin(); ok && it != entries.end(); ++it)
    ok = writeKey(it->key, it->value);
  ok = ok && step(commit_.get());
  if (!ok && sqlite3_get_autocommit(db_.get()) == 0) {
    const std::string error = lastError_;
    const int code = lastCode_;
    step(rollback_.get());
    lastError_ = error;
    lastCode_ = code;
  }
  return ok;
}

// A value told pending as it was set, now written, is handed on with the next retry().
void FilePreferenceStore::wrote(const PendingWrites::Entry& entry, bool beingSet) {
  const auto told = told_.find(entry.key);
  if (told == told_.end()) return;
  if (!beingSet) late_.emplace_back(*told, entry.value);
  told_.erase(told);
}

// Said once a run: the values wait, and are written as soon as they can be.
void FilePreferenceStore::saving(bool saving) {
  if (saving || failing_) return;
  failing_ = true;
  warn_(words_.cannotSave(lastError_));
}

// Writes what waits, all of it or none.
void FilePreferenceStore::write(std::vector<PendingWrites::Entry>& entries) {
  lastTry_ = std::chrono::steady_clock::now();
  if (!db_ || entries.empty()) return;
  if (const std::string refused = guard_ ? guard_() : std::string(); !refused.empty()) {
    lastError_ = refused;
    lastCode_ = SQLITE_OK;
    return;
  }
  bool ok = writeAll(entries);
  if (!ok && !sqlite::isBusy(lastCode_)) {
    // A full disk, most often: the log gives its room back once its pages are in the file.
    sqlite3_wal_checkpoint_v2(db_.get(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    ok = writeAll(entries);
  }
  if (!ok) return;
  for (PendingWrites::Entry& entry : entries) entry.written = true;
}

}  // namespace hw
