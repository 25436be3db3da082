// The file-backed preference store: one SQLite file, each value committed as it is set.
//
// The file holds one table, prefs(key TEXT PRIMARY KEY, value INTEGER), in WAL journal mode
// with synchronous=FULL, so a setInt that has returned survives the process being killed at
// any later moment (and a power cut). Every value also lives in a write-through map, so reads
// never touch the disk.
//
// Nothing here throws, nothing stops the game, and no value that can still be read is lost:
//   - a damaged file (it fails `PRAGMA quick_check`, is truncated, cannot be read to the end),
//     one that is not a database, or one with another schema is moved aside with rename() to
//     "<file>.bad-<YYYYMMDD-HHMMSS>[-N]" (its -wal and -shm companions go along, as "<that
//     name>-wal" and "-shm"), never deleted, and a fresh store is started at the original
//     path. Before the move, every row of prefs that can still be read is taken out of a file
//     carrying our application id (up to the first read error), and those values go into the
//     fresh store;
//   - a sound file with values that are not 32-bit whole numbers is kept with all its good
//     values. Such a value reads as 0 when it is NULL, text or a blob (as if it were missing),
//     and is truncated toward zero and clamped to INT32_MIN..INT32_MAX when it is a number.
//     First a copy of the file as it was is made under the same "<file>.bad-..." name, then
//     the values as read are written back; if no copy can be made, nothing is written;
//   - if no store can be had there (the directory or the disk cannot be written, the disk is
//     full), or the file is read-only or locked, the store keeps values in memory only for the
//     run, starting from the saved values when the file can still be read;
//   - a write that fails keeps the value in memory, and it is written again with the next
//     write that succeeds.
// Each problem is said once, in one line naming the file and what happens next, through the
// warning callback (each odd value has a line of its own). A missing key and a negative value
// are normal and say nothing.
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
  using Values = std::map<std::string, int32_t, std::less<>>;
  struct Attempt;
  struct Loaded;

  Attempt open(Loaded& loaded);
  Attempt openReadOnly(Loaded& loaded);
  Attempt connect(const std::string& name, int flags);
  Attempt validate(Loaded& loaded);
  Attempt prepare(bool empty);
  void recover(const std::string& reason);
  void keepOddValues(const Loaded& loaded);
  void warnOddValues(const Loaded& loaded, const std::string& after);
  Values salvage();
  std::string freeAsideName() const;
  bool keepCopy(std::string& copy, std::string& error);
  bool moveAside(std::string& movedTo, std::string& error) const;
  void closeDb();
  bool step(sqlite3_stmt* stmt);
  bool writeKey(const std::string& key, int32_t value);
  void save();

  std::string path_;
  WarnFn warn_;
  Values values_;                               // every value, saved or not
  std::set<std::string, std::less<>> unsaved_;  // keys not yet written
  bool failing_ = false;                        // a write failed and has not recovered
  std::string lastError_;                       // of the last failed statement
  Db db_;
  // Declared after the connection, so they are finalized before it closes.
  Stmt upsert_, begin_, commit_, rollback_;
};

}  // namespace hw
