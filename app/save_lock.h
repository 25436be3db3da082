// One copy of the game to a saved game. Two copies on the same file would each play from what
// they read and overwrite the other's progress, so a copy first takes an advisory lock on
// DIR/heartwood.lock and holds it for its whole run. The system lets go of the lock when the
// process ends, however it ends: a copy that crashed never leaves the saved game locked.
#pragma once

#include <string>
#include <string_view>

namespace app {

inline constexpr std::string_view kLockFileName = "heartwood.lock";

class SaveLock {
 public:
  enum class State {
    Held,        // this copy has the saved game
    Taken,       // another copy has it: this one must not start
    Unavailable  // no lock can be taken there (a read-only place): the store says what follows
  };

  // Makes the directory if it is missing, then tries the lock once, without waiting.
  explicit SaveLock(const std::string& dataDir);
  ~SaveLock();
  SaveLock(const SaveLock&) = delete;
  SaveLock& operator=(const SaveLock&) = delete;

  State state() const { return state_; }

 private:
  int fd_ = -1;
  State state_ = State::Unavailable;
};

}  // namespace app
