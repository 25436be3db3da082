#include "app/save_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/common/file_prefs.h"
#include "platform/common/store_recovery.h"

namespace app {

namespace {

int fcntlLock(int fd, int command, void* lock) {
  return ::fcntl(fd, command, static_cast<struct flock*>(lock));
}

std::string errorText(int error) {
  return std::generic_category().message(error);
}

// flock without waiting, again when a signal cuts it short.
int flockNow(int fd) {
  int rc = 0;
  do {
    rc = flockCall(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  return rc;
}

// A POSIX record lock on the whole file, held by this open file (or, on a system without such
// locks, by the process).
int recordLockNow(int fd) {
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  int rc = fcntlLockCall(fd, F_OFD_SETLK, &whole);
  if (rc != 0 && errno == EINVAL) rc = fcntlLockCall(fd, F_SETLK, &whole);
  return rc;
}

bool takenByAnother(int error) {
  return error == EWOULDBLOCK || error == EAGAIN || error == EACCES;
}

std::string kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "not a regular file";
}

}  // namespace

int (*flockCall)(int fd, int operation) = ::flock;
int (*fcntlLockCall)(int fd, int command, void* lock) = fcntlLock;

SaveLock::SaveLock(const std::string& dataDir)
    : dir_(dataDir), path_(dataDir + "/" + std::string(kLockFileName)) {
  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);
  dirFd_ = ::open(dataDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd_ >= 0 && flockNow(dirFd_) != 0) {
    const int error = errno;
    ::close(dirFd_);
    dirFd_ = -1;
    if (takenByAnother(error)) {
      state_ = State::Taken;
      return;
    }
    whyNot_ = "the directory " + dataDir + " cannot be locked (" + errorText(error) + ")";
  }
  if (!lockFile(said_, whyNot_) && state_ == State::Taken) {
    if (dirFd_ >= 0) ::close(dirFd_);
    dirFd_ = -1;
    return;
  }
  state_ = fd_ >= 0 || dirFd_ >= 0 ? State::Held : State::Unavailable;
}

SaveLock::~SaveLock() {
  if (fd_ >= 0) ::close(fd_);
  if (dirFd_ >= 0) ::close(dirFd_);
}

bool SaveLock::unguarded() const {
  std::error_code ec;
  return state_ == State::Unavailable && std::filesystem::is_directory(dir_, ec);
}

// Takes the lock on the file at the path, setting aside what is no file there first; what it
// did goes to `done`. False when it is not had: state_ is then Taken if another copy has it,
// and `why` says why not.
bool SaveLock::lockFile(std::string& done, std::string& why) {
  const auto add = [](std::string& to, const std::string& line) {
    to += (to.empty() ? "" : "; ") + line;
  };
  const auto note = [&](const std::string& line) { add(done, line); };
  const auto say = [&](const std::string& line) { add(why, line); };
  struct stat st {};
  if (::lstat(path_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    // Never opened: a FIFO would block, a device do who knows what, a link lead elsewhere.
    const std::string aside = hw::freeAsideName(path_);
    if (std::rename(path_.c_str(), aside.c_str()) != 0) {
      say(path_ + " is " + kindOf(st.st_mode) + " and cannot be set aside (" + errorText(errno) +
          ")");
      return false;
    }
    note(path_ + " was " + kindOf(st.st_mode) + ": set aside as " + aside);
  }
  // No link is followed and nothing blocks.
  constexpr int kSafe = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
  int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | kSafe, 0644);
  const bool writable = fd >= 0;
  // A lock file left by someone else that we may only read still locks.
  if (fd < 0) fd = ::open(path_.c_str(), O_RDONLY | kSafe);
  if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    ::close(fd);
    say(path_ + " changed under it as it was opened");
    return false;
  }
  if (fd < 0) {
    say(path_ + " cannot be opened (" + errorText(errno) + ")");
    return false;
  }
  if (flockNow(fd) == 0) {
    fd_ = fd;
    return true;
  }
  int error = errno;
  if (!takenByAnother(error) && writable) {
    if (recordLockNow(fd) == 0) {
      note("flock on " + path_ + " is refused (" + errorText(error) +
           "): a record lock holds it instead");
      fd_ = fd;
      return true;
    }
    say("flock on " + path_ + " is refused (" + errorText(error) + ")");
    error = errno;
  }
  ::close(fd);
  if (takenByAnother(error)) {
    state_ = State::Taken;
  } else {
    say(path_ + " cannot be locked (" + errorText(error) + ")");
  }
  return false;
}

SaveLock::Check SaveLock::check() {
  if (lost_) return {false, ""};
  if (fd_ < 0) return {};  // nothing at the path was ever locked
  struct stat now {};
  struct stat mine {};
  const bool there = ::lstat(path_.c_str(), &now) == 0;
  if (there && ::fstat(fd_, &mine) == 0 && now.st_dev == mine.st_dev && now.st_ino == mine.st_ino) {
    return {};
  }
  const std::string what =
      path_ + (there ? " was replaced by another" : " was deleted") + " while the game ran";
  ::close(fd_);
  fd_ = -1;
  std::string done;
  std::string why;
  const State before = state_;
  if (lockFile(done, why)) {
    return {true, what + "; it is locked again" + (done.empty() ? "" : " (" + done + ")")};
  }
  if (state_ == State::Taken) {
    state_ = before;
    lost_ = true;
    return {false, what +
                       ", and another copy of the game has locked it since: this copy saves "
                       "nothing more, so as not to overwrite the other's progress"};
  }
  return {true, what + " and cannot be locked again (" + why + ")" +
                    (dirFd_ >= 0 ? "; the lock on its directory still keeps a second copy out"
                                 : "; a second copy is not kept out")};
}

void guardSaves(hw::PreferenceStore& store, SaveLock& lock, void (*say)(const std::string&)) {
  auto* file = dynamic_cast<hw::FilePreferenceStore*>(&store);
  if (file == nullptr) return;
  file->guardWrites([&lock, say] {
    SaveLock::Check checked = lock.check();
    if (!checked.said.empty() && say) say(checked.said);
    return checked.mayWrite ? std::string()
                            : std::string("another copy of the game has the saved game now");
  });
}

}  // namespace app
