// How the game is drawn for a player who asks for calmer or larger: the front end's settings,
// applied to the engine's draw list just before it is drawn. Only the picture changes; the game,
// its timings and its trace are the same either way.
//   reduced motion  the light bursts of a level-up and a closed story are drawn unturned at the
//                   size they start at, softly faded, and the sparkles round the stage shine
//                   steadily instead of twinkling;
//   larger text     every text is drawn a fifth larger, and a page's block of words an eighth
//                   larger (the panels have little room to spare), wrapped to the same width.
#pragma once

#include <string_view>
#include <vector>

#include "engine/platform.h"

namespace hw {
class PreferenceStore;
}

namespace game {

// The front end's own settings, remembered beside the sound setting and never in the saved
// game: 1 on, 0 (or never set) off.
inline constexpr std::string_view kMutedSetting = "muted";
inline constexpr std::string_view kReducedMotionSetting = "reduced-motion";
inline constexpr std::string_view kLargerTextSetting = "larger-text";

struct Looks {
  bool reducedMotion = false;
  bool largerText = false;
  // As the settings in `store` say.
  static Looks from(const hw::PreferenceStore& store);
};

inline constexpr float kLargerText = 1.2f, kLargerBlock = 1.12f;

void applyLooks(std::vector<hw::DrawItem>& items, const Looks& looks);

}  // namespace game
