#include "platform/common/data_dir.h"

#include <cstdlib>
#include <filesystem>

namespace hw {

namespace fs = std::filesystem;

std::string defaultDataDir() {
  // A relative XDG_DATA_HOME is invalid by the XDG rules and is ignored.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg != nullptr && fs::path(xdg).is_absolute()) {
    return (fs::path(xdg) / kDataFolderName).string();
  }
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') {
    return (fs::path(home) / ".local" / "share" / kDataFolderName).string();
  }
  return ".";
}

std::string defaultPrefsPath() {
  return (fs::path(defaultDataDir()) / kPrefsFileName).string();
}

}  // namespace hw
