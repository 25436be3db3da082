// The title scene's button actions: open and close the information popup, and go to the main
// scene. The scene fills the fields and binds the buttons.
#pragma once

#include <span>
#include <string_view>

#include "engine/behaviour.h"

namespace hw {
class SceneObject;
}

namespace game {

class Main : public hw::BehaviourOf<Main> {
 public:
  static constexpr std::string_view kTypeName = "Main";
  static std::span<const hw::Operation<Main>> operations();

  hw::SceneObject* CloseBtn = nullptr;  // bound in the scene; the code never reads it
  hw::SceneObject* InfoPopup = nullptr;
  hw::SceneObject* BtnPlay = nullptr;  // bound in the scene; the code never reads it
  hw::SceneObject* soundBtntouch = nullptr;

  void OpenInfoPopup();
  void ClosePopup();
  // Loads the main scene, which replaces this one.
  void MoveScene();

 private:
  void playButtonSound() const;
};

}  // namespace game
