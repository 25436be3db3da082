#include "engine/routine.h"

#include <algorithm>
#include <exception>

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
  for (auto& s : slots_) s.handle.destroy();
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
  slots_.push_back({h, &owner});
  size_t index = slots_.size() - 1;
  ++running_;
  h.resume();
  --running_;
  // The first step may have started further routines, so the slot is found again by index.
  if (slots_[index].handle.done()) slots_[index].cancelled = true;
  if (running_ == 0) sweep();
}

void Scheduler::resumeDue() {
  ++running_;
  // Routines started while resuming wait at least until the next frame, so the count taken
  // here covers every routine that can be due.
  size_t n = slots_.size();
  for (size_t i = 0; i < n; ++i) {
    if (slots_[i].cancelled) continue;
    const Wake& w = slots_[i].handle.promise().wake;
    if (engine_.frameCount() < w.frame || engine_.time() + kTimeTolerance < w.time) continue;
    Routine::Handle h = slots_[i].handle;
    h.resume();
    if (h.done()) slots_[i].cancelled = true;
  }
  --running_;
  if (running_ == 0) sweep();
}

void Scheduler::cancel(const Behaviour& owner) {
  for (auto& s : slots_)
    if (s.owner == &owner) s.cancelled = true;
  if (running_ == 0) sweep();
}

void Scheduler::cancelAll() {
  for (auto& s : slots_) s.cancelled = true;
  if (running_ == 0) sweep();
}

size_t Scheduler::live() const {
  return static_cast<size_t>(
      std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return !s.cancelled; }));
}

// Frees the frames of ended routines. Never runs while a routine is on the stack: a routine
// that ends its own object must be left to finish its current step first.
void Scheduler::sweep() {
  auto dead = std::stable_partition(slots_.begin(), slots_.end(),
                                    [](const Slot& s) { return !s.cancelled; });
  std::vector<Slot> ended(dead, slots_.end());
  slots_.erase(dead, slots_.end());
  for (auto& s : ended) s.handle.destroy();
}

}  // namespace hw
