// The file-backed preference store: one SQLite file, each value committed as it is set.
//
// The file holds one table, prefs(key TEXT PRIMARY KEY, value INTEGER), in WAL journal mode
// with synchronous=FULL, so a setInt that has returned survives the process being killed at
// any later moment (and a power cut). Every value also lives in a write-through map, so reads
// never touch the disk.
//
// Nothing here throws and nothing stops the game:
//   - a file that cannot be opened, is not a database, fails `PRAGMA quick_check` or has
//     another schema is moved aside with rename() to "<file>.bad-<YYYYMMDD-HHMMSS>[-N]" (its
//     -wal and -shm companions go along, as "<that name>-wal" and "-shm"), never deleted,
//     and a fresh store is started at the original path;
//   - if no store can be had there (say, the directory is not writable), or the file is
//     read-only or locked, the store keeps values in memory only for the run;
//   - a write that fails keeps the value in memory, and it is written again with the next
//     write that succeeds.
// Each of these says so once, in one line naming the file, through the warning callback.
//
// Not thread-safe: use a store from one thread at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "engine/prefs.h"

struct sqlite3;
struct sqlite3_stmt;

namespace hw {

// The store's file name inside the data directory.
inline constexpr std::string_view kPrefsFileName = "heartwood.db";

// $XDG_DATA_HOME/heartwood if XDG_DATA_HOME is set and absolute, else
// $HOME/.local/share/heartwood if HOME is set and not empty, else ".".
std::string defaultDataDir();
// defaultDataDir() joined with kPrefsFileName.
std::string defaultPrefsPath();

class FilePreferenceStore : public PreferenceStore {
 public:
  using WarnFn = std::function<void(const std::string&)>;

  // Opens or creates the store at `path`, creating its directory if needed. `warn` hears of
  // every problem, one line each; empty means print to stderr prefixed "heartwood: ".
  explicit FilePreferenceStore(std::string path, WarnFn warn = {});
  ~FilePreferenceStore() override;
  FilePreferenceStore(const FilePreferenceStore&) = delete;
  FilePreferenceStore& operator=(const FilePreferenceStore&) = delete;

  int32_t getInt(std::string_view key) const override;
  void setInt(std::string_view key, int32_t value) override;

  const std::string& path() const { return path_; }
  // False when values are kept in memory only (no usable file could be had).
  bool persistent() const { return db_ != nullptr; }

 private:
  struct DbCloser {
    void operator()(sqlite3* db) const;
  };
  struct StmtFinalizer {
    void operator()(sqlite3_stmt* stmt) const;
  };
  using Db = std::unique_ptr<sqlite3, DbCloser>;
  using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;
  struct Attempt;

  Attempt open();
  Attempt validate(std::map<std::string, int32_t, std::less<>>& values, bool& empty);
  Attempt prepare(bool empty);
  bool moveAside(std::string& movedTo, std::string& error) const;
  void closeDb();
  bool step(sqlite3_stmt* stmt);
  bool writeKey(const std::string& key, int32_t value);
  void persist(const std::string& key);

  std::string path_;
  WarnFn warn_;
  std::map<std::string, int32_t, std::less<>> values_;  // every value, saved or not
  std::set<std::string, std::less<>> unsaved_;          // keys whose last write failed
  bool failing_ = false;                                // a write failed and has not recovered
  std::string lastError_;                               // of the last failed statement
  Db db_;
  // Declared after the connection, so they are finalized before it closes.
  Stmt upsert_, begin_, commit_, rollback_;
};

}  // namespace hw
