// The file-backed preference store: one SQLite file, each value committed as it is set (values
// set together, with setInts, in one transaction).
//
// The file holds one table, prefs(key TEXT PRIMARY KEY, value INTEGER), in WAL journal mode
// with synchronous=FULL, so a setInt that has returned with its value not pending() survives
// the process being killed at any later moment (and a power cut). The log is checkpointed
// every few saves, so the files stay within a few pages of what they hold. Every value also
// lives in a write-through map, the truth for every read, so reads never touch the disk.
//
// Nothing here throws, nothing stops the game, nothing makes a frame wait more than a few
// milliseconds once the store is open, and no value that can still be read is lost:
//   - a damaged file (it fails `PRAGMA integrity_check`, which also finds a key's index and
//     its table disagreeing; it is truncated, cannot be read to the end), one that is not a
//     database, one whose schema is not exactly ours (other columns, constraints, generated
//     columns, triggers, views, indexes, other tables, a key that is not unique text), and
//     anything at the path that is not a regular file (a FIFO, a directory, a socket, a
//     device, a symbolic link, at the file or at one of its companions, whether or not the
//     file itself is there; links are never followed) is repaired: every row of prefs that can
//     still be read is taken out of a regular file carrying our application id (up to the
//     first read error; a key whose row was damaged keeps its value when the index still
//     holds the key), a new store with those values is made durable under a temporary
//     name, the bad file is moved aside with rename() to "<file>.bad-<YYYYMMDD-HHMMSS>[-N]"
//     (its -wal and -shm companions go along, as "<that name>-wal" and "-shm"), never
//     deleted, and the new store is renamed into place. A kill at any step leaves the bad file,
//     repaired again at the next start, or the new store complete (see store_recovery.h);
//   - a healthy file with values that are not 32-bit whole numbers is kept with all its good
//     values. Such a value reads as 0 when it is NULL, text or a blob (as if it were missing),
//     and is truncated toward zero and clamped to INT32_MIN..INT32_MAX when it is a number.
//     First a copy of the file as it was is made under the same "<file>.bad-..." name, then
//     the values as read are written back; if no copy can be made, nothing is written;
//   - companions an earlier run left unwritable for us (the -shm of a read-only run) are made
//     writable again, so they never stop saving;
//   - if no store can be had there (the directory or the disk cannot be written, the disk is
//     full), or the file is read-only or locked, the store keeps values in memory only for the
//     run, starting from the saved values when the file can still be read;
//   - a write that fails (a full disk, a lock another program holds for longer than a few
//     milliseconds) keeps the value in memory, pending; on a full disk the log is first
//     checkpointed and truncated and the write tried once more. Every pending value is written
//     with the next write, by retry() twice a second, and as the store closes.
// Each problem is said once through the warning callback (a write that fails, once a run) (each odd
// value has a line of its own), told twice: a detail line naming the file, the error and what
// happens next, and a short line for the player that speaks of what the file holds (see
// store_words.h). A missing key and a negative value are normal and say nothing.
//
// Not thread-safe: use a store from one thread at a time.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/prefs.h"
#include "platform/common/pending_writes.h"
#include "platform/common/sqlite_db.h"
#include "platform/common/store_words.h"
#include "platform/common/stored_value.h"

namespace hw {

struct FinishedRepair;

class FilePreferenceStore : public PreferenceStore, PendingWrites::Place {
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
  void setInts(const Values& values) override;  // in one transaction
  bool pending(std::string_view key) const override;
  void retry(const Written& written) override;

  // Asked before each write of values: a non-empty answer says why nothing may be written now
  // (another copy of the game has the saved game), and the values wait as on a failed write.
  using WriteGuard = std::function<std::string()>;
  void guardWrites(WriteGuard guard) { guard_ = std::move(guard); }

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
  void recover(const std::string& reason, bool existed);
  void keepOddValues(const Loaded& loaded);
  void tellFinished(const FinishedRepair& done);
  void warnOddValues(const Loaded& loaded, StoreWords::OddFate fate, const std::string& where);
  void closeDb();
  bool step(sqlite3_stmt* stmt);
  bool writeKey(std::string_view key, int32_t value);
  bool writeAll(const std::vector<PendingWrites::Entry>& entries);
  void write(std::vector<PendingWrites::Entry>& entries) override;
  void saving(bool saving) override;
  void wrote(const PendingWrites::Entry& entry, bool beingSet) override;

  std::string path_;
  WarnFn warn_;
  WriteGuard guard_;
  StoreWords words_;
  bool failing_ = false;   // a write has failed in this run, and that was told
  std::string lastError_;  // of the last failed statement
  int lastCode_ = 0;       // and its result code
  // Every value, and those not yet written (see pending_writes.h).
  PendingWrites pending_;
  std::chrono::steady_clock::time_point lastTry_;      // of a write
  std::set<std::string, std::less<>> told_;            // set as pending, not yet written
  std::vector<std::pair<std::string, int32_t>> late_;  // told pending, written since
  sqlite::Db db_;
  // Declared after the connection, so they are finalized before it closes.
  sqlite::Stmt upsert_, begin_, commit_, rollback_;
};

}  // namespace hw
