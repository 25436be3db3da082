// Runs part of a test in a forked child that has mounts of its own, so that it can make a place
// read-only, or small and full, in a way that stops root as well (permission bits do not).
//
// The child gets a private mount namespace; when it is not root, or root may not make one, it
// gets a user namespace first, in which it is root. Mounts made there vanish with the child.
// The child's failed expectations print as they happen; the parent learns whether there were
// any from its exit status.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>

namespace testsupport {

struct ChildRun {
  bool isolated = false;  // the child had mounts of its own (always false without them asked)
  std::string how;        // how it got them, or why it could not
  bool passed = false;    // the child ran and none of its expectations failed
};

namespace detail {

inline bool writeProcFile(const char* name, const std::string& text) {
  const int fd = ::open(name, O_WRONLY);
  if (fd < 0) return false;
  const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  return ok;
}

// In the child: a private mount namespace, or why there is none.
inline bool enterOwnMounts(std::string& how) {
  const uid_t uid = ::geteuid();
  const gid_t gid = ::getegid();
  std::string refused;
  if (uid == 0) {
    if (::unshare(CLONE_NEWNS) == 0) {
      how = "mount namespace";
    } else {
      refused = std::string("mount namespace: ") + std::strerror(errno) + "; ";
    }
  }
  if (how.empty()) {
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
      how = "no namespace here (" + refused + "user namespace: " + std::strerror(errno) + ")";
      return false;
    }
    if (!writeProcFile("/proc/self/setgroups", "deny") ||
        !writeProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !writeProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
      how = std::string("cannot map the user into a user namespace: ") + std::strerror(errno);
      return false;
    }
    how = "user and mount namespace";
  }
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    how = std::string("cannot make the mounts private: ") + std::strerror(errno);
    return false;
  }
  return true;
}

inline int failedParts() {
  const testing::TestResult* result =
      testing::UnitTest::GetInstance()->current_test_info()->result();
  int failed = 0;
  for (int i = 0; i < result->total_part_count(); ++i)
    failed += result->GetTestPartResult(i).failed();
  return failed;
}

inline ChildRun runChild(bool ownMounts, const std::function<void()>& body) {
  ChildRun run;
  int fds[2];
  if (::pipe(fds) != 0) {
    run.how = "no pipe";
    return run;
  }
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0) {
    run.how = "no fork";
    return run;
  }
  if (child == 0) {
    ::close(fds[0]);
    std::string how;
    const bool ready = !ownMounts || enterOwnMounts(how);
    if (!ownMounts) how = "a plain child";
    const std::string said = (ready ? "1" : "0") + how;
    if (::write(fds[1], said.data(), said.size()) < 0) ::_exit(3);
    ::close(fds[1]);
    if (!ready) ::_exit(2);
    const int before = failedParts();
    // An exception must not leave the child: it would go on to run the rest of the tests.
    try {
      body();
    } catch (const std::exception& e) {
      ADD_FAILURE() << "the child stopped with " << e.what();
    } catch (...) {
      ADD_FAILURE() << "the child stopped with an exception";
    }
    std::fflush(nullptr);
    ::_exit(failedParts() == before ? 0 : 1);
  }
  ::close(fds[1]);
  std::string said;
  char buffer[256];
  ssize_t got;
  while ((got = ::read(fds[0], buffer, sizeof buffer)) > 0) said.append(buffer, got);
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  run.isolated = ownMounts && said.starts_with('1');
  run.how = said.empty() ? "the child said nothing" : said.substr(1);
  run.passed = said.starts_with('1') && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

}  // namespace detail

// Runs `body` in a child with mounts of its own; `isolated` is false when it could have none
// here, and then `body` has not run.
inline ChildRun runWithOwnMounts(const std::function<void()>& body) {
  return detail::runChild(true, body);
}

// Runs `body` in a plain child, for what must not outlive it (a file size limit, say).
inline ChildRun runInChild(const std::function<void()>& body) {
  return detail::runChild(false, body);
}

// In a child with its own mounts: a tmpfs of `bytes` over `dir`.
inline bool mountTmpfs(const std::filesystem::path& dir, size_t bytes, std::string& error) {
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
  if (::mount("heartwood-test", dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0) {
    return true;
  }
  error = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
  return false;
}

// In a child with its own mounts: `path` (a directory or a file) bound over itself, read-only.
inline bool mountReadOnly(const std::filesystem::path& path, std::string& error) {
  struct statvfs fs {};
  if (::mount(path.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
      ::statvfs(path.c_str(), &fs) != 0) {
    error = std::string("cannot bind-mount: ") + std::strerror(errno);
    return false;
  }
  // A user namespace may not drop the flags its parent's mount has, so they are kept.
  unsigned long flags = MS_REMOUNT | MS_BIND | MS_RDONLY;
  if (fs.f_flag & ST_NOSUID) flags |= MS_NOSUID;
  if (fs.f_flag & ST_NODEV) flags |= MS_NODEV;
  if (fs.f_flag & ST_NOEXEC) flags |= MS_NOEXEC;
  if (fs.f_flag & ST_NOATIME) flags |= MS_NOATIME;
  if (fs.f_flag & ST_NODIRATIME) flags |= MS_NODIRATIME;
  if (fs.f_flag & ST_RELATIME) flags |= MS_RELATIME;
  if (::mount(nullptr, path.c_str(), nullptr, flags, nullptr) != 0) {
    error = std::string("cannot remount read-only: ") + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace testsupport
