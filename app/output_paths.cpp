/*
 * Judges where output may go and writes it so that failures are noticed. refuseOutputs takes a
 * snapshot of the data directories and tests standard output and the named paths against it, by
 * name and by file identity. writeWhole and finishOutput do not repeat those tests, so the check
 * has to come before any output is opened. guardStandardStreams has to run earlier still, as it
 * sets the one flag the code shares. Low-level failures travel in errno, which is put into words
 * before another call can change it.
 */
#include "app/output_paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <utility>

#include "app/save_lock.h"
#include "platform/common/data_dir.h"

namespace app {

namespace {

namespace fs = std::filesystem;

// Needed because, once /dev/null sits on descriptor 1, the stream itself no longer shows that it
// was closed.
bool stdoutWasClosed = false;

constexpr std::string_view kSettingsFileName = "settings.db";
constexpr std::array<std::string_view, 3> kCompanions = {"-wal", "-shm", "-journal"};
constexpr int kMostLinks = 40;  // as the system follows them

// Whether `name` is one of a data directory's own files, existing or not.
bool isDataFileName(std::string_view name) {
  if (name == kLockFileName) return true;
  for (std::string_view store : {hw::kPrefsFileName, kSettingsFileName}) {
    if (!name.starts_with(store)) continue;
    // What follows the store's name decides. "settings.db-wal" leaves "-wal", a companion, and
    // "settings.db.bad-1.new" leaves a rest that begins with ".bad-", while "settings.db.txt"
    // matches nothing and is allowed.
    const std::string_view rest = name.substr(store.size());
    if (rest.empty() || rest.starts_with(".bad-")) return true;
    for (std::string_view companion : kCompanions)
      if (rest == companion) return true;
  }
  return false;
}

// The files of a data directory that exist now, to compare by identity.
std::vector<fs::path> dataFilesIn(const fs::path& dir) {
  std::vector<fs::path> files;
  std::error_code ec;
  // The error-code overloads end the loop instead of throwing, so a directory that does not exist
  // yet gives an empty list.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (isDataFileName(it->path().filename().string())) files.push_back(it->path());
  return files;
}

// Where `path` leads: every link followed, the last one too, even when what it names is not
// there yet.
fs::path resolved(const fs::path& path) {
  std::error_code ec;
  fs::path at = fs::absolute(path, ec);
  if (ec) return path;
  // Links are followed by hand because weakly_canonical resolves only the part of a path that
  // exists: a link to a missing file would come back as the link's own name. The cap ends a circle
  // of links.
  for (int hops = 0; hops < kMostLinks && fs::is_symlink(at, ec); ++hops) {
    const fs::path target = fs::read_symlink(at, ec);
    if (ec) break;
    // A relative target counts from the directory holding the link, not the current one: /a/out
    // pointing to ../b/x becomes /a/../b/x, which is tidied below.
    at = target.is_absolute() ? target : at.parent_path() / target;
  }
  const fs::path whole = fs::weakly_canonical(at, ec);
  return ec ? at.lexically_normal() : whole;
}

// Inode numbers repeat across devices, so both parts are needed. Two hard links to one file
// compare equal here though their paths differ.
struct Identity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const Identity&) const = default;
};

std::optional<Identity> identityOf(const fs::path& path) {
  // stat follows links, so this identifies what the path leads to; a missing file has no identity.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return Identity{st.st_dev, st.st_ino};
}

std::optional<Identity> identityOf(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::nullopt;
  return Identity{st.st_dev, st.st_ino};
}

// A snapshot from lookAt. Files created later have no identity here and can be recognised only by
// name.
struct DataDir {
  fs::path where;  // resolved
  std::vector<std::pair<fs::path, Identity>> files;
};

std::vector<DataDir> lookAt(const std::vector<std::string>& dirs) {
  std::vector<DataDir> looked;
  for (const std::string& dir : dirs) {
    if (dir.empty()) continue;
    DataDir d{resolved(dir), {}};
    for (const fs::path& file : dataFilesIn(d.where))
      if (auto id = identityOf(file)) d.files.emplace_back(file, *id);
    looked.push_back(std::move(d));
  }
  return looked;
}

// The data directory's file that `id` is, if any.
const fs::path* sameAs(const std::vector<DataDir>& dirs, const Identity& id) {
  for (const DataDir& d : dirs)
    for (const auto& [file, fileId] : d.files)
      if (fileId == id) return &file;
  return nullptr;
}

// Why `path` may not be written, or empty.
std::string refusal(const std::string& option, const std::string& path,
                    const std::vector<DataDir>& dirs) {
  const fs::path target = resolved(path);
  std::error_code ec;
  const fs::path named = fs::absolute(path, ec).lexically_normal();
  // The path is tried as typed, which catches a link lying in the data directory under one of its
  // names, and as resolved, which catches a link elsewhere that points in. Names also cover files
  // that do not exist yet; the identity test below adds hard links.
  for (const fs::path& way : {named, target})
    for (const DataDir& d : dirs)
      if (way.parent_path() == d.where && isDataFileName(way.filename().string()))
        return option + " " + path + " names " + way.string() +
               ", one of the data directory's own files";
  if (auto id = identityOf(target))
    if (const fs::path* file = sameAs(dirs, *id))
      return option + " " + path + " is " + file->string() +
             ", one of the data directory's own files";
  return {};
}

// write may take only part of the text: if it takes 4096 of 10000 bytes, the loop goes on with the
// other 5904. An interrupted call is repeated, and a result of 0 counts as failure so that the
// loop cannot spin.
bool writeAllTo(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Reads errno, so call it right after the failure, before a close or unlink.
std::string reason(const std::string& path) {
  return "cannot write " + path + ": " + std::strerror(errno);
}

}  // namespace

void guardStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    if (fd == 1) stdoutWasClosed = true;
    // Opened in order, the lowest free number is this one.
    const int got = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    // Happens when opening a lower number failed: with 0 still free, the open for 1 returns 0,
    // which is moved to 1 and freed again.
    if (got >= 0 && got != fd) {
      ::dup2(got, fd);
      ::close(got);
    }
  }
}

std::string refuseOutputs(const Outputs& outputs, const std::vector<std::string>& dataDirs) {
  const std::vector<DataDir> dirs = lookAt(dataDirs);
  const bool toStdout = outputs.traceToStdout || outputs.exportTo == "-";
  if (toStdout && stdoutWasClosed)
    return "standard output is closed, so there is nowhere to write to; nothing was written";
  // A shell redirection leaves no path to compare, only the descriptor, so identity is the one
  // test possible.
  if (toStdout)
    if (auto id = identityOf(STDOUT_FILENO))
      if (const fs::path* file = sameAs(dirs, *id))
        return "standard output goes to " + file->string() +
               ", one of the data directory's own files; nothing was written";
  const std::pair<const char*, const std::optional<std::string>*> named[] = {
      {"--export", &outputs.exportTo},
      {"--trace", &outputs.trace},
      {"--record", &outputs.record},
      {"--screenshot", &outputs.screenshot}};
  for (const auto& [option, path] : named) {
    if (!*path || **path == "-") continue;
    if (std::string why = refusal(option, **path, dirs); !why.empty())
      return why + "; nothing was written";
  }
  if (outputs.record && outputs.trace) {
    const fs::path a = resolved(*outputs.record), b = resolved(*outputs.trace);
    const auto ia = identityOf(a), ib = identityOf(b);
    // Two files that do not exist yet can be matched only by path, and two hard links to one file
    // only by identity.
    if (a == b || (ia && ib && *ia == *ib))
      return "--record and --trace name one file, " + *outputs.trace +
             "; each needs its own; nothing was written";
  }
  return {};
}

bool writeWhole(const std::string& path, std::string_view text, std::ostream& out,
                std::string& error) {
  if (path == "-") {
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    if (!out) error = std::string("cannot write to standard output: ") + std::strerror(errno);
    return static_cast<bool>(out);
  }
  // Resolved because a rename onto a link would replace the link; this way the file behind it is
  // replaced and the link stays.
  const fs::path target = resolved(path);
  struct stat st {};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) {  // a pipe or a device: in place
    const int fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
      error = reason(path);
      return false;
    }
    const bool wrote = writeAllTo(fd, text);
    if (!wrote) error = reason(path);
    if (::close(fd) != 0 && wrote) {
      error = reason(path);
      return false;
    }
    return wrote;
  }
  // A regular or new file: whole, or not at all.
  std::string temp =
      (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
  // mkstemp fills in the X's and creates the file. It lies in the target's own directory because
  // rename cannot cross file systems.
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    error = reason(path);
    return false;
  }
  // A replaced file passes its permission bits on. A new one gets 0666 less the umask, so 0644
  // under 022; the umask can be read only by setting it, hence the two calls.
  mode_t mode = st.st_mode & 07777;
  if (!exists) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  // fsync comes before the rename, so the name does not move to data that has yet to reach the
  // disk.
  bool wrote = ::fchmod(fd, mode) == 0 && writeAllTo(fd, text) && ::fsync(fd) == 0;
  if (!wrote) error = reason(path);
  if (::close(fd) != 0 && wrote) {
    error = reason(path);
    wrote = false;
  }
  if (wrote && ::rename(temp.c_str(), target.c_str()) != 0) {
    error = reason(path);
    wrote = false;
  }
  if (!wrote) ::unlink(temp.c_str());
  return wrote;
}

bool finishOutput(std::ostream& stream, const std::string& what, std::string& error) {
  // Cleared so that the message does not quote an older, unrelated error; if errno is still 0
  // afterwards, no cause is given.
  errno = 0;
  stream.flush();
  if (auto* file = dynamic_cast<std::ofstream*>(&stream); file && file->is_open()) file->close();
  // A stream stays failed once a write has failed, so trouble long before this call shows here
  // too.
  if (stream) return true;
  const int why = errno;
  error = "cannot write " + what + (why ? std::string(": ") + std::strerror(why) : std::string()) +
          "; what was written is not whole";
  return false;
}

}  // namespace app
