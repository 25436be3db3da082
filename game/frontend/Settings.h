// The settings panel, opened from the title's information popup: the sound, reduced motion and
// larger text, each a switch whose caption says how it is set. They are the front end's own
// settings (game/access/looks.h has their keys), kept where it keeps the sound setting, never
// in the saved game; the front end reads them back as it draws and plays.
#pragma once

#include <span>
#include <string_view>

#include "engine/behaviour.h"
#include "engine/prefs.h"

namespace hw {
class SceneObject;
}

namespace game {

class Settings : public hw::BehaviourOf<Settings> {
 public:
  static constexpr std::string_view kTypeName = "Settings";
  static std::span<const hw::Operation<Settings>> operations();

  // The front end's settings; null keeps them for this scene only.
  hw::PreferenceStore* store = nullptr;
  hw::SceneObject* SettingsPopup = nullptr;
  hw::SceneObject* BtnSettingSound = nullptr;
  hw::SceneObject* BtnSettingMotion = nullptr;
  hw::SceneObject* BtnSettingText = nullptr;
  hw::SceneObject* soundBtntouch = nullptr;

  void OpenSettings();
  void CloseSettings();
  void ToggleSound();
  void ToggleMotion();
  void ToggleText();
  // The front end may change a setting too (its sound toggle, M): the open panel follows.
  void update() override;

 private:
  hw::PreferenceStore& settings() { return store ? *store : own_; }
  void toggle(std::string_view key);
  void showCaptions();

  hw::MemoryPreferenceStore own_;
};

}  // namespace game
