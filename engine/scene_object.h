// Scene objects and the widgets they carry.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/events.h"
#include "engine/math.h"
#include "engine/view.h"

namespace hw {

class Behaviour;
class Scene;
class SceneObject;

// Widgets live on a scene object; every write goes through a setter so the engine can report it.
class Image {
 public:
  const Color& color() const { return color_; }
  void setColor(Color c);
  bool enabled() const { return enabled_; }
  void setEnabled(bool on);

  std::string sprite;  // which picture the front end draws

 private:
  friend class SceneObject;
  SceneObject* owner_ = nullptr;
  Color color_;
  bool enabled_ = true;
};

class TextLabel {
 public:
  const std::string& text() const { return text_; }
  void setText(std::string text);
  const Color& color() const { return color_; }
  void setColor(Color c);
  bool enabled() const { return enabled_; }
  void setEnabled(bool on);

  float fontSize = 32;
  // Room the words keep clear inside the object's box on every side, in the object's units:
  // on a button, its rounded face.
  float margin = 0;

 private:
  friend class SceneObject;
  SceneObject* owner_ = nullptr;
  std::string text_;
  Color color_;
  bool enabled_ = true;
};

// A click calls each bound operation in turn, by name, on its behaviour.
struct ButtonAction {
  Behaviour* target;
  std::string operation;
};

class Button {
 public:
  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  const std::vector<ButtonAction>& actions() const { return actions_; }
  // Binds a public operation of `target`; an unknown name is a scene-building error (throws).
  void bind(Behaviour& target, std::string_view operation);
  void click() const;

 private:
  friend class SceneObject;
  SceneObject* owner_ = nullptr;
  std::vector<ButtonAction> actions_;
  bool enabled_ = true;
};

class SoundSource {
 public:
  void play() const;
  std::string clip;  // which prepared sound the front end plays

 private:
  friend class SceneObject;
  SceneObject* owner_ = nullptr;
};

// An axis-aligned box centred on the object, `size` scaled by the object's world scale.
class BoxCollider {
 public:
  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  Vec3 size{1, 1, 1};

 private:
  friend class SceneObject;
  SceneObject* owner_ = nullptr;
  bool enabled_ = true;
};

// What the game says about an object beyond how it is drawn (what it is called to a player who
// does not see the canvas, what back does while it is open...), given where the object is
// built. The engine only carries it, shared by an object's clones; the game reads it.
struct ObjectFacts {
  virtual ~ObjectFacts() = default;
};

class SceneObject : public std::enable_shared_from_this<SceneObject> {
 public:
  explicit SceneObject(std::string name);
  ~SceneObject();
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }

  // Own flag, and whether this object and all its ancestors are active.
  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const;
  // Writes the own flag. Objects that become active run their enable steps at once; objects
  // that become inactive lose their behaviours' routines.
  void setActive(bool on);

  using Children = std::vector<std::shared_ptr<SceneObject>>;
  using Behaviours = std::vector<std::unique_ptr<Behaviour>>;
  // A new object outside any scene.
  static std::shared_ptr<SceneObject> make(std::string name);

  SceneObject* parent() const { return parent_; }
  const Children& children() const { return children_; }
  SceneObject* child(std::string_view name) const;  // direct child by name
  // Creates a child at the end of the sibling list, at local position `pos`.
  SceneObject& addChild(std::string name, Vec3 pos = {});
  // Moves this object under `newParent` (nullptr: the scene root), keeping its world placement.
  // A destroyed object stays where it is until it leaves; one put under a destroyed object
  // stops at once and leaves with it.
  void setParent(SceneObject* newParent);
  void setAsFirstSibling();
  int siblingIndex() const;

  Vec3 localPosition() const { return localPos_; }
  void setLocalPosition(Vec3 p);
  Quat localRotation() const { return localRot_; }
  void setLocalRotation(Quat q);
  Vec3 localScale() const { return localScale_; }
  void setLocalScale(Vec3 s);
  Vec3 worldPosition() const;
  void setWorldPosition(Vec3 p);
  Quat worldRotation() const;
  Vec3 worldScale() const;

  // The rectangle a widget takes on the canvas, centred on the object, before scaling.
  Vec2 size;
  // Where the object is held on a screen that is not the canvas's shape (engine/view.h).
  Anchor anchor = Anchor::None;
  // The anchor it is drawn by: its own, else its parent's (children ride along with an edge),
  // except that only the object anchored to the screen itself stretches with it.
  Anchor placedAnchor() const;

  Image& addImage();
  TextLabel& addLabel(std::string text = {});
  Button& addButton();
  SoundSource& addSound(std::string clip);
  BoxCollider& addCollider(Vec3 size);
  Image* image() const { return image_.get(); }
  TextLabel* label() const { return label_.get(); }
  Button* button() const { return button_.get(); }
  SoundSource* sound() const { return sound_.get(); }
  BoxCollider* collider() const { return collider_.get(); }
  const ObjectFacts* facts() const { return facts_.get(); }
  void setFacts(std::shared_ptr<const ObjectFacts> facts) { facts_ = std::move(facts); }
  // A body gathers the colliders below it: the ray cast reports the body's object.
  bool isBody() const { return body_; }
  void setBody(bool on) { body_ = on; }

  template <class T, class... Args>
  T& addBehaviour(Args&&... args) {
    auto b = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *b;
    attach(std::move(b));
    return ref;
  }
  const Behaviours& behaviours() const { return behaviours_; }
  template <class T>
  T* find() const {
    for (auto& b : behaviours_)
      if (auto* t = dynamic_cast<T*>(b.get())) return t;
    return nullptr;
  }

  Scene* scene() const { return scene_; }
  bool destroyed() const { return destroyed_; }
  std::weak_ptr<SceneObject> weak() { return weak_from_this(); }

  // A deep copy of this object and its subtree, behaviours and widgets included, outside any
  // scene. Button bindings and behaviour fields are copied as they are.
  std::shared_ptr<SceneObject> cloneTree() const;

  // Visits this object and its subtree in hierarchy order (parents before children, siblings
  // in order). The callback may not change the hierarchy.
  void visit(const std::function<void(SceneObject&)>& fn);

 private:
  friend class Scene;
  friend class Engine;
  void attach(std::unique_ptr<Behaviour> b);
  void adopt(std::shared_ptr<SceneObject> child, size_t index);
  std::shared_ptr<SceneObject> detach();
  // Takes each of `objects` out of its parent's children, as `detach` one by one would, in one
  // pass over each parent's children.
  static void detachAll(const std::vector<std::shared_ptr<SceneObject>>& objects);
  void setScene(Scene* scene);
  void report(EventKind kind, bool flag = false, std::string text = {}) const;
  void reportDetail(EventKind kind, const float* v, int n, const char* text = "") const;

  bool active_ = true;
  bool body_ = false;
  bool destroyed_ = false;
  bool leaving_ = false;  // during detachAll: this object leaves its parent...
  bool pruning_ = false;  // ...and this one has children leaving
  bool repeats_ = false;  // a behaviour here has set up a repeated call
  std::string name_;
  SceneObject* parent_ = nullptr;
  Scene* scene_ = nullptr;
  Children children_;
  Behaviours behaviours_;
  std::unique_ptr<Image> image_;
  std::unique_ptr<TextLabel> label_;
  std::unique_ptr<Button> button_;
  std::unique_ptr<SoundSource> sound_;
  std::unique_ptr<BoxCollider> collider_;
  std::shared_ptr<const ObjectFacts> facts_;  // shared by the object's clones
  Vec3 localPos_;
  Quat localRot_;
  Vec3 localScale_{1, 1, 1};

  friend class Image;
  friend class TextLabel;
  friend class Button;
  friend class SoundSource;
  friend class BoxCollider;
};

}  // namespace hw
