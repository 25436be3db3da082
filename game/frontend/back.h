// The back action of a front end (Esc on a desktop, a phone's back key): closes the popup on
// top, or, with none open in the main scene, goes back to the title.
#pragma once

namespace hw {
class Engine;
}

namespace game {

void goBack(hw::Engine& engine);

}  // namespace game
