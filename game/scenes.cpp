/*
 * Ties each scene number to its builder; the lambdas copy the options, but the settings store they
 * point to must outlive them.
 */
#include "game/scenes.h"

#include "engine/engine.h"
#include "game/main_scene.h"
#include "game/title_scene.h"

namespace game {

void registerScenes(hw::Engine& engine, SceneOptions options) {
  engine.registerScene(kTitleScene,
                       [options](hw::Scene& scene) { buildTitleScene(scene, options); });
  engine.registerScene(kMainScene, [options](hw::Scene& scene) { buildMainScene(scene, options); });
}

}  // namespace game
