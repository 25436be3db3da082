// Behaviours: the game's classes, attached to scene objects and driven by the engine's hooks.
//
//   start step   once, before the object's first frame step, in the first frame in which the
//                object is active in the hierarchy;
//   enable step  every time the object becomes active in the hierarchy (also when its scene
//                loads or it is cloned active);
//   frame step   every frame while the object is active in the hierarchy, once started.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/routine.h"

namespace hw {

class Engine;
class SceneObject;

class Behaviour {
 public:
  virtual ~Behaviour() = default;

  virtual std::string_view typeName() const = 0;
  // Calls the public no-argument operation `name`; false when there is none.
  virtual bool invoke(std::string_view name) = 0;
  virtual bool hasOperation(std::string_view name) const = 0;
  // The names of every public no-argument operation, in declaration order.
  virtual std::vector<std::string_view> operationNames() const = 0;
  virtual std::unique_ptr<Behaviour> clone() const = 0;

  virtual void start() {}
  virtual void onEnable() {}
  virtual void update() {}

  SceneObject& object() const { return *object_; }
  Engine& engine() const;
  bool started() const { return started_; }

  // Runs the routine's first step now and the rest on the engine's clock.
  void startRoutine(Routine routine);
  // Calls operation `name` after `firstDelay` seconds and then every `period` seconds, for as
  // long as this behaviour lives.
  void repeat(std::string name, double firstDelay, double period);

 protected:
  Behaviour() = default;
  // A copy belongs to no object yet and has not started.
  Behaviour(const Behaviour&) {}
  Behaviour& operator=(const Behaviour&) = delete;

 private:
  friend class SceneObject;
  friend class Engine;
  SceneObject* object_ = nullptr;
  bool started_ = false;
};

// A public operation of behaviour type T, callable by name from buttons, repeated calls and
// the script runner.
template <class T>
struct Operation {
  std::string_view name;
  void (T::*call)();
};

// Base for concrete behaviours. T provides:
//   static constexpr std::string_view kTypeName = "...";
//   static std::span<const Operation<T>> operations();   (optional: none by default)
template <class T>
class BehaviourOf : public Behaviour {
 public:
  std::string_view typeName() const override { return T::kTypeName; }
  bool invoke(std::string_view name) override {
    for (const auto& op : T::operations())
      if (op.name == name) {
        (static_cast<T*>(this)->*op.call)();
        return true;
      }
    return false;
  }
  bool hasOperation(std::string_view name) const override {
    for (const auto& op : T::operations())
      if (op.name == name) return true;
    return false;
  }
  std::vector<std::string_view> operationNames() const override {
    std::vector<std::string_view> names;
    for (const auto& op : T::operations()) names.push_back(op.name);
    return names;
  }
  std::unique_ptr<Behaviour> clone() const override {
    return std::make_unique<T>(static_cast<const T&>(*this));
  }
  static std::span<const Operation<T>> operations() { return {}; }
};

}  // namespace hw
