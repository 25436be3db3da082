// What an object is to a player who does not see the canvas or cannot point at it, and what back
// does while it is open: said where the object is built, with the helpers below, right after the
// scene kit's builder that made it. `describe` (access.h) and `Session::back` (game/session.h)
// read nothing else, so a new popup is written in the one file where it is built:
//
//   access::dialog(modal(root, "PopupThing", ...), "The thing", access::closes(gc, "Close"));
//   access::control(iconButton(thing, "BtnCloseThing", ...), "Close the thing", access::kOnTop);
//
// The names are English, each its catalogue entry (po/heartwood.pot), said in the language
// spoken; %d or %s stands for what the control's `detail` gives (the upgrade's cost, a page's
// title).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/scene_object.h"

namespace hw {
class Behaviour;
}

namespace game::access {

// Where a control comes in the reading order (lower first): what lies open on top, the fleeting
// things of the stage, the heads-up, the developer's buttons. Within one order, rows top to
// bottom, then left to right.
inline constexpr int kOnTop = 10, kFleeting = 50, kHeadsUp = 100, kDeveloper = 200;

// What back does while an object is open. The top-most open one that does anything (the last
// drawn, as the tap rule has it) is asked; none on the stage means the story's rule, then the
// title (game/session.h).
struct OnBack {
  enum class Does {
    Passes,  // nothing of its own: back looks under it
    Holds,   // nothing at all (the tutorial is read to its end)
    Calls,   // calls `operation` of `target`, as the popup's close button would
    Clicks,  // clicks `button` while it shows, as a tap on it would
  };
  Does does = Does::Passes;
  hw::Behaviour* target = nullptr;
  std::string_view operation;
  hw::SceneObject* button = nullptr;
};
OnBack closes(hw::Behaviour& target, std::string_view operation);
OnBack clicks(hw::SceneObject& button);
OnBack holds();

struct Facts : hw::ObjectFacts {
  enum class Role {
    None,     // nothing said (a popup that back closes but that is no dialog of its own)
    Control,  // a button, offered while a tap on its middle would press it
    Heart,    // caught by a press at its middle, offered while the ray cast would find it
    Dialog,   // lies open on top while shown: its name and words are read first
    Notice,   // a notice over the game, its words read as it shows
  };
  // How a control's name is said.
  enum class Say {
    Filled,   // `name` in the language spoken, %d or %s filled by `detail`
    Counted,  // `singular` or `name` (the plural) by the number `detail` gives
    Caption,  // its own caption, saying how it is set; `name` while it has none
    English,  // `name` as it is (the developer's controls stay in English)
    Own,      // what `detail` says, in the language spoken (a name that follows a setting)
  };
  Role role = Role::None;
  std::string_view name;
  int order = 0;  // a control's or a notice's place in the reading order
  Say say = Say::Filled;
  std::string_view singular;
  std::function<std::string(const hw::SceneObject&)> detail;
  OnBack back;
};

// The facts given where `o` was built, or null.
const Facts* factsOf(const hw::SceneObject& o);

// Each gives `o` its facts (once: a second call replaces them) and returns it.
using Detail = std::function<std::string(const hw::SceneObject&)>;
hw::SceneObject& control(hw::SceneObject& o, std::string_view name, int order, Detail detail = {});
hw::SceneObject& countedControl(hw::SceneObject& o, std::string_view singular,
                                std::string_view plural, int order, Detail count);
hw::SceneObject& captionedControl(hw::SceneObject& o, std::string_view name, int order);
hw::SceneObject& developerControl(hw::SceneObject& o, std::string_view name);
hw::SceneObject& spokenControl(hw::SceneObject& o, int order, Detail say);
hw::SceneObject& catchable(hw::SceneObject& o, std::string_view name, int order);
hw::SceneObject& dialog(hw::SceneObject& o, std::string_view name, OnBack back = {});
hw::SceneObject& closedByBack(hw::SceneObject& o, OnBack back);
// Notices read together come in `order` (lower first).
hw::SceneObject& notice(hw::SceneObject& o, int order);

}  // namespace game::access
