#include "app/save_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace app {

SaveLock::SaveLock(const std::string& dataDir) {
  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);
  const std::string path = dataDir + "/" + std::string(kLockFileName);
  // No link is followed (one to a path that is not there would make it) and nothing blocks.
  constexpr int kSafe = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | kSafe, 0644);
  if (fd_ < 0 && errno == ELOOP) {
    ::unlink(path.c_str());  // the link itself goes; whatever it points to is left alone
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | kSafe, 0644);
  }
  // A lock file left by someone else that we may only read still locks.
  if (fd_ < 0) fd_ = ::open(path.c_str(), O_RDONLY | kSafe);
  struct stat st {};
  if (fd_ >= 0 && (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode))) {
    ::close(fd_);
    fd_ = -1;
  }
  if (fd_ < 0) return;
  int taken = 0;
  do {
    taken = ::flock(fd_, LOCK_EX | LOCK_NB);
  } while (taken != 0 && errno == EINTR);
  if (taken == 0)
    state_ = State::Held;
  else if (errno == EWOULDBLOCK)
    state_ = State::Taken;
}

SaveLock::~SaveLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace app
