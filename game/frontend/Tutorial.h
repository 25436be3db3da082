// The four-page tutorial overlay of the main scene. The stage controller opens it on a first
// start; buttons on the pages turn to the next page and close it.
#pragma once

#include <span>
#include <string_view>

#include "engine/behaviour.h"

namespace hw {
class SceneObject;
}

namespace game {

class Tutorial : public hw::BehaviourOf<Tutorial> {
 public:
  static constexpr std::string_view kTypeName = "Tutorial";
  static std::span<const hw::Operation<Tutorial>> operations();

  hw::SceneObject* TutorialAll = nullptr;
  hw::SceneObject* Tutorial1 = nullptr;
  hw::SceneObject* Tutorial2 = nullptr;
  hw::SceneObject* Tutorial3 = nullptr;
  hw::SceneObject* Tutorial4 = nullptr;
  // The page buttons; the scene binds them, the code never reads them.
  hw::SceneObject* TutorialBtn1 = nullptr;
  hw::SceneObject* TutorialBtn2 = nullptr;
  hw::SceneObject* TutorialBtn3 = nullptr;
  hw::SceneObject* TutorialBtn4 = nullptr;
  hw::SceneObject* soundBtntouch = nullptr;

  void LoadTutorial1();
  void LoadTutorial2();
  void LoadTutorial3();
  void LoadTutorial4();
  void CloseTutorial();

 private:
  void playButtonSound() const;
};

}  // namespace game
