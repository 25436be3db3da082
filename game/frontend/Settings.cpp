#include "game/frontend/Settings.h"

#include <string>

#include "engine/scene_object.h"
#include "game/access/access.h"
#include "game/access/looks.h"
#include "game/content/words.h"

namespace game {

namespace {

struct Switch {
  // A pointer to member, since the table is constant while the buttons belong to a `Settings`
  // object.
  hw::SceneObject* Settings::*button;
  std::string_view key;
  bool onWhenSet;  // the sound is on while "muted" is not set
};

constexpr Switch kSwitches[] = {
    {&Settings::BtnSettingSound, kMutedSetting, false},
    {&Settings::BtnSettingMotion, kReducedMotionSetting, true},
    {&Settings::BtnSettingText, kLargerTextSetting, true},
};

}  // namespace

std::span<const hw::Operation<Settings>> Settings::operations() {
  static const hw::Operation<Settings> ops[] = {
      {"OpenSettings", &Settings::OpenSettings}, {"CloseSettings", &Settings::CloseSettings},
      {"ToggleSound", &Settings::ToggleSound},   {"ToggleMotion", &Settings::ToggleMotion},
      {"ToggleText", &Settings::ToggleText},
  };
  return ops;
}

void Settings::OpenSettings() {
  soundBtntouch->sound()->play();
  showCaptions();
  SettingsPopup->setActive(true);
}

void Settings::CloseSettings() {
  soundBtntouch->sound()->play();
  SettingsPopup->setActive(false);
}

void Settings::ToggleSound() {
  toggle(kMutedSetting);
}

void Settings::ToggleMotion() {
  toggle(kReducedMotionSetting);
}

void Settings::ToggleText() {
  toggle(kLargerTextSetting);
}

void Settings::toggle(std::string_view key) {
  hw::PreferenceStore& s = settings();
  // Any value other than 0 counts as set, and so does a flip back to 0.
  s.setInt(key, s.getInt(key) != 0 ? 0 : 1);
  soundBtntouch->sound()->play();
  showCaptions();
}

void Settings::update() {
  if (SettingsPopup && SettingsPopup->activeSelf()) showCaptions();
}

// Written only on a change, so an open panel says nothing more in the trace.
void Settings::showCaptions() {
  hw::PreferenceStore& s = settings();
  for (const Switch& sw : kSwitches) {
    hw::SceneObject* button = this->*sw.button;
    if (!button || !button->label()) continue;
    const bool on = (s.getInt(sw.key) != 0) == sw.onWhenSet;
    // The switch's caption is its name, given where it is built, saying how it is set.
    const access::Facts* facts = access::factsOf(*button);
    std::string caption =
        access::fill(facts ? facts->name : std::string_view("{}"), {words::tr(on ? "on" : "off")});
    if (button->label()->text() != caption) button->label()->setText(std::move(caption));
  }
}

}  // namespace game
