// The main scene as data: the stage, the companions, the stories, the book, the gallery, the
// popups and the tutorial, with "GameManager" holding the controllers.
#pragma once

namespace hw {
class Scene;
}

namespace game {

struct SceneOptions;

void buildMainScene(hw::Scene& scene, const SceneOptions& options);

}  // namespace game
