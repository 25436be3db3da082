/*
 * Picks the starting language from the saved choice or else the environment, puts it to use, and
 * registers a callback that saves later choices by id.
 */
#include "platform/sdl/language.h"

#include <string>

#include "engine/prefs.h"

namespace hw::sdl {

const game::words::Language& systemLanguage(const EnvFn& env) {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = env(name);
    // An empty variable counts as unset: with LC_ALL="" and LC_MESSAGES unset, LANG decides.
    if (!value || !*value) continue;
    const std::string locale[] = {value};
    return game::words::fromLocales(locale);
  }
  return game::words::languages()[0];
}

const game::words::Language& desktopLanguage(const PreferenceStore& settings, const EnvFn& env) {
  if (const game::words::Language* chosen = game::words::byId(settings.getInt(kLanguageKey)))
    return *chosen;
  return systemLanguage(env);
}

void speakDesktopLanguage(PreferenceStore& settings, const EnvFn& env) {
  game::words::use(desktopLanguage(settings, env).code);
  game::words::onChosen(
      [&settings](const game::words::Language& l) { settings.setInt(kLanguageKey, l.id); });
}

}  // namespace hw::sdl
