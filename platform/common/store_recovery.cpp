#include "platform/common/store_recovery.h"

#include <sqlite3.h>
#include <stdlib.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <map>
#include <system_error>
#include <vector>

#include "platform/common/sqlite_db.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace hw {

namespace fs = std::filesystem;

void (*storeStepWatch)(const char* step) = nullptr;

namespace {

// A complete new store waits under "<aside name>.new" until it is put in place.
constexpr std::string_view kNewSuffix = ".new";

// A salvage reads a few rows: a file whose query runs on and on (a crafted generated column,
// say) is stopped after about this many steps of SQLite's machine, in units of a thousand.
constexpr int kSalvageSteps = 100000;

void watch(const char* step) {
  if (storeStepWatch) storeStepWatch(step);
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

std::string dirOf(const std::string& path) {
  return fs::path(path).parent_path().string();
}

// "" for a regular file or nothing at all, else what lies there, in words.
std::string oddKind(const std::string& path) {
  std::error_code ec;
  switch (fs::symlink_status(path, ec).type()) {
    case fs::file_type::not_found:
    case fs::file_type::none:
    case fs::file_type::regular:
      return "";
    case fs::file_type::symlink:
      return "a symbolic link";
    case fs::file_type::directory:
      return "a directory";
    case fs::file_type::fifo:
      return "a FIFO";
    case fs::file_type::socket:
      return "a socket";
    case fs::file_type::block:
    case fs::file_type::character:
      return "a device";
    default:
      return "not a regular file";
  }
}

void removeSet(const std::string& path) {
  std::remove(path.c_str());
  for (const std::string_view suffix : sqlite::kCompanionSuffixes) {
    std::remove((path + std::string(suffix)).c_str());
  }
}

// Reads the rows of our table from the file at `path`, whose companions are all plain files.
StoredValues salvageFrom(const std::string& path) {
  StoredValues values;
  for (const bool immutable : {false, true}) {
    sqlite::Db db;
    std::string error;
    const int opened = immutable ? sqlite::openImmutable(path, db, error)
                                 : sqlite::open(path, SQLITE_OPEN_READONLY, db, error);
    if (opened != SQLITE_OK) continue;
    // Lets a file shorter than its header says be read as far as it goes.
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_WRITABLE_SCHEMA, 1, nullptr);
    int steps = 0;
    sqlite3_progress_handler(
        db.get(), 1000, [](void* n) { return ++*static_cast<int*>(n) > kSalvageSteps ? 1 : 0; },
        &steps);
    int64_t applicationId = 0;
    const int rc = sqlite::readInt(db.get(), "PRAGMA application_id", applicationId, error);
    // Not the file's fault (no shared memory here, say): try again without locks.
    if (rc != SQLITE_OK && !sqlite::isDamage(rc)) continue;
    int64_t tables = 0;
    if (rc == SQLITE_OK && applicationId == kPrefsApplicationId &&
        sqlite::readInt(db.get(),
                        "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND "
                        "name = 'prefs' AND sql NOT LIKE 'CREATE VIRTUAL%'",
                        tables, error) == SQLITE_OK &&
        tables == 1) {
      std::map<int64_t, int32_t> byRow;  // the values read, by the row that holds them
      sqlite::query(db.get(), "SELECT key, value, rowid FROM prefs", error,
                    [&](sqlite3_stmt* stmt) {
                      const StoredValue read = readStoredValue(stmt, 1);
                      if (read.number() && sqlite3_column_type(stmt, 0) == SQLITE_TEXT) {
                        values.insert_or_assign(sqlite::columnText(stmt, 0), read.value);
                        byRow.emplace(sqlite3_column_int64(stmt, 2), read.value);
                      }
                      return true;
                    });
      // A key damaged in its row may still be whole in the key's index: the row's value goes
      // under that key too, unless the table itself holds the key (then the row is the truth).
      sqlite::query(db.get(),
                    "SELECT key, rowid FROM prefs INDEXED BY sqlite_autoindex_prefs_1 "
                    "WHERE key IS NOT NULL",
                    error, [&](sqlite3_stmt* stmt) {
                      const auto row = byRow.find(sqlite3_column_int64(stmt, 1));
                      if (row != byRow.end() && sqlite3_column_type(stmt, 0) == SQLITE_TEXT) {
                        values.emplace(sqlite::columnText(stmt, 0), row->second);
                      }
                      return true;
                    });
    }
    break;
  }
  return values;
}

// A new store at `path` in one transaction that holds every value: either it is complete, or
// it is no store of ours (its header is written with the values).
bool writeStore(const std::string& path, const StoredValues& values, std::string& error) {
  sqlite::Db db;
  int rc = sqlite::open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, db, error);
  if (rc != SQLITE_OK) return false;
  const std::string head =
      "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; BEGIN IMMEDIATE; " +
      std::string(kCreatePrefs) + "; PRAGMA application_id=" + std::to_string(kPrefsApplicationId) +
      "; PRAGMA user_version=" + std::to_string(kPrefsSchemaVersion) + ";";
  char* message = nullptr;
  rc = sqlite3_exec(db.get(), head.c_str(), nullptr, nullptr, &message);
  sqlite3_free(message);
  sqlite3_stmt* raw = nullptr;
  if (rc == SQLITE_OK) {
    rc = sqlite3_prepare_v2(db.get(), "INSERT INTO prefs(key, value) VALUES(?1, ?2)", -1, &raw,
                            nullptr);
  }
  const sqlite::Stmt insert(raw);
  for (auto it = values.begin(); rc == SQLITE_OK && it != values.end(); ++it) {
    sqlite3_bind_text64(raw, 1, it->first.data(), it->first.size(), SQLITE_STATIC, SQLITE_UTF8);
    sqlite3_bind_int(raw, 2, it->second);
    rc = sqlite3_step(raw);
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
    sqlite3_reset(raw);
  }
  if (rc == SQLITE_OK) rc = sqlite3_exec(db.get(), "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    error = sqlite::errorText(db.get());
    return false;
  }
  return true;
}

// Moves the bad set at `path` to `aside`, each member not yet there; false when a member is
// still at `path` afterwards.
bool moveSet(const std::string& path, const std::string& aside, std::string& error) {
  std::vector<std::string_view> members{
      std::string_view()};  // the file itself, then its companions
  members.insert(members.end(), std::begin(sqlite::kCompanionSuffixes),
                 std::end(sqlite::kCompanionSuffixes));
  for (const std::string_view suffix : members) {
    const std::string from = path + std::string(suffix);
    const std::string to = aside + std::string(suffix);
    if (!present(from)) continue;
    if (present(to) || std::rename(from.c_str(), to.c_str()) != 0) {
      error = (suffix.empty() ? "" : "moved the file to " + aside + ", but not " + from + ": ") +
              (present(to) ? std::string("its place is taken")
                           : std::generic_category().message(errno));
      return false;
    }
    watch("moved");
  }
  return true;
}

}  // namespace

bool present(const std::string& path) {
  std::error_code ec;
  return fs::symlink_status(path, ec).type() != fs::file_type::not_found;
}

std::string notPlainFile(const std::string& path) {
  if (const std::string kind = oddKind(path); !kind.empty()) return "it is " + kind;
  for (const std::string_view suffix : sqlite::kCompanionSuffixes) {
    const std::string companion = path + std::string(suffix);
    if (const std::string kind = oddKind(companion); !kind.empty()) {
      return "its companion " + companion + " is " + kind;
    }
  }
  return "";
}

void freeStaleCompanions(const std::string& path) {
#ifndef _WIN32
  if (::access(path.c_str(), W_OK) != 0) return;
  for (const std::string_view suffix :
       {sqlite::kCompanionSuffixes[0], sqlite::kCompanionSuffixes[1]}) {
    const std::string companion = path + std::string(suffix);
    struct stat st {};
    if (::lstat(companion.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (::access(companion.c_str(), W_OK) == 0) continue;
    if (st.st_uid == ::geteuid()) ::chmod(companion.c_str(), (st.st_mode & 07777) | S_IWUSR);
    // The shared memory holds nothing of its own: SQLite builds it again from the file and log.
    if (::access(companion.c_str(), W_OK) != 0 && suffix == "-shm") ::unlink(companion.c_str());
  }
#else
  (void)path;
#endif
}

StoredValues salvage(const std::string& path) {
  std::error_code ec;
  if (fs::symlink_status(path, ec).type() != fs::file_type::regular) return {};
  if (notPlainFile(path).empty()) return salvageFrom(path);
  // A companion SQLite would open is no plain file (opening a FIFO would block): read a copy
  // of the file, with its log when that is a plain file, somewhere else.
  std::string dir = (fs::temp_directory_path(ec) / "heartwood-salvage-XXXXXX").string();
  if (ec || ::mkdtemp(dir.data()) == nullptr) return {};
  const std::string copy = (fs::path(dir) / "copy.db").string();
  StoredValues values;
  if (fs::copy_file(path, copy, ec)) {
    const std::string wal = path + std::string(sqlite::kCompanionSuffixes[0]);
    if (fs::symlink_status(wal, ec).type() == fs::file_type::regular) {
      fs::copy_file(wal, copy + std::string(sqlite::kCompanionSuffixes[0]), ec);
    }
    values = salvageFrom(copy);
  }
  fs::remove_all(dir, ec);
  return values;
}

std::string freeAsideName(const std::string& path) {
  const std::string base = path + ".bad-" + timestamp();
  const auto taken = [](const std::string& name) {
    if (present(name) || present(name + std::string(kNewSuffix))) return true;
    for (const std::string_view suffix : sqlite::kCompanionSuffixes) {
      if (present(name + std::string(suffix))) return true;
    }
    return false;
  };
  std::string name = base;
  for (int n = 1; taken(name); ++n) name = base + "-" + std::to_string(n);
  return name;
}

bool keepCopy(sqlite3* db, const std::string& path, std::string& copy, std::string& error) {
  copy = freeAsideName(path);
  const std::string uri = sqlite::fileUri(copy);
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db, "VACUUM INTO ?1", -1, &raw, nullptr);
  const sqlite::Stmt stmt(raw);
  if (rc == SQLITE_OK) {
    sqlite3_bind_text64(raw, 1, uri.data(), uri.size(), SQLITE_STATIC, SQLITE_UTF8);
    rc = sqlite3_step(raw);
  }
  if (rc == SQLITE_OK || rc == SQLITE_DONE) return true;
  error = sqlite::errorText(db);
  std::remove(copy.c_str());  // a partial copy of ours, not the file
  return false;
}

bool replaceWith(const std::string& path, const StoredValues& values, std::string& movedTo,
                 std::string& error) {
  watch("salvaged");
  movedTo = freeAsideName(path);
  const std::string fresh = movedTo + std::string(kNewSuffix);
  if (!writeStore(fresh, values, error)) {
    removeSet(fresh);
    return false;
  }
  sqlite::syncDir(dirOf(path));
  watch("written");
  if (!moveSet(path, movedTo, error)) {
    // With the bad file still in its place the new store is of no use; once part of the set
    // has moved, it stays for the next start to finish the repair.
    if (present(path)) removeSet(fresh);
    return false;
  }
  if (std::rename(fresh.c_str(), path.c_str()) != 0) {
    error = "cannot put the repaired store in place: " + std::generic_category().message(errno);
    return false;
  }
  sqlite::syncDir(dirOf(path));
  watch("placed");
  return true;
}

namespace {

// The new stores of repairs cut short, each "<aside name>.new" beside the file at `path`.
std::vector<std::string> waitingRepairs(const std::string& path) {
  const fs::path file(path);
  const fs::path dir = file.parent_path().empty() ? fs::path(".") : file.parent_path();
  const std::string prefix = file.filename().string() + ".bad-";
  std::error_code ec;
  std::vector<std::string> waiting;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(prefix) && name.ends_with(kNewSuffix) &&
        fs::symlink_status(entry.path(), ec).type() == fs::file_type::regular) {
      waiting.push_back((file.parent_path() / name).string());
    }
  }
  return waiting;
}

// Whether the new store `fresh` is complete, with what it holds. Opening it for writing rolls
// back a transaction cut short.
bool readWaiting(const std::string& fresh, StoredValues& values) {
  sqlite::Db db;
  std::string error;
  int64_t applicationId = 0;
  return sqlite::open(fresh, SQLITE_OPEN_READWRITE, db, error) == SQLITE_OK &&
         sqlite::readInt(db.get(), "PRAGMA application_id", applicationId, error) == SQLITE_OK &&
         applicationId == kPrefsApplicationId &&
         sqlite::query(db.get(), kSelectPrefs, error, [&](sqlite3_stmt* stmt) {
           values.insert_or_assign(sqlite::columnText(stmt, 0), sqlite3_column_int(stmt, 1));
           return true;
         }) == SQLITE_OK;
}

}  // namespace

FinishedRepair finishRepair(const std::string& path) {
  FinishedRepair done;
  const std::string dir = dirOf(path);
  for (const std::string& fresh : waitingRepairs(path)) {
    const std::string aside = fresh.substr(0, fresh.size() - kNewSuffix.size());
    StoredValues values;
    std::string error;
    if (!readWaiting(fresh, values)) {
      removeSet(fresh);
    } else if (!done.finished && moveSet(path, aside, error) &&
               std::rename(fresh.c_str(), path.c_str()) == 0) {
      sqlite::syncDir(dir);
      done = {true, aside, std::move(values)};
    }
  }
  return done;
}

bool savedGameAt(const std::string& path) {
  if (present(path)) return true;
  for (const std::string& fresh : waitingRepairs(path)) {
    StoredValues values;
    if (readWaiting(fresh, values)) return true;
  }
  return false;
}

}  // namespace hw
