/*
 * Opens the settings store, a file under the data directory or a memory store when that is empty,
 * and routes its warnings to the log and the player's notices.
 */
#include "platform/sdl/settings.h"

#include <iostream>

#include "platform/common/file_prefs.h"

namespace hw::sdl {

Warn warnOrStderr(Warn warn) {
  if (warn) return warn;
  return [](const std::string& line) { std::cerr << "heartwood: " << line << '\n'; };
}

std::unique_ptr<PreferenceStore> openSettings(const std::string& dataDir, NoticeQueue* notices,
                                              const Warn& warn) {
  if (dataDir.empty()) return std::make_unique<MemoryPreferenceStore>();
  const Warn say = warnOrStderr(warn);
  return std::make_unique<FilePreferenceStore>(
      dataDir + "/settings.db",
      [say, notices](const StoreWarning& warning) {
        // `say` is held by value but `notices` only as a pointer, so the queue must outlive the
        // store's warnings.
        say(warning.detail);
        if (notices && !warning.player.empty()) notices->push(warning.player);
      },
      StoreHolds::SoundSetting);
}

}  // namespace hw::sdl
