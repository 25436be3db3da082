// Where the game keeps its files on a desktop: the XDG data directory, and the game's own
// folder in it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace hw {

// The game's folder inside the data directory, and its saved game's file name there.
inline constexpr std::string_view kDataFolderName = "heartwood";
inline constexpr std::string_view kPrefsFileName = "heartwood.db";

// The home directory of the account the game runs as, from the password database; "" when it
// has none there.
std::string accountHome();

// $XDG_DATA_HOME/heartwood if XDG_DATA_HOME is set and absolute, else
// $HOME/.local/share/heartwood if HOME is set and absolute, else the same under the account's
// home from the password database (`home`) when that is absolute; else "": no place is known,
// and the game keeps its saved game in memory. Never the current directory.
std::string defaultDataDir(const std::function<std::string()>& home = accountHome);
// defaultDataDir() joined with kPrefsFileName, or "".
std::string defaultPrefsPath();

}  // namespace hw
