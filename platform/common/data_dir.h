// Where the game keeps its files on a desktop: the XDG data directory, and the game's own
// folder in it.
#pragma once

#include <string>
#include <string_view>

namespace hw {

// The game's folder inside the data directory, and its saved game's file name there.
inline constexpr std::string_view kDataFolderName = "heartwood";
inline constexpr std::string_view kPrefsFileName = "heartwood.db";

// $XDG_DATA_HOME/heartwood if XDG_DATA_HOME is set and absolute, else
// $HOME/.local/share/heartwood if HOME is set and not empty, else ".".
std::string defaultDataDir();
// defaultDataDir() joined with kPrefsFileName.
std::string defaultPrefsPath();

}  // namespace hw
