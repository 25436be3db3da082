// The game's two scenes, built as data: 0 the title scene, 1 the main scene.
#pragma once

namespace hw {
class Engine;
class PreferenceStore;
}  // namespace hw

namespace game {

inline constexpr int kTitleScene = 0;
inline constexpr int kMainScene = 1;

// The front end's saved-game menu (the web page's dialog), which the scenes' button opens.
class SaveMenu {
 public:
  virtual ~SaveMenu() = default;
  virtual void open() = 0;
};

// How this run builds the scenes.
struct SceneOptions {
  // Developer mode: the cheat and reset buttons of the stage are shown, with a marker saying
  // so. Off for players, who find the buttons in the scene but hidden (still bound, so `call`
  // reaches their operations); the headless runner turns it on so scripts can press them.
  bool developer = false;
  // The front end's own settings (sound, reduced motion, larger text), which the title's
  // settings panel shows and changes; never the saved game. Not owned. Null: the panel keeps
  // them for as long as it is open.
  hw::PreferenceStore* settings = nullptr;
  // The front end's saved-game menu, not owned; given, the scenes carry a button for it beside
  // the sound toggle. The window has none: its command line serves.
  SaveMenu* saveMenu = nullptr;
  // Whether the scenes carry the sound toggle; off while a front end still draws its own.
  bool soundToggle = true;
};

void registerScenes(hw::Engine& engine, SceneOptions options = {});

}  // namespace game
