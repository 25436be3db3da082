// The title scene as data: the play button, the information popup and its button, and the
// settings panel the popup opens.
#pragma once

#include "game/scenes.h"

namespace hw {
class Scene;
}

namespace game {

void buildTitleScene(hw::Scene& scene, const SceneOptions& options = {});

}  // namespace game
