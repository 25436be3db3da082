/*
 * Builds the facts that tell the access layer what a scene object is and what back does while it
 * is open. Each helper fills a Facts value and passes it to give, which hangs it on the object as
 * shared, read-only data. factsOf reads it back for describe and the focus logic.
 */
#include "game/access/facts.h"

#include <memory>
#include <utility>

namespace game::access {

namespace {

hw::SceneObject& give(hw::SceneObject& o, Facts facts) {
  o.setFacts(std::make_shared<const Facts>(std::move(facts)));
  return o;
}

// A control's facts: its name, its place in the reading order and how its name is said.
Facts controlFacts(std::string_view name, int order, Facts::Say say, Detail detail = {}) {
  Facts f;
  f.role = Facts::Role::Control;
  // Only a view is kept, so the text must outlive the object's facts, as a string literal does.
  f.name = name;
  f.order = order;
  f.say = say;
  f.detail = std::move(detail);
  return f;
}

}  // namespace

OnBack closes(hw::Behaviour& target, std::string_view operation) {
  OnBack back;
  back.does = OnBack::Does::Calls;
  back.target = &target;
  back.operation = operation;
  return back;
}

OnBack clicks(hw::SceneObject& button) {
  OnBack back;
  back.does = OnBack::Does::Clicks;
  back.button = &button;
  return back;
}

OnBack holds() {
  OnBack back;
  back.does = OnBack::Does::Holds;
  return back;
}

// The cast is unchecked: another kind of ObjectFacts on an object would be misread here.
const Facts* factsOf(const hw::SceneObject& o) {
  // Only the game gives an object facts, and only through these helpers.
  return static_cast<const Facts*>(o.facts());
}

hw::SceneObject& control(hw::SceneObject& o, std::string_view name, int order, Detail detail) {
  return give(o, controlFacts(name, order, Facts::Say::Filled, std::move(detail)));
}

hw::SceneObject& countedControl(hw::SceneObject& o, std::string_view singular,
                                std::string_view plural, int order, Detail count) {
  // The plural travels in `name`; nameOf parses what `count` returns with std::stol, which throws
  // on text with no leading number.
  Facts f = controlFacts(plural, order, Facts::Say::Counted, std::move(count));
  f.singular = singular;
  return give(o, std::move(f));
}

hw::SceneObject& captionedControl(hw::SceneObject& o, std::string_view name, int order) {
  return give(o, controlFacts(name, order, Facts::Say::Caption));
}

hw::SceneObject& developerControl(hw::SceneObject& o, std::string_view name) {
  return give(o, controlFacts(name, kDeveloper, Facts::Say::English));
}

hw::SceneObject& spokenControl(hw::SceneObject& o, int order, Detail say) {
  return give(o, controlFacts({}, order, Facts::Say::Own, std::move(say)));
}

hw::SceneObject& catchable(hw::SceneObject& o, std::string_view name, int order) {
  Facts f;
  f.role = Facts::Role::Heart;
  f.name = name;
  f.order = order;
  return give(o, std::move(f));
}

// Focus::follow tells dialogs apart by their translated name, so each needs a distinct, non-empty
// one.
hw::SceneObject& dialog(hw::SceneObject& o, std::string_view name, OnBack back) {
  Facts f;
  f.role = Facts::Role::Dialog;
  f.name = name;
  f.back = back;
  return give(o, std::move(f));
}

// The role stays None, so describe lists neither a control nor a dialog for it.
hw::SceneObject& closedByBack(hw::SceneObject& o, OnBack back) {
  Facts f;
  f.back = back;
  return give(o, std::move(f));
}

hw::SceneObject& notice(hw::SceneObject& o, int order) {
  Facts f;
  f.role = Facts::Role::Notice;
  f.order = order;
  return give(o, std::move(f));
}

}  // namespace game::access
