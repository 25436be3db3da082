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
  h.promise().scheduler->suspend(h.promise().scheduler->waitSeconds(seconds));
}

void WaitFrame::await_suspend(Routine::Handle h) const {
  h.promise().scheduler->suspend(h.promise().scheduler->waitFrame());
}

// --- the scheduler

Scheduler::~Scheduler() {
  for (auto& s : slots_)
    if (s.handle) s.handle.destroy();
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
  slots_.push_back({h, &owner.object(), Wake{}});
  const size_t index = slots_.size() - 1;
  const size_t outer = std::exchange(current_, index);
  ++running_;
  h.resume();
  --running_;
  current_ = outer;
  // The first step may have started further routines, so the slot is found again by index.
  // A routine started for an object already destroyed gets its first step and no more: the
  // object's routines were ended when it was destroyed, and it is gone by the next frame.
  if (h.done() || owner.object().destroyed()) end(slots_[index]);
  if (running_ == 0) tidy();
}

void Scheduler::resumeDue() {
  ++running_;
  // Routines started while resuming wait at least until the next frame, so the count taken
  // here covers every routine that can be due.
  const size_t n = slots_.size();
  for (size_t i = 0; i < n; ++i) {
    if (!slots_[i].handle) continue;
    const Wake& w = slots_[i].wake;
    if (engine_.frameCount() < w.frame || engine_.time() + kTimeTolerance < w.time) continue;
    if (slots_[i].object->destroyed()) continue;
    Routine::Handle h = slots_[i].handle;
    current_ = i;
    h.resume();
    if (h.done()) end(slots_[i]);
  }
  --running_;
  if (running_ == 0) tidy();
}

void Scheduler::suspend(Wake wake) {
  slots_[current_].wake = wake;
}

// A routine on the stack (the one that ended itself or its object, or one further out) must
// finish its current step first, so its frame waits for tidy().
void Scheduler::end(Slot& slot) {
  if (!slot.handle) return;
  Routine::Handle h = std::exchange(slot.handle, {});
  ++ended_;
  if (running_ == 0)
    h.destroy();
  else
    finished_.push_back(h);
}

void Scheduler::endUnder(const SceneObject& top) {
  for (auto& s : slots_) {
    if (!s.handle) continue;
    for (const SceneObject* o = s.object; o; o = o->parent())
      if (o == &top) {
        end(s);
        break;
      }
  }
  if (running_ == 0) tidy();
}

void Scheduler::endDestroyed() {
  for (auto& s : slots_)
    if (s.handle && s.object->destroyed()) end(s);
  if (running_ == 0) tidy();
}

void Scheduler::endAll() {
  for (auto& s : slots_) end(s);
  if (running_ == 0) tidy();
}

// Runs only while no routine is on the stack. The list itself is tidied only once ended slots
// make up half of it, so ending many routines one by one costs each of them little.
void Scheduler::tidy() {
  for (Routine::Handle h : finished_) h.destroy();
  finished_.clear();
  if (ended_ == 0 || ended_ * 2 < slots_.size()) return;
  std::erase_if(slots_, [](const Slot& s) { return !s.handle; });
  ended_ = 0;
}

}  // namespace hw
