/*
 * Builds the corner's buttons and ties them to one CornerControls object, whose operations the
 * buttons call by name. The mute state is not held here: it is read from the settings store each
 * time, and the icon is redrawn from it at start and on every update. A change made elsewhere in
 * the same store therefore shows up without a call to this code.
 */
#include "game/frontend/CornerControls.h"

#include <string>

#include "engine/engine.h"
#include "game/access/facts.h"
#include "game/access/looks.h"
#include "game/content/words.h"
#include "game/scene_kit.h"
#include "game/scenes.h"

namespace game {

namespace {

// In the top band, above the hearts' reach (their boxes end at y 588), between the notices
// (which end at x 860) and the upgrade button (which begins at x 1072), so neither ever lies
// over a notice; the menu left of the toggle.
constexpr hw::Vec3 kSoundSpot{1014, 672, 0};
constexpr hw::Vec3 kSaveMenuSpot{914, 672, 0};

}  // namespace

std::span<const hw::Operation<CornerControls>> CornerControls::operations() {
  // Static because the returned span points into this array. The names must match the strings
  // given to iconButton below.
  static const hw::Operation<CornerControls> ops[] = {
      {"ToggleSound", &CornerControls::ToggleSound},
      {"OpenSaveMenu", &CornerControls::OpenSaveMenu},
  };
  return ops;
}

bool CornerControls::muted() {
  return settings().getInt(kMutedSetting) != 0;
}

// Any nonzero value counts as muted, so a stored 2 becomes 0 here and the next press writes 1.
void CornerControls::ToggleSound() {
  settings().setInt(kMutedSetting, muted() ? 0 : 1);
  showSound();
}

void CornerControls::OpenSaveMenu() {
  if (saveMenu) saveMenu->open();
}

// Runs every frame, so the sprite is assigned only when it differs. Without a sound toggle
// soundIcon stays null and this does nothing.
void CornerControls::showSound() {
  if (!soundIcon || !soundIcon->image()) return;
  const char* sprite = muted() ? "icon_sound_off" : "icon_sound_on";
  if (soundIcon->image()->sprite != sprite) soundIcon->image()->sprite = sprite;
}

void buildCornerControls(hw::Scene& scene, const SceneOptions& options) {
  hw::SceneObject& root = scene.root();
  auto& corner = scene.add("CornerControls").addBehaviour<CornerControls>();
  corner.store = options.settings;
  corner.saveMenu = options.saveMenu;
  if (corner.saveMenu) {
    hw::SceneObject& menu =
        iconButton(root, std::string(CornerControls::kSaveMenuName), kSaveMenuSpot, "icon_menu",
                   corner, "OpenSaveMenu", true, kTouchSide);
    access::spokenControl(menu, access::kHeadsUp + 6, [](const hw::SceneObject&) {
      return std::string(words::trIn("page", "Saved game: export or import"));
    }).anchor = hw::Anchor::TopRight;
  }
  if (!options.soundToggle) return;
  hw::SceneObject& sound = iconButton(root, std::string(CornerControls::kSoundName), kSoundSpot,
                                      "icon_sound_on", corner, "ToggleSound", true, kTouchSide);
  corner.soundIcon = sound.child("Icon");
  // The label is worked out from the setting when asked for, so it follows each toggle. The lambda
  // holds a reference to corner, which must outlive the control.
  access::spokenControl(sound, access::kHeadsUp + 6, [&corner](const hw::SceneObject&) {
    return std::string(words::trIn("page", corner.muted() ? "Sound off" : "Sound on"));
  }).anchor = hw::Anchor::TopRight;
}

}  // namespace game
