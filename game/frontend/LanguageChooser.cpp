/*
 * Builds the language button and its list, and switches language by loading the title scene again.
 * Captions are fetched as the scene is built, so a new language shows only after a rebuild. A pick
 * therefore chooses the language, sets a file-level flag that outlives the old scene, and loads
 * the title; the new chooser's start() takes the flag and opens the panel.
 */
#include "game/frontend/LanguageChooser.h"

#include <string>

#include "engine/engine.h"
#include "game/access/facts.h"
#include "game/content/words.h"
#include "game/scene_kit.h"
#include "game/scenes.h"

namespace game {

namespace {

// Set by a pick, taken by the title it builds: that title opens its panel at once.
bool g_reopen = false;

}  // namespace

std::span<const hw::Operation<LanguageChooser>> LanguageChooser::operations() {
  static const hw::Operation<LanguageChooser> ops[] = {
      {"OpenLanguageList", &LanguageChooser::OpenLanguageList},
      {"CloseLanguageList", &LanguageChooser::CloseLanguageList},
  };
  return ops;
}

std::span<const hw::Operation<LanguagePick>> LanguagePick::operations() {
  static const hw::Operation<LanguagePick> ops[] = {{"Pick", &LanguagePick::Pick}};
  return ops;
}

void LanguageChooser::playButtonSound() const {
  if (soundBtntouch) soundBtntouch->sound()->play();
}

// The flag is cleared before Panel is checked, so one pick reopens the panel at most once and
// later visits to the title start with it closed.
void LanguageChooser::start() {
  if (!g_reopen) return;
  g_reopen = false;
  if (Panel) Panel->setActive(true);
}

void LanguageChooser::OpenLanguageList() {
  playButtonSound();
  LanguageList->setActive(true);
}

void LanguageChooser::CloseLanguageList() {
  playButtonSound();
  LanguageList->setActive(false);
}

// An unknown code is treated like the current language: the list just closes. That path leaves the
// sound to CloseLanguageList, so a tap plays it once either way. Languages are compared by
// address, so byCode and current must hand out the same objects.
void LanguageChooser::pick(std::string_view code) {
  const words::Language* language = words::byCode(code);
  if (!language || language == &words::current()) {
    CloseLanguageList();
    return;
  }
  playButtonSound();
  words::choose(*language);
  // Set before the load, so the new title's start() finds it.
  g_reopen = true;
  engine().loadScene(kTitleScene);
}

void LanguagePick::Pick() {
  chooser->pick(code);
}

LanguageChooser& buildLanguageChooser(hw::Scene& scene, hw::SceneObject& panel, hw::Vec3 pos,
                                      hw::SceneObject* sound) {
  using hw::SceneObject;
  auto& chooser = scene.add("LanguageChooser").addBehaviour<LanguageChooser>();
  chooser.Panel = &panel;
  chooser.soundBtntouch = sound;

  // On the panel: what it is, and the language spoken now on the button that changes it.
  text(panel, "LanguageLabel", {pos.x - 190, pos.y, 0}, {220, 60},
       std::string(words::tr("Language")), 28);
  SceneObject& open = button(panel, "BtnLanguage", {pos.x + 120, pos.y, 0}, {340, kTouchSide},
                             std::string(words::current().name), chooser, "OpenLanguageList");
  open.label()->fontSize = 28;
  access::captionedControl(open, "Language", access::kOnTop + 3);

  // The list: every language in three columns, the one spoken now marked by its own look.
  // Back closes the list; it is read as part of the popup that opened it.
  SceneObject& list = modal(scene.root(), "LanguageList", "LanguagePanel", {1000, 620}, "popup");
  access::closedByBack(list, access::closes(chooser, "CloseLanguageList"));
  text(list, "LanguageListTitle", {0, 250, 0}, {700, 56}, std::string(words::tr("Language")), 36);
  access::control(iconButton(list, "BtnCloseLanguageList", {450, 260, 0}, "icon_close", chooser,
                             "CloseLanguageList"),
                  "Close the languages", access::kOnTop + 5);
  constexpr float kColumn = 310, kRow = 100;
  const auto all = words::languages();
  for (size_t i = 0; i < all.size(); ++i) {
    // Cast before subtracting: i % 3 is unsigned, and 0 - 1 would wrap round. Entry 4 lands at x
    // 0, y 50: middle column, second row.
    const float x = (static_cast<float>(i % 3) - 1) * kColumn;
    const float y = 150 - static_cast<float>(i / 3) * kRow;
    auto& pick = scene.add("LanguagePick").addBehaviour<LanguagePick>();
    pick.chooser = &chooser;
    // A view, not a copy: the language table's text must outlive this pick.
    pick.code = all[i].code;
    SceneObject& b = button(list, "BtnLanguage_" + std::string(all[i].code), {x, y, 0},
                            {290, kTouchSide}, std::string(all[i].name), pick, "Pick");
    b.label()->fontSize = 28;
    access::captionedControl(b, "Language", access::kOnTop + 3);
    if (&all[i] == &words::current()) b.image()->sprite = "button_pressed";
  }
  // OpenLanguageList and CloseLanguageList use this pointer unchecked, so it must be set before
  // either can be called.
  chooser.LanguageList = &list;
  return chooser;
}

}  // namespace game
