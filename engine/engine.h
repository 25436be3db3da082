// The engine: scenes, the frame loop, routines, repeated calls, input, ray cast and services.
//
// One frame, always in this order:
//   1. clock      game time moves on by the frame time (not in the very first frame: t = 0);
//   2. start      start steps of behaviours on active objects that have not started, in
//                 hierarchy order, again until none is left (so a scene's first frame never
//                 hands input to a behaviour that has not started);
//   3. input      the advert service delivers results; pointer events are applied, and a
//                 press and release on the same button clicks it (queued clicks too); then
//                 the start pass again, for what the input showed;
//   4. repeated   repeated calls that are due, in the order they were set up;
//   5. frame      frame steps of started behaviours on active objects, in hierarchy order;
//   6. routines   routines whose wait is over resume, in the order they were started;
//   7. destroy    objects destroyed during the frame leave the scene;
//   8. store      values the store could not write yet are tried again when it is time, and
//                 each one written since is reported as saved;
//   9. load       a scene load asked for during the frame replaces the scene.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/advert.h"
#include "engine/behaviour.h"
#include "engine/events.h"
#include "engine/platform.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/routine.h"
#include "engine/scene_object.h"
#include "engine/view.h"

namespace hw {

class Engine;

// The canvas (engine/view.h, kCanvasWidth x kCanvasHeight) is the main camera's view: world
// units map one to one.

class Scene {
 public:
  Scene(Engine& engine, int index);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  Engine& engine() const { return engine_; }
  int index() const { return index_; }

  // A new top-level object, after the others.
  SceneObject& add(std::string name, Vec3 pos = {});
  // A stored object tree to clone from; it is not part of the scene and never runs.
  SceneObject& addTemplate(std::string name);
  const std::vector<std::shared_ptr<SceneObject>>& templates() const { return templates_; }

  // The invisible parent of the top-level objects.
  SceneObject& root() const { return *root_; }

  // First object of that name in hierarchy order, active or not; nullptr if none.
  SceneObject* find(std::string_view name) const;
  // First object of that name that is active in the hierarchy.
  SceneObject* findActive(std::string_view name) const;
  int count(std::string_view name) const;
  // First behaviour with that type name in hierarchy order.
  Behaviour* findBehaviour(std::string_view typeName) const;

 private:
  Engine& engine_;
  int index_;
  std::shared_ptr<SceneObject> root_;
  std::vector<std::shared_ptr<SceneObject>> templates_;
};

struct RayHit {
  SceneObject* collider;  // the object carrying the collider that was hit
  SceneObject* reported;  // its body's object, else the collider's own object
  float distance;
};

// Routines and their wake-up times. Owned by the engine; routines reach it through their promise.
class Scheduler {
 public:
  explicit Scheduler(Engine& engine) : engine_(engine) {}
  ~Scheduler();
  void start(Behaviour& owner, Routine routine);
  void resumeDue();
  // Ends the routines of every behaviour on `top` and on everything under it.
  void endUnder(const SceneObject& top);
  // Ends the routines of every destroyed object, before the objects are freed.
  void endDestroyed();
  void endAll();
  size_t live() const { return routines_.size() - ended_; }
  Wake waitSeconds(double seconds) const;
  Wake waitFrame() const;

 private:
  void end(Routine::Handle& routine);
  void tidy();
  Engine& engine_;
  // In the order they started; an ended routine's place is empty until the list is tidied,
  // and places stay put while any routine runs.
  std::vector<Routine::Handle> routines_;
  // Frames of routines that ended while a routine was on the stack, freed once none is.
  std::vector<Routine::Handle> finished_;
  size_t ended_ = 0;  // empty places in `routines_`
  int running_ = 0;
};

class Engine {
 public:
  using SceneBuilder = std::function<void(Scene&)>;

  explicit Engine(PreferenceStore& prefs);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // --- set-up
  void registerScene(int index, SceneBuilder build);
  void setAdvertService(AdvertService* service) { advert_ = service; }
  AdvertService* advertService() const { return advert_; }
  void setSoundPlayer(SoundPlayer* player) { sound_ = player; }
  void addEventSink(EventSink* sink);
  void removeEventSink(EventSink* sink);

  // --- scenes
  // Inside a frame the load happens at the frame's end; outside one, at once.
  void loadScene(int index);
  Scene* scene() const { return scene_.get(); }
  SceneObject* findActive(std::string_view name) const;

  // --- the clock
  void runFrame(double frameSeconds);
  double time() const { return time_; }
  double frameTime() const { return frameTime_; }
  uint64_t frameCount() const { return frame_; }
  bool inFrame() const { return inFrame_; }

  // --- input (applied in the next frame's input step)
  void pointer(PointerAction action, Vec2 position);
  // Clicks the button on `object` in the next frame, if it is then active and enabled.
  void queueClick(SceneObject& object);
  bool pointerWentDown() const { return pointerWentDown_; }
  // Where the pointer went down in a frame where it did (a press that slides in the same
  // frame still counts where it began); otherwise where it was last seen.
  Vec2 pointerPosition() const { return pointerPos_; }

  // --- the screen (engine/view.h). Points handed to the input calls and asked of the tap
  // queries below are canvas units on that screen: anchored objects are drawn, and hit, where
  // the view places them. Until a front end says otherwise the screen is the bare canvas.
  void setView(const View& view) { view_ = view; }
  const View& view() const { return view_; }
  // The rectangle an object's widgets take where it is drawn: its size, scaled, centred on its
  // world position, placed by its anchor.
  Box drawnBox(const SceneObject& object) const;
  Box drawnBox(const SceneObject& object, Vec2 size) const;

  // One tap does one thing: what is drawn on top at a point takes it. Whatever takes taps (an
  // active, enabled button or collider) covers everything drawn before it in hierarchy order,
  // so a popup's backdrop covers the game under it and a heart drawn over a button takes the
  // tap from the button.
  // The top-most thing at `point` that takes taps, or nullptr.
  SceneObject* tapTargetAt(Vec2 point) const;
  // A control a tap presses now: an active, enabled button with something to do, on top at
  // the middle of where it is drawn.
  bool isLiveControl(const SceneObject& object) const;
  // Whether a button with something to do is drawn over any part of `box` (canvas units), a
  // tap reaching it now or not (a popup's own buttons under a second popup's backdrop).
  bool buttonIn(Box box) const;
  // The top-most active, enabled button under `point`, unless a collider is drawn over it.
  SceneObject* buttonAt(Vec2 point) const;
  // From the main camera through a canvas point, against enabled colliders that no button is
  // drawn over; nearest wins.
  std::optional<RayHit> raycast(Vec2 point) const;

  // --- clones
  SceneObject& instantiate(const SceneObject& tmpl, Vec3 position, Quat rotation);
  // The object and its children stop at once (no routine of theirs resumes, no more hooks)
  // and leave the scene at the end of the frame, where their routines end.
  void destroy(SceneObject& object);

  // --- services
  Random& random() { return random_; }
  void log(std::string line);
  int32_t getPref(std::string_view key) const { return prefs_.getInt(key); }
  // Reported after the store has it: as saved, or as kept but not yet written (and as saved
  // later, once it is).
  void setPref(std::string_view key, int32_t value);
  PreferenceStore& store() { return prefs_; }
  void playSound(const SceneObject& source);
  bool advertReady(std::string_view placement);
  // Shows an advert for `owner`; the result is dropped if the owner's object is gone by then.
  void showAdvert(Behaviour& owner, std::string placement, std::function<void(AdvertResult)> done);

  // --- drawing
  std::vector<DrawItem> drawList() const;

  // --- used by the engine's own parts
  Scheduler& scheduler() { return scheduler_; }
  void emit(Event event) const;
  bool wantsDetail() const;
  void objectBecameActive(SceneObject& object);
  // Something may now wait for its start step: the next start pass looks for it.
  void startsMayBePending() { startsPending_ = true; }
  void objectBecameInactive(SceneObject& object);
  // `object` was put under one already destroyed: it stops at once and leaves with it.
  void objectJoinedDestroyed(SceneObject& object);
  void addRepeat(Behaviour& owner, std::string name, double firstDelay, double period);
  // Between frames: the routines that may still resume.
  size_t liveRoutines() const { return scheduler_.live(); }

 private:
  struct Repeat {
    Behaviour* owner;
    std::string name;
    double next;
    double period;
    uint64_t fromFrame;
  };
  void applyInput();
  void runStartSteps();
  void runRepeats();
  void runFrameSteps();
  void flushDestroyed();
  void reportLateSaves();
  void replaceScene(int index);
  // Marks the object and everything under it destroyed and takes out their repeated calls.
  void stop(SceneObject& object);
  bool markDestroyed(SceneObject& object);

  PreferenceStore& prefs_;
  AdvertService* advert_ = nullptr;
  SoundPlayer* sound_ = nullptr;
  std::vector<EventSink*> sinks_;
  std::map<int, SceneBuilder> builders_;
  std::unique_ptr<Scene> scene_;
  std::optional<int> pendingLoad_;
  Scheduler scheduler_;
  std::vector<Repeat> repeats_;
  std::vector<std::shared_ptr<SceneObject>> doomed_;
  std::vector<SceneObject*> walk_;  // the hierarchy in order, for the start and frame passes
  std::vector<std::pair<PointerAction, Vec2>> pointerEvents_;
  std::vector<std::weak_ptr<SceneObject>> queuedClicks_;
  std::weak_ptr<SceneObject> pressed_;
  Random random_;
  View view_;
  double time_ = 0;
  double frameTime_ = 0;
  uint64_t frame_ = 0;
  bool inFrame_ = false;
  bool building_ = false;
  bool startsPending_ = true;  // false while no behaviour can be waiting for its start step
  bool pointerWentDown_ = false;
  Vec2 pointerPos_;
};

// What takes taps and rays at one moment, found in one walk of the scene: the engine's hit
// tests above, for asking many of them about the same frame (the accessible view asks one for
// each control and each heart). It holds pointers into the scene: use it before anything
// changes there.
class TapTargets {
 public:
  explicit TapTargets(const Engine& engine);
  SceneObject* at(Vec2 point) const;                    // Engine::tapTargetAt
  bool isLiveControl(const SceneObject& object) const;  // Engine::isLiveControl
  std::optional<RayHit> raycast(Vec2 point) const;      // Engine::raycast
  // The checks of a live control that need no walk: shown, enabled and bound.
  static bool mayBeLive(const SceneObject& object);

 private:
  struct Target {
    SceneObject* object;
    bool button, collider;  // enabled ones
    Box buttonBox, colliderBox;
  };
  const Engine& engine_;
  std::vector<Target> targets_;  // every live object with either, in hierarchy order
};

}  // namespace hw
