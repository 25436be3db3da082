// The two controls in the top right corner of both scenes, beside the heads-up: the sound
// toggle, and on the web the saved game's menu button (the window's command line serves
// instead). Scene controls like any other: covered (and so dimmed) by what opens over them,
// reached by Tab and the accessible layer, held to the screen's top right corner. Neither plays
// a sound or writes a log line; the toggle is the one writer of the "muted" setting, which the
// front end reads back as it plays, kept in the front end's settings, never in the saved game.
#pragma once

#include <span>
#include <string_view>

#include "engine/behaviour.h"
#include "engine/prefs.h"

namespace hw {
class Scene;
class SceneObject;
}  // namespace hw

namespace game {

class SaveMenu;
struct SceneOptions;

class CornerControls : public hw::BehaviourOf<CornerControls> {
 public:
  static constexpr std::string_view kTypeName = "CornerControls";
  static std::span<const hw::Operation<CornerControls>> operations();

  // The object names, which no script or other object of the game uses.
  static constexpr std::string_view kSoundName = "CornerSound";
  static constexpr std::string_view kSaveMenuName = "CornerSaveMenu";

  // The front end's settings; null keeps them for this scene only.
  hw::PreferenceStore* store = nullptr;
  hw::SceneObject* soundIcon = nullptr;
  // The front end's saved-game menu, or null.
  SaveMenu* saveMenu = nullptr;

  void ToggleSound();
  void OpenSaveMenu();
  bool muted();
  // The icon follows the setting, however it changed (the settings panel, the window's M key).
  void start() override { showSound(); }
  void update() override { showSound(); }

 private:
  hw::PreferenceStore& settings() { return store ? *store : own_; }
  void showSound();
  hw::MemoryPreferenceStore own_;
};

// Builds both controls (the menu button only where `options.saveMenu` is given) under the
// scene's root, where they are drawn: after the heads-up, before anything that opens over it.
void buildCornerControls(hw::Scene& scene, const SceneOptions& options);

}  // namespace game
