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
//   - a healthy file with values that are not 32-bit whole numbers is kept with all its good
//     values. Such a value reads as 0 when it is NULL, text or a blob (as if it were missing),
//     and is truncated toward zero and clamped to INT32_MIN..INT32_MAX when it is a number.
//     First a copy of the file as it was is made under the same "<file>.bad-..." name, then
//     the values as read are written back; if no copy can be made, nothing is written;
//   - if no store can be had there (the directory or the disk cannot be written, the disk is
//     full), or the file is read-only or locked, the store keeps values in memory only for the
//     run, starting from the saved values when the file can still be read;
//   - a write that fails keeps the value in memory, and it is written again with the next
//     write that succeeds.
// Each problem is said once through the warning callback (each odd value has a line of its
// own), told twice: a detail line naming the file, the error and what happens next, and a
// short line for the player that speaks of what the file holds (see store_words.h). A missing
// key and a negative value are normal and say nothing.
//
// Not thread-safe: use a store from one thread at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "engine/prefs.h"
#include "platform/common/sqlite_db.h"
#include "platform/common/store_words.h"
#include "platform/common/stored_value.h"

namespace hw {

class FilePreferenceStore : public PreferenceStore {
 public:
  using WarnFn = std::function<void(const StoreWarning&)>;

  // Opens or creates the store at `path`, creating its directory if needed. `warn` hears of
  // every problem; empty means print the detail line to stderr prefixed "heartwood: ".
  // `holds` says what the file keeps for the player, for the words of the player's line.
  explicit FilePreferenceStore(std::string path, WarnFn warn = {},
                               StoreHolds holds = StoreHolds::Progress);
  ~FilePreferenceStore() override;
  FilePreferenceStore(const FilePreferenceStore&) = delete;
  FilePreferenceStore& operator=(const FilePreferenceStore&) = delete;

  int32_t getInt(std::string_view key) const override;
  void setInt(std::string_view key, int32_t value) override;

  const std::string& path() const { return path_; }
  // False when values are kept in memory only (no usable file could be had).
  bool persistent() const { return db_ != nullptr; }

 private:
  struct Attempt;
  struct Loaded;

  Attempt open(Loaded& loaded);
  Attempt openReadOnly(Loaded& loaded);
  Attempt connect(const std::string& name, int flags);
  Attempt validate(Loaded& loaded);
  Attempt prepare(bool empty);
  void recover(const std::string& reason);
  void keepOddValues(const Loaded& loaded);
  void warnOddValues(const Loaded& loaded, StoreWords::OddFate fate, const std::string& where);
  void closeDb();
  bool step(sqlite3_stmt* stmt);
  bool writeKey(const std::string& key, int32_t value);
  void save();

  std::string path_;
  WarnFn warn_;
  StoreWords words_;
  StoredValues values_;                         // every value, saved or not
  std::set<std::string, std::less<>> unsaved_;  // keys not yet written
  bool failing_ = false;                        // a write failed and has not recovered
  std::string lastError_;                       // of the last failed statement
  sqlite::Db db_;
  // Declared after the connection, so they are finalized before it closes.
  sqlite::Stmt upsert_, begin_, commit_, rollback_;
};

}  // namespace hw
