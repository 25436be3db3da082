#include "engine/routine.h"

#include <exception>
#include <utility>

#include "engine/engine.h"

namespace hw {

void Routine::promise_type::unhandled_exception() {
  std::terminate();
}

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = std::exchange(other.handle_, {});
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

void WaitSeconds::await_suspend(Routine::Handle h) const {
  h.promise().wake = h.promise().scheduler->waitSeconds(seconds);
}

void WaitFrame::await_suspend(Routine::Handle h) const {
  h.promise().wake = h.promise().scheduler->waitFrame();
}

// --- the scheduler

Scheduler::~Scheduler() {
  for (Routine::Handle h : routines_)
    if (h) h.destroy();
  for (Routine::Handle h : finished_) h.destroy();
}

Wake Scheduler::waitSeconds(double seconds) const {
  return {engine_.frameCount() + 1, engine_.time() + seconds};
}

Wake Scheduler::waitFrame() const {
  return {engine_.frameCount() + 1, 0};
}

void Scheduler::start(Behaviour& owner, Routine routine) {
  Routine::Handle h = routine.release();
  if (!h) return;
  h.promise().scheduler = this;
  h.promise().object = &owner.object();
  routines_.push_back(h);
  const size_t index = routines_.size() - 1;
  ++running_;
  h.resume();
  --running_;
  // The first step may have started further routines, so the place is found again by index.
  // A routine started for an object already destroyed gets its first step and no more: the
  // object's routines were ended when it was destroyed, and it is gone by the next frame.
  if (h.done() || owner.object().destroyed()) end(routines_[index]);
  if (running_ == 0) tidy();
}

void Scheduler::resumeDue() {
  ++running_;
  // Routines started while resuming wait at least until the next frame, so the count taken
  // here covers every routine that can be due.
  const size_t n = routines_.size();
  for (size_t i = 0; i < n; ++i) {
    Routine::Handle h = routines_[i];
    if (!h) continue;
    const Wake& w = h.promise().wake;
    if (engine_.frameCount() < w.frame || engine_.time() + kTimeTolerance < w.time) continue;
    if (h.promise().object->destroyed()) continue;
    h.resume();
    if (h.done()) end(routines_[i]);
  }
  --running_;
  if (running_ == 0) tidy();
}

// A routine on the stack (the one that ended itself or its object, or one further out) must
// finish its current step first, so its frame waits for tidy().
void Scheduler::end(Routine::Handle& routine) {
  if (!routine) return;
  Routine::Handle h = std::exchange(routine, {});
  ++ended_;
  if (running_ == 0)
    h.destroy();
  else
    finished_.push_back(h);
}

void Scheduler::endUnder(const SceneObject& top) {
  for (Routine::Handle& h : routines_) {
    if (!h) continue;
    for (const SceneObject* o = h.promise().object; o; o = o->parent())
      if (o == &top) {
        end(h);
        break;
      }
  }
  if (running_ == 0) tidy();
}

void Scheduler::endDestroyed() {
  for (Routine::Handle& h : routines_)
    if (h && h.promise().object->destroyed()) end(h);
  if (running_ == 0) tidy();
}

void Scheduler::endAll() {
  for (Routine::Handle& h : routines_) end(h);
  if (running_ == 0) tidy();
}

// Runs only while no routine is on the stack. The list itself is tidied only once ended
// routines make up half of it, so ending many routines one by one costs each of them little.
void Scheduler::tidy() {
  for (Routine::Handle h : finished_) h.destroy();
  finished_.clear();
  if (ended_ == 0 || ended_ * 2 < routines_.size()) return;
  std::erase_if(routines_, [](Routine::Handle h) { return !h; });
  ended_ = 0;
}

}  // namespace hw
