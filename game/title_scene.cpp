#include "game/title_scene.h"

#include <string>

#include "engine/engine.h"
#include "game/access/facts.h"
#include "game/content/text.h"
#include "game/content/words.h"
#include "game/frontend/CornerControls.h"
#include "game/frontend/LanguageChooser.h"
#include "game/frontend/Main.h"
#include "game/frontend/Settings.h"
#include "game/scene_kit.h"

namespace game {

// The logo and play button down the middle, the info button in the top-right corner clear of
// the popup, and the popup over everything with a backdrop that takes the clicks it covers.
void buildTitleScene(hw::Scene& scene, const SceneOptions& options) {
  hw::SceneObject& root = scene.root();

  hw::SceneObject& manager = scene.add("TitleManager");
  Main& main = manager.addBehaviour<Main>();
  hw::SceneObject& sound = manager.addChild("soundBtntouch");
  sound.addSound("btntouch");
  main.soundBtntouch = &sound;

  scenery(scene, "title_background");
  picture(root, "TitleTxt", {640, 470, 0}, {640, 200}, true, "logo");

  main.BtnPlay = &access::control(button(root, "BtnPlay", {640, 190, 0}, {320, 118},
                                         std::string(words::tr("Play")), main, "MoveScene"),
                                  "Play", access::kHeadsUp);
  // On a wider or taller screen the info button keeps to the screen's top right corner.
  access::control(
      iconButton(root, "BtnOpenInfoPopup", {1200, 640, 0}, "icon_info", main, "OpenInfoPopup"),
      "About the game and settings", access::kHeadsUp + 1)
      .anchor = hw::Anchor::TopRight;
  buildCornerControls(scene, options);

  hw::SceneObject& popup = modal(root, "InfoPopup", "InfoPanel", {820, 660}, "popup");
  access::dialog(popup, "About Heartwood", access::closes(main, "ClosePopup"));
  text(popup, "InfoTxt", {0, 20, 0}, {700, 400}, std::string(content::infoText()), 28);
  main.CloseBtn = &access::control(
      iconButton(popup, "CloseBtn", {410, 290, 0}, "icon_close", main, "ClosePopup"), "Close",
      access::kOnTop + 1);
  main.InfoPopup = &popup;
  buildLanguageChooser(scene, popup, {0, -250, 0}, &sound);

  // The settings, over the information popup that opens them: a switch a row, each caption
  // saying how it is set.
  Settings& settings = manager.addBehaviour<Settings>();
  settings.store = options.settings;
  settings.soundBtntouch = &sound;
  access::control(button(popup, "BtnOpenSettings", {-290, 272, 0}, {200, kTouchSide},
                         std::string(words::tr("Settings")), settings, "OpenSettings"),
                  "Settings", access::kOnTop);
  hw::SceneObject& panel = modal(root, "SettingsPopup", "SettingsPanel", {680, 520}, "popup");
  access::dialog(panel, "Settings", access::closes(settings, "CloseSettings"));
  text(panel, "SettingsTitle", {0, 196, 0}, {400, 50}, std::string(words::tr("Settings")), 36);
  constexpr hw::Vec2 kRow{460, kTouchSide};
  settings.BtnSettingSound = &access::captionedControl(
      button(panel, "BtnSettingSound", {0, 86, 0}, kRow, "", settings, "ToggleSound"), "Sound: %s",
      access::kOnTop);
  settings.BtnSettingMotion = &access::captionedControl(
      button(panel, "BtnSettingMotion", {0, -10, 0}, kRow, "", settings, "ToggleMotion"),
      "Reduced motion: %s", access::kOnTop + 1);
  settings.BtnSettingText = &access::captionedControl(
      button(panel, "BtnSettingText", {0, -106, 0}, kRow, "", settings, "ToggleText"),
      "Larger text: %s", access::kOnTop + 2);
  access::control(
      iconButton(panel, "BtnCloseSettings", {290, 210, 0}, "icon_close", settings, "CloseSettings"),
      "Close the settings", access::kOnTop + 5);
  settings.SettingsPopup = &panel;
}

}  // namespace game
