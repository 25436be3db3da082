// The window's own settings (the sound, the player's looks) in DIR/settings.db, apart from the
// saved game, and where the window's warnings go when no one else listens.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/prefs.h"
#include "platform/sdl/desktop.h"

namespace hw::sdl {

// The settings key the sound is kept under, 1 for muted.
inline constexpr std::string_view kMutedKey = "muted";

// `warn` itself, or when empty, one that prints each line to stderr.
Warn warnOrStderr(Warn warn);

}  // namespace hw::sdl
