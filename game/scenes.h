// The game's two scenes, built as data: 0 the title scene, 1 the main scene.
#pragma once

namespace hw {
class Engine;
}

namespace game {

inline constexpr int kTitleScene = 0;
inline constexpr int kMainScene = 1;

void registerScenes(hw::Engine& engine);

}  // namespace game
