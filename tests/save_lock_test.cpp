// The lock that keeps a second copy of the game off a saved game: what lies at its path that is
// no file goes aside, a file system that refuses flock gets another kind of lock, a lock file
// deleted or replaced while a copy runs is taken again, and once another copy has it this one
// saves nothing more.
#include "app/save_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/common/file_prefs.h"
#include "tests/save_files.h"
#include "tests/temp_dir.h"

namespace fs = std::filesystem;
using app::SaveLock;
using testsupport::readFile;

namespace {

// What another copy started now would find, from a process of its own.
SaveLock::State secondCopy(const fs::path& dir) {
  const pid_t child = fork();
  if (child == 0) {
    const SaveLock other(dir.string());
    _exit(static_cast<int>(other.state()));
  }
  int status = 0;
  waitpid(child, &status, 0);
  return static_cast<SaveLock::State>(WIFEXITED(status) ? WEXITSTATUS(status) : 99);
}

// Whether a lock of its own on the file at `path` is refused (held by an open file of ours).
bool lockedFile(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  const bool refused = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return refused;
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class SaveLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(temp_.path().empty());
    data_ = temp_.path() / "data";
    lock_ = data_ / "heartwood.lock";
    elsewhere_ = temp_.path() / "elsewhere";
    fs::create_directories(data_);
    fs::create_directories(elsewhere_);
  }
  void TearDown() override {
    app::flockCall = ::flock;
    app::fcntlLockCall = realFcntl;
  }
  static int realFcntl(int fd, int command, void* lock) {
    return ::fcntl(fd, command, static_cast<struct flock*>(lock));
  }

  testsupport::TempDir temp_;
  fs::path data_, lock_, elsewhere_;
};

// Whatever lies at heartwood.lock that is no file is set aside as it is, never opened or
// followed, and a fresh lock file is locked: a second copy is kept out by it.
TEST_F(SaveLockTest, WhatIsNoFileAtTheLockPathGoesAside) {
  const struct Kind {
    const char* name;
    fs::file_type type;
    std::function<bool(const fs::path&)> make;  // false: it cannot be made here
  } kinds[] = {
      {"a directory", fs::file_type::directory,
       [](const fs::path& p) { return fs::create_directory(p); }},
      {"a FIFO", fs::file_type::fifo,
       [](const fs::path& p) { return ::mkfifo(p.c_str(), 0644) == 0; }},
      {"a socket", fs::file_type::socket,
       [](const fs::path& p) {
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         if (p.string().size() >= sizeof address.sun_path) return false;
         p.string().copy(address.sun_path, p.string().size());
         const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         const bool bound =
             ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
         ::close(fd);
         return bound;
       }},
      {"a symbolic link", fs::file_type::symlink,
       [&](const fs::path& p) {
         fs::create_symlink(elsewhere_ / "made", p);
         return true;
       }},
      {"a symbolic link", fs::file_type::symlink,
       [&](const fs::path& p) {
         testsupport::writeFile(elsewhere_ / "real", "kept");
         fs::create_symlink(elsewhere_ / "real", p);
         return true;
       }},
      {"a device", fs::file_type::character,
       [](const fs::path& p) { return ::mknod(p.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0; }},
  };
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    fs::remove_all(data_);
    fs::create_directories(data_);
    if (!kind.make(lock_)) {
      GTEST_LOG_(INFO) << kind.name << " cannot be made here";
      continue;
    }
    {
      const SaveLock lock(data_.string());
      EXPECT_EQ(lock.state(), SaveLock::State::Held);
      EXPECT_TRUE(contains(lock.said(), "was " + std::string(kind.name) + ": set aside as"))
          << lock.said();
      EXPECT_EQ(fs::symlink_status(lock_).type(), fs::file_type::regular);
      EXPECT_TRUE(lockedFile(lock_)) << "the fresh lock file itself is locked";
      EXPECT_EQ(secondCopy(data_), SaveLock::State::Taken);
      size_t aside = 0;
      for (const auto& entry : fs::directory_iterator(data_)) {
        aside += entry.path().filename().string().starts_with("heartwood.lock.bad-") &&
                 fs::symlink_status(entry.path()).type() == kind.type;
      }
      EXPECT_EQ(aside, 1u) << "set aside as it was";
    }
    EXPECT_FALSE(fs::exists(elsewhere_ / "made")) << "a link was followed";
    if (fs::exists(elsewhere_ / "real")) {
      EXPECT_EQ(readFile(elsewhere_ / "real"), "kept");
    }
    EXPECT_EQ(secondCopy(data_), SaveLock::State::Held) << "let go as the copy ends";
  }
}

// A file system that refuses flock (as some network mounts do) gets a record lock instead;
// with neither, the copy plays and knows a second one is not kept out.
TEST_F(SaveLockTest, AFileSystemThatRefusesFlockGetsAnotherKindOfLock) {
  static int refusal = 0;
  app::flockCall = [](int, int) {
    errno = refusal;
    return -1;
  };
  for (const int error : {ENOLCK, EINVAL, ENOSYS, EOPNOTSUPP, EIO}) {
    SCOPED_TRACE(error);
    refusal = error;
    app::fcntlLockCall = realFcntl;
    {
      const SaveLock lock(data_.string());
      EXPECT_EQ(lock.state(), SaveLock::State::Held);
      EXPECT_TRUE(contains(lock.said(), "a record lock holds it instead")) << lock.said();
      EXPECT_FALSE(lock.unguarded());
      EXPECT_EQ(secondCopy(data_), SaveLock::State::Taken);
    }
    EXPECT_EQ(secondCopy(data_), SaveLock::State::Held);

    app::fcntlLockCall = [](int, int, void*) {
      errno = ENOLCK;
      return -1;
    };
    const SaveLock none(data_.string());
    EXPECT_EQ(none.state(), SaveLock::State::Unavailable);
    EXPECT_TRUE(none.unguarded()) << "a save can be made here, so it says so";
    EXPECT_TRUE(contains(none.whyNot(), "cannot be locked")) << none.whyNot();
  }
  // Where nothing could be saved anyway, there is nothing to say.
  testsupport::writeFile(temp_.path() / "blocker", "x");
  const SaveLock under((temp_.path() / "blocker" / "data").string());
  EXPECT_EQ(under.state(), SaveLock::State::Unavailable);
  EXPECT_FALSE(under.unguarded());
}

// The lock file deleted or replaced while a copy runs: the next check locks the path again,
// unless another copy got there first; then this copy must write no more.
TEST_F(SaveLockTest, ALockFileDeletedOrReplacedIsTakenAgain) {
  int other = -1;  // another copy's lock, an open file of its own
  const struct Case {
    const char* name;
    std::function<void()> change;
    bool mayWrite;
    const char* says;
  } cases[] = {
      {"deleted", [&] { fs::remove(lock_); }, true, "was deleted while the game ran; it is locked"},
      {"replaced by a file",
       [&] {
         testsupport::writeFile(data_ / "new", "");
         fs::rename(data_ / "new", lock_);
       },
       true, "was replaced by another while the game ran; it is locked again"},
      {"replaced by a link",
       [&] {
         fs::remove(lock_);
         fs::create_symlink(elsewhere_ / "made", lock_);
       },
       true, "set aside as"},
      {"replaced by a directory",
       [&] {
         fs::remove(lock_);
         fs::create_directory(lock_);
       },
       true, "set aside as"},
      {"deleted, and locked by another copy since",
       [&] {
         fs::remove(lock_);
         other = ::open(lock_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
         ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
       },
       false, "this copy saves nothing more"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(data_);
    fs::create_directories(data_);
    SaveLock lock(data_.string());
    ASSERT_EQ(lock.state(), SaveLock::State::Held);
    EXPECT_EQ(lock.check().said, "") << "nothing happened yet";
    c.change();
    const SaveLock::Check checked = lock.check();
    EXPECT_EQ(checked.mayWrite, c.mayWrite);
    EXPECT_TRUE(contains(checked.said, c.says)) << checked.said;
    const SaveLock::Check again = lock.check();
    EXPECT_EQ(again.mayWrite, c.mayWrite);
    EXPECT_EQ(again.said, "") << "said once";
    EXPECT_EQ(fs::symlink_status(lock_).type(), fs::file_type::regular);
    EXPECT_TRUE(lockedFile(lock_));
    EXPECT_FALSE(fs::exists(elsewhere_ / "made")) << "a link was followed";
  }
  if (other >= 0) ::close(other);
}

// Once another copy has the saved game, the store keeps this copy's values in memory and
// writes none of them over the other's.
TEST_F(SaveLockTest, AStoreWritesNothingOnceAnotherCopyHasTheSavedGame) {
  SaveLock lock(data_.string());
  ASSERT_EQ(lock.state(), SaveLock::State::Held);
  std::vector<std::string> warnings;
  hw::FilePreferenceStore store((data_ / "heartwood.db").string(),
                                [&](const hw::StoreWarning& w) { warnings.push_back(w.detail); });
  static std::vector<std::string> said;
  app::guardSaves(store, lock, [](const std::string& line) { said.push_back(line); });
  store.setInt("Heart", 1000);
  EXPECT_FALSE(store.pending("Heart"));

  fs::remove(lock_);
  const int other = ::open(lock_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  store.setInt("Heart", 1200);
  EXPECT_EQ(store.getInt("Heart"), 1200);
  EXPECT_TRUE(store.pending("Heart"));
  ASSERT_EQ(said.size(), 1u);
  EXPECT_TRUE(contains(said[0], "another copy of the game has locked it since")) << said[0];
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_TRUE(contains(warnings[0], "another copy of the game has the saved game now"))
      << warnings[0];
  EXPECT_EQ(testsupport::rawQuery(data_ / "heartwood.db", "SELECT value FROM prefs"), "1000");
  ::close(other);
}

}  // namespace
