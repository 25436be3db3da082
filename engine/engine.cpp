#include "engine/engine.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace hw {

namespace {
// The main camera sits in front of the canvas looking down +z; the ray cast starts there.
constexpr float kCameraZ = -1000;

// `top` and everything under it, in hierarchy order, after what `out` holds.
void gather(SceneObject& top, std::vector<SceneObject*>& out) {
  out.push_back(&top);
  for (auto& c : top.children()) gather(*c, out);
}

std::vector<SceneObject*> subtree(SceneObject& top) {
  std::vector<SceneObject*> out;
  gather(top, out);
  return out;
}

// The first object under `top` (not `top` itself), in hierarchy order, that `match` holds for.
template <class Match>
SceneObject* firstUnder(const SceneObject& top, const Match& match) {
  for (auto& c : top.children()) {
    if (match(*c)) return c.get();
    if (SceneObject* found = firstUnder(*c, match)) return found;
  }
  return nullptr;
}
}  // namespace

// --- scenes

Scene::Scene(Engine& engine, int index)
    : engine_(engine), index_(index), root_(SceneObject::make("")) {
  root_->scene_ = this;
}

Scene::~Scene() {
  // Widgets must not report into an engine that is tearing the scene down.
  root_->setScene(nullptr);
}

SceneObject& Scene::add(std::string name, Vec3 pos) {
  return root_->addChild(std::move(name), pos);
}

SceneObject& Scene::addTemplate(std::string name) {
  templates_.push_back(SceneObject::make(std::move(name)));
  return *templates_.back();
}

SceneObject* Scene::find(std::string_view name) const {
  return firstUnder(*root_, [&](const SceneObject& o) { return o.name() == name; });
}

SceneObject* Scene::findActive(std::string_view name) const {
  return firstUnder(*root_, [&](const SceneObject& o) {
    return o.name() == name && o.activeInHierarchy() && !o.destroyed();
  });
}

int Scene::count(std::string_view name) const {
  int n = 0;
  for (auto& top : root_->children()) top->visit([&](SceneObject& o) { n += o.name() == name; });
  return n;
}

Behaviour* Scene::findBehaviour(std::string_view typeName) const {
  auto typed = [&](const SceneObject& o) -> Behaviour* {
    for (auto& b : o.behaviours())
      if (b->typeName() == typeName) return b.get();
    return nullptr;
  };
  const SceneObject* o =
      firstUnder(*root_, [&](const SceneObject& x) { return typed(x) != nullptr; });
  return o ? typed(*o) : nullptr;
}

// --- the engine

Engine::Engine(PreferenceStore& prefs) : prefs_(prefs), scheduler_(*this) {}

Engine::~Engine() {
  scheduler_.endAll();
  repeats_.clear();
  scene_.reset();
}

void Engine::registerScene(int index, SceneBuilder build) {
  builders_[index] = std::move(build);
}

void Engine::addEventSink(EventSink* sink) {
  sinks_.push_back(sink);
}

void Engine::removeEventSink(EventSink* sink) {
  sinks_.erase(std::remove(sinks_.begin(), sinks_.end(), sink), sinks_.end());
}

void Engine::emit(Event event) const {
  if (building_) return;
  event.time = time_;
  for (EventSink* s : sinks_) s->onEvent(event);
}

bool Engine::wantsDetail() const {
  if (building_) return false;
  return std::any_of(sinks_.begin(), sinks_.end(), [](EventSink* s) { return s->wantsDetail(); });
}

void Engine::loadScene(int index) {
  if (!builders_.count(index))
    throw std::out_of_range("no scene with index " + std::to_string(index));
  if (inFrame_)
    pendingLoad_ = index;
  else
    replaceScene(index);
}

void Engine::replaceScene(int index) {
  scheduler_.endAll();
  repeats_.clear();
  doomed_.clear();
  queuedClicks_.clear();
  pressed_.reset();
  scene_.reset();
  scene_ = std::make_unique<Scene>(*this, index);
  building_ = true;
  try {
    builders_.at(index)(*scene_);
  } catch (...) {
    building_ = false;
    throw;
  }
  building_ = false;
  Event e{EventKind::Scene};
  e.number = index;
  emit(std::move(e));
  objectBecameActive(scene_->root());
}

SceneObject* Engine::findActive(std::string_view name) const {
  return scene_ ? scene_->findActive(name) : nullptr;
}

// Enable steps for everything under `object` that is now active, parents first. The list is
// taken first so that an enable step may change the hierarchy.
void Engine::objectBecameActive(SceneObject& object) {
  if (building_) return;
  startsPending_ = true;
  for (SceneObject* o : subtree(object)) {
    if (!o->activeInHierarchy() || o->destroyed()) continue;
    for (size_t i = 0; i < o->behaviours().size(); ++i) {
      Behaviour* b = o->behaviours()[i].get();
      if (o->activeInHierarchy()) b->onEnable();
    }
  }
}

void Engine::objectBecameInactive(SceneObject& object) {
  if (building_) return;
  scheduler_.endUnder(object);
}

// --- the frame

void Engine::runFrame(double frameSeconds) {
  if (frame_ > 0) time_ += frameSeconds;
  frameTime_ = frameSeconds;
  ++frame_;
  inFrame_ = true;
  // Whatever waits for its start step (a scene just loaded, say) starts before any input can
  // reach it; what the input shows starts right after.
  runStartSteps();
  applyInput();
  runStartSteps();
  runRepeats();
  runFrameSteps();
  scheduler_.resumeDue();
  flushDestroyed();
  reportLateSaves();
  inFrame_ = false;
  if (pendingLoad_) {
    int index = *pendingLoad_;
    pendingLoad_.reset();
    replaceScene(index);
  }
}

void Engine::pointer(PointerAction action, Vec2 position) {
  pointerEvents_.push_back({action, position});
}

void Engine::queueClick(SceneObject& object) {
  queuedClicks_.push_back(object.weak());
}

void Engine::applyInput() {
  if (advert_) advert_->update();
  pointerWentDown_ = false;
  auto events = std::move(pointerEvents_);
  pointerEvents_.clear();
  for (auto& [action, pos] : events) {
    // The first press of a frame is where the frame's tap is: later moves do not carry it.
    if (!pointerWentDown_) pointerPos_ = pos;
    if (action == PointerAction::Down) {
      pointerWentDown_ = true;
      SceneObject* b = buttonAt(pos);
      pressed_ = b ? b->weak() : std::weak_ptr<SceneObject>();
    } else if (action == PointerAction::Up) {
      auto pressed = pressed_.lock();
      pressed_.reset();
      if (pressed && buttonAt(pos) == pressed.get()) pressed->button()->click();
    }
  }
  auto clicks = std::move(queuedClicks_);
  queuedClicks_.clear();
  for (auto& weak : clicks) {
    auto o = weak.lock();
    if (o && !o->destroyed() && o->activeInHierarchy() && o->button() && o->button()->enabled())
      o->button()->click();
  }
}

void Engine::runStartSteps() {
  // Only activation, cloning and new behaviours make start steps due; most frames have none.
  if (!startsPending_) return;
  startsPending_ = false;
  // A start step may activate or clone objects whose start steps then run in this same pass.
  std::vector<SceneObject*> walk = std::move(walk_);
  for (bool again = true; again && scene_;) {
    again = false;
    walk.clear();
    gather(scene_->root(), walk);
    for (SceneObject* o : walk) {
      if (!o->activeInHierarchy() || o->destroyed()) continue;
      for (size_t i = 0; i < o->behaviours().size(); ++i) {
        Behaviour* b = o->behaviours()[i].get();
        if (b->started_ || !o->activeInHierarchy() || o->destroyed()) continue;
        b->started_ = true;
        b->start();
        again = true;
      }
    }
  }
  walk_ = std::move(walk);
}

void Engine::addRepeat(Behaviour& owner, std::string name, double firstDelay, double period) {
  if (!owner.hasOperation(name))
    throw std::logic_error(std::string(owner.typeName()) + " has no operation " + name);
  // A destroyed object's calls were taken out when it was destroyed; it is gone before the
  // next frame, so it has none.
  if (owner.object().destroyed()) return;
  repeats_.push_back({&owner, std::move(name), time_ + firstDelay, period, frame_});
  owner.object().repeats_ = true;
}

void Engine::runRepeats() {
  for (size_t i = 0; i < repeats_.size(); ++i) {
    // Fire at most once a frame; a period shorter than a frame fires every frame.
    if (frame_ <= repeats_[i].fromFrame || time_ + kTimeTolerance < repeats_[i].next) continue;
    repeats_[i].next += std::max(repeats_[i].period, 0.0);
    if (repeats_[i].next + kTimeTolerance <= time_) repeats_[i].next = time_ + repeats_[i].period;
    Behaviour* owner = repeats_[i].owner;
    std::string name = repeats_[i].name;
    owner->invoke(name);
  }
}

void Engine::runFrameSteps() {
  if (!scene_) return;
  std::vector<SceneObject*> walk = std::move(walk_);
  walk.clear();
  gather(scene_->root(), walk);
  for (SceneObject* o : walk) {
    for (size_t i = 0; i < o->behaviours().size(); ++i) {
      Behaviour* b = o->behaviours()[i].get();
      if (b->started_ && o->activeInHierarchy() && !o->destroyed()) b->update();
    }
  }
  walk_ = std::move(walk);
}

// --- clones and destruction

SceneObject& Engine::instantiate(const SceneObject& tmpl, Vec3 position, Quat rotation) {
  if (!scene_) throw std::logic_error("no scene to clone into");
  auto clone = tmpl.cloneTree();
  clone->localPos_ = position;
  clone->localRot_ = rotation;
  SceneObject& root = scene_->root();
  root.adopt(clone, root.children_.size());
  Event e{EventKind::Clone};
  e.name = tmpl.name();
  emit(std::move(e));
  if (clone->activeInHierarchy()) objectBecameActive(*clone);
  return *clone;
}

void Engine::destroy(SceneObject& object) {
  if (object.destroyed() || !object.scene_) return;
  if (!sinks_.empty()) {
    Event e{EventKind::Destroy};
    e.name = object.name();
    emit(std::move(e));
  }
  stop(object);
  doomed_.push_back(object.shared_from_this());
  if (!inFrame_) flushDestroyed();
}

void Engine::objectJoinedDestroyed(SceneObject& object) {
  if (!object.destroyed()) stop(object);
}

void Engine::stop(SceneObject& object) {
  // Repeated calls of the objects destroyed before this one are gone already, so one pass
  // over the list takes out exactly this subtree's, and only when it has any.
  if (markDestroyed(object))
    std::erase_if(repeats_, [](const Repeat& r) { return r.owner->object().destroyed(); });
}

// The object and everything under it, parents first; nothing here changes the hierarchy.
// True when a behaviour there has repeated calls. Their routines stop here because the
// scheduler resumes none of a destroyed object's; they end when the objects leave.
bool Engine::markDestroyed(SceneObject& object) {
  object.destroyed_ = true;
  bool repeats = object.repeats_;
  for (auto& c : object.children_) repeats = markDestroyed(*c) || repeats;
  return repeats;
}

void Engine::flushDestroyed() {
  if (doomed_.empty()) return;
  std::vector<std::shared_ptr<SceneObject>> doomed = std::exchange(doomed_, {});
  SceneObject::detachAll(doomed);
  scheduler_.endDestroyed();
  // Each is out of the scene, then its last strong reference goes and weak references to it
  // expire.
  for (auto& o : doomed) {
    o->setScene(nullptr);
    o.reset();
  }
}

// --- input queries

namespace {

bool buttonUnder(const Engine& e, SceneObject& o, Vec2 p) {
  if (!o.button() || !o.button()->enabled()) return false;
  return e.drawnBox(o).contains(p);
}

}  // namespace

Box Engine::drawnBox(const SceneObject& o) const {
  return drawnBox(o, o.size);
}

Box Engine::drawnBox(const SceneObject& o, Vec2 size) const {
  const Vec3 at = o.worldPosition(), s = o.worldScale();
  const Box canvas = Box::around({at.x, at.y}, {size.x * s.x, size.y * s.y});
  const Anchor anchor = o.placedAnchor();
  return anchor == Anchor::None ? canvas : view_.place(anchor, canvas);
}

SceneObject* Engine::tapTargetAt(Vec2 p) const {
  return TapTargets(*this).at(p);
}

bool Engine::isLiveControl(const SceneObject& o) const {
  return TapTargets::mayBeLive(o) && TapTargets(*this).isLiveControl(o);
}

bool Engine::buttonIn(Box box) const {
  if (!scene_) return false;
  bool found = false;
  scene_->root().visit([&](SceneObject& o) {
    if (found || o.destroyed() || !o.activeInHierarchy() || !o.button() ||
        o.button()->actions().empty())
      return;
    const Box b = drawnBox(o);
    found = b.left < box.right && box.left < b.right && b.bottom < box.top && box.bottom < b.top;
  });
  return found;
}

SceneObject* Engine::buttonAt(Vec2 p) const {
  SceneObject* top = tapTargetAt(p);
  return top && buttonUnder(*this, *top, p) ? top : nullptr;
}

std::optional<RayHit> Engine::raycast(Vec2 p) const {
  return TapTargets(*this).raycast(p);
}

TapTargets::TapTargets(const Engine& engine) : engine_(engine) {
  const Scene* scene = engine.scene();
  if (!scene) return;
  scene->root().visit([&](SceneObject& o) {
    if (o.destroyed() || !o.activeInHierarchy()) return;
    const bool button = o.button() && o.button()->enabled();
    BoxCollider* c = o.collider();
    const bool collider = c && c->enabled();
    if (!button && !collider) return;
    targets_.push_back({&o, button, collider, button ? engine.drawnBox(o) : Box{},
                        collider ? engine.drawnBox(o, {c->size.x, c->size.y}) : Box{}});
  });
}

SceneObject* TapTargets::at(Vec2 p) const {
  // Later in hierarchy order draws on top, so the last hit wins.
  for (auto t = targets_.rbegin(); t != targets_.rend(); ++t)
    if ((t->button && t->buttonBox.contains(p)) || (t->collider && t->colliderBox.contains(p)))
      return t->object;
  return nullptr;
}

bool TapTargets::mayBeLive(const SceneObject& o) {
  return !o.destroyed() && o.activeInHierarchy() && o.button() && o.button()->enabled() &&
         !o.button()->actions().empty();
}

bool TapTargets::isLiveControl(const SceneObject& o) const {
  return mayBeLive(o) && at(engine_.drawnBox(o).centre()) == &o;
}

std::optional<RayHit> TapTargets::raycast(Vec2 p) const {
  std::optional<RayHit> best;
  for (const Target& t : targets_) {
    const bool underCollider = t.collider && t.colliderBox.contains(p);
    // A button drawn over the colliders found so far covers them from the ray.
    if (t.button && t.buttonBox.contains(p) && !underCollider) {
      best.reset();
      continue;
    }
    if (!underCollider) continue;
    SceneObject& o = *t.object;
    Vec3 centre = o.worldPosition();
    Vec3 half = mul(o.collider()->size, o.worldScale());
    half = {std::abs(half.x) / 2, std::abs(half.y) / 2, std::abs(half.z) / 2};
    float nearFace = centre.z - half.z;
    if (centre.z + half.z < kCameraZ) continue;  // behind the camera
    float distance = std::max(nearFace, kCameraZ) - kCameraZ;
    if (best && best->distance <= distance) continue;
    SceneObject* reported = &o;
    for (SceneObject* b = &o; b; b = b->parent())
      if (b->isBody()) {
        reported = b;
        break;
      }
    best = RayHit{&o, reported, distance};
  }
  return best;
}

// --- services

void Engine::log(std::string line) {
  Event e{EventKind::Log};
  e.text = std::move(line);
  emit(std::move(e));
}

void Engine::setPref(std::string_view key, int32_t value) {
  prefs_.setInt(key, value);
  Event e{EventKind::Save};
  e.text = std::string(key);
  e.number = value;
  e.flag = prefs_.pending(key);
  emit(std::move(e));
  reportLateSaves();
}

void Engine::reportLateSaves() {
  prefs_.retry([this](std::string_view key, int32_t value) {
    Event e{EventKind::Save};
    e.text = std::string(key);
    e.number = value;
    emit(std::move(e));
  });
}

void Engine::playSound(const SceneObject& source) {
  Event e{EventKind::Sound};
  e.name = source.name();
  emit(std::move(e));
  if (sound_ && source.sound()) sound_->play(source.sound()->clip);
}

bool Engine::advertReady(std::string_view placement) {
  return advert_ && advert_->isReady(placement);
}

void Engine::showAdvert(Behaviour& owner, std::string placement,
                        std::function<void(AdvertResult)> done) {
  if (!advert_) return;
  std::weak_ptr<SceneObject> alive = owner.object().weak();
  advert_->show(placement, [this, alive, placement, done = std::move(done)](AdvertResult r) {
    Event e{EventKind::Advert};
    e.name = placement;
    e.text = std::string(toString(r));
    emit(std::move(e));
    auto o = alive.lock();
    if (o && !o->destroyed() && o->scene()) done(r);
  });
}

// --- drawing

std::vector<DrawItem> Engine::drawList() const {
  std::vector<DrawItem> items;
  if (!scene_) return items;
  scene_->root().visit([&](SceneObject& o) {
    if (!o.activeInHierarchy() || o.destroyed()) return;
    Vec3 s = o.worldScale();
    DrawItem base;
    base.position = o.worldPosition();
    base.size = {o.size.x * s.x, o.size.y * s.y};
    if (const Anchor anchor = o.placedAnchor(); anchor != Anchor::None) {
      // Drawn where the view holds it; a stretched picture keeps its mirroring.
      const Box at =
          view_.place(anchor, Box::around({base.position.x, base.position.y}, base.size));
      base.position.x = at.centre().x;
      base.position.y = at.centre().y;
      if (anchor == Anchor::Screen)
        base.size = {std::copysign(at.width(), base.size.x),
                     std::copysign(at.height(), base.size.y)};
    }
    base.rotationDegrees = o.worldRotation().zDegrees();
    if (Image* img = o.image(); img && img->enabled()) {
      DrawItem d = base;
      d.kind = DrawItem::Kind::Image;
      d.sprite = img->sprite;
      d.color = img->color();
      if (Button* b = o.button()) {
        auto held = pressed_.lock();
        d.look = !b->enabled()      ? DrawItem::Look::Disabled
                 : held.get() == &o ? DrawItem::Look::Pressed
                                    : DrawItem::Look::Normal;
      }
      items.push_back(std::move(d));
    }
    if (TextLabel* l = o.label(); l && l->enabled()) {
      DrawItem d = base;
      d.kind = DrawItem::Kind::Text;
      d.text = l->text();
      d.color = l->color();
      d.fontSize = l->fontSize * s.y;
      d.size = {std::max(0.0f, std::abs(d.size.x) - 2 * l->margin * std::abs(s.x)),
                std::max(0.0f, std::abs(d.size.y) - 2 * l->margin * std::abs(s.y))};
      items.push_back(std::move(d));
    }
  });
  return items;
}

}  // namespace hw
