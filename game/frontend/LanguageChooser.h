// The language chooser: a button showing the language spoken now, which opens a list of every
// language in its own words. A pick speaks that language from then on, tells the front end
// (which remembers it beside the sound setting, never in the saved game) and builds the title
// again in it, with the information popup open where the player left it.
//
// It is one piece, built by `buildLanguageChooser` under whatever panel it is given; the list
// lies over the whole canvas, so it can move to another panel without changing.
#pragma once

#include <span>
#include <string_view>

#include "engine/behaviour.h"
#include "engine/math.h"

namespace hw {
class Scene;
class SceneObject;
}  // namespace hw

namespace game {

class LanguageChooser : public hw::BehaviourOf<LanguageChooser> {
 public:
  static constexpr std::string_view kTypeName = "LanguageChooser";
  static std::span<const hw::Operation<LanguageChooser>> operations();

  hw::SceneObject* LanguageList = nullptr;  // the list popup, hidden while closed
  hw::SceneObject* Panel = nullptr;         // the panel the button sits on, opened after a pick
  hw::SceneObject* soundBtntouch = nullptr;

  void start() override;
  void OpenLanguageList();
  void CloseLanguageList();
  // Speaks `code` and builds the title again; only closes the list for the language spoken.
  void pick(std::string_view code);

 private:
  void playButtonSound() const;
};

// One language's button in the list.
class LanguagePick : public hw::BehaviourOf<LanguagePick> {
 public:
  static constexpr std::string_view kTypeName = "LanguagePick";
  static std::span<const hw::Operation<LanguagePick>> operations();

  LanguageChooser* chooser = nullptr;
  std::string_view code;

  void Pick();
};

// The chooser's button at `pos` on `panel`, and its list over the whole canvas. `sound` is the
// button sound's object.
LanguageChooser& buildLanguageChooser(hw::Scene& scene, hw::SceneObject& panel, hw::Vec3 pos,
                                      hw::SceneObject* sound);

}  // namespace game
