// One copy of the game to a saved game. Two copies on the same file would each play from what
// they read and overwrite the other's progress, so a copy first takes advisory locks and holds
// them for its whole run:
//   - on the data directory itself (flock), which cannot be deleted or swapped for another
//     while the saved game is in it;
//   - on DIR/heartwood.lock (flock; where the file system refuses flock with anything but
//     "another has it", as some network mounts do, a POSIX record lock instead), which copies
//     of earlier versions take too.
// Another copy holding either means this one must not start. The system lets go of the locks
// when the process ends, however it ends: a copy that crashed never leaves the saved game
// locked.
//
// What lies at heartwood.lock that is not a regular file (a directory, a FIFO, a socket, a
// device, a symbolic link) is never opened or followed: it is set aside, as it is, under
// "heartwood.lock.bad-<YYYYMMDD-HHMMSS>[-N]", and a fresh lock file made. When no lock at all
// can be had the copy still plays (a read-only place keeps working) and says that a second
// copy is not kept out. While it plays, check() makes sure before each save that the lock
// path still holds the file it locked: one deleted or replaced is made and locked again; when
// another copy has taken it meanwhile, this one writes nothing more.
#pragma once

#include <string>
#include <string_view>

namespace hw {
class PreferenceStore;
}

namespace app {

inline constexpr std::string_view kLockFileName = "heartwood.lock";

// The player's line when no lock can be had (in the catalogue, read in the player's language).
inline constexpr std::string_view kNotKeptOut =
    "This game cannot keep a second copy of it from opening your saved game: play it in one "
    "window at a time.";

class SaveLock {
 public:
  enum class State {
    Held,        // this copy has the saved game
    Taken,       // another copy has it: this one must not start
    Unavailable  // no lock can be taken there: the copy plays, and says so if it can save
  };

  // Makes the directory if it is missing, then tries the locks once, without waiting.
  explicit SaveLock(const std::string& dataDir);
  ~SaveLock();
  SaveLock(const SaveLock&) = delete;
  SaveLock& operator=(const SaveLock&) = delete;

  State state() const { return state_; }
  // For the log: what was set aside, or that another kind of lock holds it; "" when the locks
  // were had as usual.
  const std::string& said() const { return said_; }
  // For the log: why a lock could not be had.
  const std::string& whyNot() const { return whyNot_; }
  // No lock is held, yet a saved game could be written there: a second copy is not kept out.
  bool unguarded() const;

  struct Check {
    bool mayWrite = true;  // false: another copy has the saved game now
    std::string said;      // what happened since the last check, for the log; "" if nothing
  };
  // Whether the lock file this copy holds is still the one at its path; re-taken if not.
  Check check();

 private:
  bool lockFile(std::string& done, std::string& why);

  std::string dir_;
  std::string path_;
  int dirFd_ = -1;  // the data directory, locked
  int fd_ = -1;     // heartwood.lock, locked
  bool lost_ = false;
  State state_ = State::Unavailable;
  std::string said_;
  std::string whyNot_;
};

// Before each save round the store asks `lock`; what happened goes to `say`, and once another
// copy has the saved game the store writes nothing more. Nothing for a store kept in memory.
void guardSaves(hw::PreferenceStore& store, SaveLock& lock, void (*say)(const std::string&));

// For tests: the calls that take the locks, to stand in for a file system that refuses them.
extern int (*flockCall)(int fd, int operation);
extern int (*fcntlLockCall)(int fd, int command, void* lock);

}  // namespace app
