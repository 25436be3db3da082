#include "game/scenes.h"

#include "engine/engine.h"

namespace game {

void registerScenes(hw::Engine& engine) {
  engine.registerScene(kTitleScene, [](hw::Scene&) {});
  engine.registerScene(kMainScene, [](hw::Scene&) {});
}

}  // namespace game
