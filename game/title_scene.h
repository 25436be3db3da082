// The title scene as data: the play button, the information popup and its button.
#pragma once

namespace hw {
class Scene;
}

namespace game {

void buildTitleScene(hw::Scene& scene);

}  // namespace game
