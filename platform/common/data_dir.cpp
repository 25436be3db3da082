#include "platform/common/data_dir.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <vector>

#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

namespace hw {

namespace fs = std::filesystem;

std::string accountHome() {
#ifdef _WIN32
  return "";
#else
  const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(suggested > 0 ? static_cast<size_t>(suggested) : 1024);
  for (;;) {
    passwd entry{};
    passwd* found = nullptr;
    const int rc = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found);
    if (rc == ERANGE && buffer.size() < (1u << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    return rc == 0 && found != nullptr && entry.pw_dir != nullptr ? entry.pw_dir : "";
  }
#endif
}

std::string defaultDataDir(const std::function<std::string()>& home) {
  // A relative XDG_DATA_HOME is invalid by the XDG rules and is ignored; so is a relative home,
  // which would put the saved game wherever the game happens to be started.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg != nullptr && fs::path(xdg).is_absolute()) {
    return (fs::path(xdg) / kDataFolderName).string();
  }
  const char* variable = std::getenv("HOME");
  std::string homeDir = variable != nullptr ? variable : "";
  if (!fs::path(homeDir).is_absolute() && home) homeDir = home();
  if (!fs::path(homeDir).is_absolute()) return "";
  return (fs::path(homeDir) / ".local" / "share" / kDataFolderName).string();
}

std::string defaultPrefsPath() {
  const std::string dir = defaultDataDir();
  return dir.empty() ? "" : (fs::path(dir) / kPrefsFileName).string();
}

}  // namespace hw
