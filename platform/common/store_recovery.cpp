#include "platform/common/store_recovery.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "platform/common/sqlite_db.h"

namespace hw {

namespace fs = std::filesystem;

namespace {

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

bool present(const std::string& path) {
  std::error_code ec;
  return fs::symlink_status(path, ec).type() != fs::file_type::not_found;
}

StoredValues salvage(const std::string& path) {
  StoredValues values;
  for (const bool immutable : {false, true}) {
    sqlite::Db db;
    std::string error;
    const int opened = immutable ? sqlite::open(sqlite::immutableUri(path),
                                                SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, db, error)
                                 : sqlite::open(path, SQLITE_OPEN_READONLY, db, error);
    if (opened != SQLITE_OK) continue;
    // Lets a file shorter than its header says be read as far as it goes.
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_WRITABLE_SCHEMA, 1, nullptr);
    int64_t applicationId = 0;
    const int rc = sqlite::readInt(db.get(), "PRAGMA application_id", applicationId, error);
    // Not the file's fault (no shared memory here, say): try again without locks.
    if (rc != SQLITE_OK && !sqlite::isDamage(rc)) continue;
    if (rc == SQLITE_OK && applicationId == kPrefsApplicationId) {
      sqlite::query(db.get(), kSelectPrefs, error, [&](sqlite3_stmt* stmt) {
        const StoredValue read = readStoredValue(stmt, 1);
        if (read.number()) values.insert_or_assign(sqlite::columnText(stmt, 0), read.value);
        return true;
      });
    }
    break;
  }
  return values;
}

std::string freeAsideName(const std::string& path) {
  const std::string base = path + ".bad-" + timestamp();
  const auto taken = [](const std::string& name) {
    if (present(name)) return true;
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
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db, "VACUUM INTO ?1", -1, &raw, nullptr);
  const sqlite::Stmt stmt(raw);
  if (rc == SQLITE_OK) {
    sqlite3_bind_text64(raw, 1, copy.data(), copy.size(), SQLITE_STATIC, SQLITE_UTF8);
    rc = sqlite3_step(raw);
  }
  if (rc == SQLITE_OK || rc == SQLITE_DONE) return true;
  error = sqlite::errorText(db);
  std::remove(copy.c_str());  // a partial copy of ours, not the file
  return false;
}

bool moveAside(const std::string& path, std::string& movedTo, std::string& error) {
  movedTo = freeAsideName(path);
  if (std::rename(path.c_str(), movedTo.c_str()) != 0) {
    error = std::generic_category().message(errno);
    return false;
  }
  for (const std::string_view suffix : sqlite::kCompanionSuffixes) {
    const std::string from = path + std::string(suffix);
    const std::string to = movedTo + std::string(suffix);
    if (present(from) && std::rename(from.c_str(), to.c_str()) != 0) {
      // Left in place it would be read as part of the fresh store: stop here.
      error = "moved the file to " + movedTo + ", but not " + from + ": " +
              std::generic_category().message(errno);
      return false;
    }
  }
  return true;
}

}  // namespace hw
