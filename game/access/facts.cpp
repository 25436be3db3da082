#include "game/access/facts.h"

#include <memory>
#include <utility>

namespace game::access {

namespace {

hw::SceneObject& give(hw::SceneObject& o, Facts facts) {
  o.setFacts(std::make_shared<const Facts>(std::move(facts)));
  return o;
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

const Facts* factsOf(const hw::SceneObject& o) {
  // Only the game gives an object facts, and only through these helpers.
  return static_cast<const Facts*>(o.facts());
}

hw::SceneObject& control(hw::SceneObject& o, std::string_view name, int order, Detail detail) {
  Facts f;
  f.role = Facts::Role::Control;
  f.name = name;
  f.order = order;
  f.detail = std::move(detail);
  return give(o, std::move(f));
}

hw::SceneObject& countedControl(hw::SceneObject& o, std::string_view singular,
                                std::string_view plural, int order, Detail count) {
  Facts f;
  f.role = Facts::Role::Control;
  f.name = plural;
  f.order = order;
  f.say = Facts::Say::Counted;
  f.singular = singular;
  f.detail = std::move(count);
  return give(o, std::move(f));
}

hw::SceneObject& captionedControl(hw::SceneObject& o, std::string_view name, int order) {
  Facts f;
  f.role = Facts::Role::Control;
  f.name = name;
  f.order = order;
  f.say = Facts::Say::Caption;
  return give(o, std::move(f));
}

hw::SceneObject& developerControl(hw::SceneObject& o, std::string_view name) {
  Facts f;
  f.role = Facts::Role::Control;
  f.name = name;
  f.order = kDeveloper;
  f.say = Facts::Say::English;
  return give(o, std::move(f));
}

hw::SceneObject& spokenControl(hw::SceneObject& o, int order, Detail say) {
  Facts f;
  f.role = Facts::Role::Control;
  f.order = order;
  f.say = Facts::Say::Own;
  f.detail = std::move(say);
  return give(o, std::move(f));
}

hw::SceneObject& catchable(hw::SceneObject& o, std::string_view name, int order) {
  Facts f;
  f.role = Facts::Role::Heart;
  f.name = name;
  f.order = order;
  return give(o, std::move(f));
}

hw::SceneObject& dialog(hw::SceneObject& o, std::string_view name, OnBack back) {
  Facts f;
  f.role = Facts::Role::Dialog;
  f.name = name;
  f.back = back;
  return give(o, std::move(f));
}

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
