/*
 * Keeps a tree of scene objects with their widgets and behaviours, and tells the engine what
 * changes in it. A parent owns its children through shared pointers, while a child points back
 * with a plain parent_ that has to be cleared or replaced whenever the two part. Setters store the
 * new value first and then report it as an event, which goes out through the scene's engine. World
 * position, rotation and scale are worked out from the parents on each call, so moving a parent
 * needs no update below it.
 */
#include "engine/scene_object.h"

#include <algorithm>
#include <stdexcept>

#include "engine/behaviour.h"
#include "engine/engine.h"

namespace hw {

// --- widgets

void Image::setColor(Color c) {
  color_ = c;
  // Reads four floats starting at r, so Color must keep r, g, b and a next to each other in this
  // order.
  if (owner_) owner_->reportDetail(EventKind::Color, &c.r, 4);
}
void Image::setEnabled(bool on) {
  enabled_ = on;
  if (owner_) owner_->report(EventKind::Image, on);
}

void TextLabel::setText(std::string text) {
  text_ = std::move(text);
  if (owner_) owner_->report(EventKind::Text, false, text_);
}
void TextLabel::setColor(Color c) {
  color_ = c;
  // An image's colour goes out as the same kind of event; the text "label" tells the two apart.
  if (owner_) owner_->reportDetail(EventKind::Color, &c.r, 4, "label");
}
void TextLabel::setEnabled(bool on) {
  enabled_ = on;
  if (owner_) owner_->report(EventKind::Label, on);
}

void Button::setEnabled(bool on) {
  enabled_ = on;
  if (owner_) owner_->report(EventKind::Button, on);
}
void Button::bind(Behaviour& target, std::string_view operation) {
  // Checked when binding, so a wrong operation name fails here rather than at the first click.
  if (!target.hasOperation(operation))
    throw std::logic_error(std::string(target.typeName()) + " has no operation " +
                           std::string(operation));
  actions_.push_back({&target, std::string(operation)});
}
void Button::click() const {
  // Copy first: an action may change the scene, this button included.
  auto actions = actions_;
  for (const auto& a : actions) a.target->invoke(a.operation);
}

void SoundSource::play() const {
  if (owner_ && owner_->scene()) owner_->scene()->engine().playSound(*owner_);
}

void BoxCollider::setEnabled(bool on) {
  enabled_ = on;
  if (owner_) owner_->report(EventKind::Collider, on);
}

// --- scene objects

SceneObject::SceneObject(std::string name) : name_(std::move(name)) {}

// Objects need a shared_ptr owner, because setParent calls shared_from_this on one that has no
// parent.
std::shared_ptr<SceneObject> SceneObject::make(std::string name) {
  return std::make_shared<SceneObject>(std::move(name));
}
SceneObject::~SceneObject() {
  // A child held elsewhere outlives this object: it must not point at it.
  for (auto& c : children_) c->parent_ = nullptr;
}

void SceneObject::report(EventKind kind, bool flag, std::string text) const {
  // Outside a scene there is no engine to tell, so a tree can be built or cloned without any
  // events.
  if (!scene_) return;
  Event e{kind};
  e.name = name();
  e.flag = flag;
  e.text = std::move(text);
  scene_->engine().emit(std::move(e));
}

void SceneObject::reportDetail(EventKind kind, const float* v, int n, const char* text) const {
  // Asked before the event is built, so the name and text are not copied when nobody wants the
  // detail.
  if (!scene_ || !scene_->engine().wantsDetail()) return;
  Event e{kind};
  e.name = name();
  e.text = text;
  std::copy(v, v + n, e.values);
  scene_->engine().emit(std::move(e));
}

bool SceneObject::activeInHierarchy() const {
  for (const SceneObject* o = this; o; o = o->parent_)
    if (!o->active_) return false;
  return true;
}

// The engine hears only of a change in the effective state. Switching on a child of an inactive
// parent emits the Active event, but before and after are both false, so objectBecameActive is not
// called.
void SceneObject::setActive(bool on) {
  bool before = activeInHierarchy();
  active_ = on;
  report(EventKind::Active, on);
  bool after = activeInHierarchy();
  if (before == after || !scene_) return;
  if (after)
    scene_->engine().objectBecameActive(*this);
  else
    scene_->engine().objectBecameInactive(*this);
}

SceneObject* SceneObject::child(std::string_view name) const {
  for (auto& c : children_)
    if (c->name() == name) return c.get();
  return nullptr;
}

SceneObject& SceneObject::addChild(std::string name, Vec3 pos) {
  auto c = make(std::move(name));
  // Written directly, before the child joins the scene, so no Position event is sent for it.
  c->localPos_ = pos;
  adopt(c, children_.size());
  return *c;
}

// Does not take the child out of an earlier parent's list; detach must have done that. An index
// past the end appends: 9 among 3 children becomes 3.
void SceneObject::adopt(std::shared_ptr<SceneObject> child, size_t index) {
  if (destroyed_ && scene_) scene_->engine().objectJoinedDestroyed(*child);
  child->parent_ = this;
  child->setScene(scene_);
  children_.insert(children_.begin() + static_cast<long>(std::min(index, children_.size())),
                   std::move(child));
}

std::shared_ptr<SceneObject> SceneObject::detach() {
  std::shared_ptr<SceneObject> self;
  if (parent_) {
    auto& sib = parent_->children_;
    auto it = std::find_if(sib.begin(), sib.end(), [&](auto& c) { return c.get() == this; });
    if (it != sib.end()) {
      // Copied before the erase, since the list may hold the last reference and this object would
      // otherwise be destroyed in the middle of its own method.
      self = *it;
      sib.erase(it);
    }
  }
  parent_ = nullptr;
  return self;
}

// Marks first and sweeps after, so each parent's list is gone through once however many of its
// children leave. pruning_ keeps a parent from being listed twice, and an object given twice is
// merely marked again. The caller's pointers keep the objects alive during the sweep.
void SceneObject::detachAll(const std::vector<std::shared_ptr<SceneObject>>& objects) {
  std::vector<SceneObject*> parents;
  for (const auto& o : objects) {
    SceneObject* p = o->parent_;
    if (!p) continue;
    o->leaving_ = true;
    if (!p->pruning_) {
      p->pruning_ = true;
      parents.push_back(p);
    }
  }
  // Each child is looked at exactly once, so a leaving one is let go of right there.
  for (SceneObject* p : parents) {
    std::erase_if(p->children_, [](const auto& c) {
      if (!c->leaving_) return false;
      c->leaving_ = false;
      c->parent_ = nullptr;
      return true;
    });
    p->pruning_ = false;
  }
}

void SceneObject::setScene(Scene* scene) {
  scene_ = scene;
  for (auto& c : children_) c->setScene(scene);
}

void SceneObject::setParent(SceneObject* newParent) {
  if (destroyed_) return;  // it leaves where it is, with what it was destroyed with
  if (!newParent && scene_) newParent = &scene_->root();
  // Starts at the new parent itself, so an object cannot be its own parent either. It throws
  // before anything has changed.
  for (SceneObject* p = newParent; p; p = p->parent_)
    if (p == this) throw std::logic_error("an object cannot become its own descendant");
  // Must be read before detach, while the old parents still count towards them.
  Vec3 wp = worldPosition();
  Quat wr = worldRotation();
  Vec3 ws = worldScale();
  bool wasActive = activeInHierarchy();
  auto self = detach();
  if (!self) self = shared_from_this();
  if (newParent) newParent->adopt(self, newParent->children_.size());
  if (parent_) {
    Quat pr = parent_->worldRotation();
    Vec3 ps = parent_->worldScale();
    localRot_ = pr.inverse() * wr;
    localScale_ = div(ws, ps);
    // Undoes worldPosition in reverse: subtract, turn back, then divide. With an unrotated parent
    // at x = 10 and scale 2, world x = 16 gives (16 - 10) / 2 = 3, and 10 + 2 * 3 is 16 again. On
    // an axis where the parent's scale is 0, div gives 0.
    localPos_ = div(pr.inverse().rotate(wp - parent_->worldPosition()), ps);
  } else {
    localPos_ = wp;
    localRot_ = wr;
    localScale_ = ws;
  }
  bool isActive = activeInHierarchy();
  if (wasActive != isActive && scene_) {
    if (isActive)
      scene_->engine().objectBecameActive(*this);
    else
      scene_->engine().objectBecameInactive(*this);
  }
}

void SceneObject::setAsFirstSibling() {
  if (!parent_) return;
  auto& sib = parent_->children_;
  auto it = std::find_if(sib.begin(), sib.end(), [&](auto& c) { return c.get() == this; });
  // Moves this object to the front and keeps the others in order: A B C with C chosen becomes C A
  // B.
  std::rotate(sib.begin(), it, it + 1);
}

int SceneObject::siblingIndex() const {
  if (!parent_) return 0;
  auto& sib = parent_->children_;
  for (size_t i = 0; i < sib.size(); ++i)
    if (sib[i].get() == this) return static_cast<int>(i);
  return -1;
}

void SceneObject::setLocalPosition(Vec3 p) {
  localPos_ = p;
  reportDetail(EventKind::Position, &p.x, 3);
}
void SceneObject::setLocalRotation(Quat q) {
  localRot_ = q;
  reportDetail(EventKind::Rotation, &q.x, 4);
}
void SceneObject::setLocalScale(Vec3 s) {
  localScale_ = s;
  reportDetail(EventKind::Scale, &s.x, 3);
}

Vec3 SceneObject::worldPosition() const {
  if (!parent_) return localPos_;
  // The local offset is scaled first, then rotated, then added; setWorldPosition and setParent
  // invert exactly this order.
  return parent_->worldPosition() +
         parent_->worldRotation().rotate(mul(parent_->worldScale(), localPos_));
}

void SceneObject::setWorldPosition(Vec3 p) {
  if (!parent_) return setLocalPosition(p);
  setLocalPosition(div(parent_->worldRotation().inverse().rotate(p - parent_->worldPosition()),
                       parent_->worldScale()));
}

Quat SceneObject::worldRotation() const {
  return parent_ ? parent_->worldRotation() * localRot_ : localRot_;
}

Vec3 SceneObject::worldScale() const {
  return parent_ ? mul(parent_->worldScale(), localScale_) : localScale_;
}

Image& SceneObject::addImage() {
  if (!image_) image_ = std::make_unique<Image>();
  image_->owner_ = this;
  return *image_;
}
TextLabel& SceneObject::addLabel(std::string text) {
  if (!label_) label_ = std::make_unique<TextLabel>();
  label_->owner_ = this;
  // Calling this on an object that already has a label keeps that label and replaces its text,
  // without a Text event.
  label_->text_ = std::move(text);
  return *label_;
}
Button& SceneObject::addButton() {
  if (!button_) button_ = std::make_unique<Button>();
  button_->owner_ = this;
  return *button_;
}
SoundSource& SceneObject::addSound(std::string clip) {
  if (!sound_) sound_ = std::make_unique<SoundSource>();
  sound_->owner_ = this;
  sound_->clip = std::move(clip);
  return *sound_;
}
BoxCollider& SceneObject::addCollider(Vec3 size) {
  if (!collider_) collider_ = std::make_unique<BoxCollider>();
  collider_->owner_ = this;
  collider_->size = size;
  return *collider_;
}

void SceneObject::attach(std::unique_ptr<Behaviour> b) {
  b->object_ = this;
  behaviours_.push_back(std::move(b));
  if (scene_) scene_->engine().startsMayBePending();
}

// The copy has no parent and no scene, so making it reports nothing; it joins a scene when it is
// adopted.
std::shared_ptr<SceneObject> SceneObject::cloneTree() const {
  auto c = make(name());
  c->active_ = active_;
  c->body_ = body_;
  c->localPos_ = localPos_;
  c->localRot_ = localRot_;
  c->localScale_ = localScale_;
  c->size = size;
  auto copyWidget = [&](const auto& from, auto& to) {
    if (!from) return;
    to = std::make_unique<std::decay_t<decltype(*from)>>(*from);
    // The copied widget still names the original as its owner and would report under it.
    to->owner_ = c.get();
  };
  copyWidget(image_, c->image_);
  copyWidget(label_, c->label_);
  copyWidget(button_, c->button_);
  copyWidget(sound_, c->sound_);
  copyWidget(collider_, c->collider_);
  c->facts_ = facts_;
  for (auto& b : behaviours_) c->attach(b->clone());
  for (auto& child : children_) c->adopt(child->cloneTree(), c->children_.size());
  return c;
}

void SceneObject::visit(const std::function<void(SceneObject&)>& fn) {
  fn(*this);
  // The loop starts after fn has returned, so fn may change the children of the object it is
  // given, but not that object's siblings, whose list is being walked.
  for (auto& c : children_) c->visit(fn);
}

Anchor SceneObject::placedAnchor() const {
  if (anchor != Anchor::None) return anchor;
  for (const SceneObject* p = parent_; p; p = p->parent_)
    if (p->anchor != Anchor::None) return p->anchor == Anchor::Screen ? Anchor::None : p->anchor;
  return Anchor::None;
}

}  // namespace hw
