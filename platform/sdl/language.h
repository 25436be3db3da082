// The language the window speaks: the one the player chose in the game, kept in the window's
// settings beside the sound setting, else the system's (LC_ALL, LC_MESSAGES, then LANG: the
// first that is set decides, as everywhere on the system), else English.
#pragma once

#include <functional>
#include <string_view>

#include "game/content/words.h"

namespace hw {
class PreferenceStore;
}

namespace hw::sdl {

// The settings key the chosen language is kept under, its `id`; 0 or none follows the system.
inline constexpr std::string_view kLanguageKey = "language";

using EnvFn = std::function<const char*(const char*)>;

const game::words::Language& systemLanguage(const EnvFn& env);
const game::words::Language& desktopLanguage(const PreferenceStore& settings, const EnvFn& env);

// Speaks the desktop's language and keeps the player's later choices in `settings`, which must
// outlive the game.
void speakDesktopLanguage(PreferenceStore& settings, const EnvFn& env);

}  // namespace hw::sdl
