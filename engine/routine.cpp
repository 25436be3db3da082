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
  h.promise().scheduler->suspend(h.promise().scheduler->waitSeconds(seconds));
}

void WaitFrame::await_suspend(Routine::Handle h) const {
  h.promise().scheduler->suspend(h.promise().scheduler->waitFrame());
}

// --- the scheduler

Scheduler::~Scheduler() {
  for (auto& s : slots_)
    if (s.handle) s.handle.destroy();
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
  const uint64_t serial = nextSerial_++;
  slots_.push_back({h, owner.object_, serial, Wake{}});
  // Each behaviour keeps its routines' numbers, so ending one object's routines does not look
  // through everyone's; the ended ones are let go of now and then.
  auto& mine = owner.routines_;
  if (mine.size() >= size_t{owner.routinesKept_} * 2 + 8) {
    std::erase_if(mine, [&](uint64_t n) {
      const Slot* s = find(n);
      return !s || s->cancelled;
    });
    owner.routinesKept_ = static_cast<uint32_t>(mine.size());
  }
  mine.push_back(serial);
  size_t index = slots_.size() - 1;
  const size_t outer = std::exchange(current_, index);
  ++running_;
  h.resume();
  --running_;
  current_ = outer;
  // The first step may have started further routines, so the slot is found again by index.
  // A routine started for an object already destroyed gets its first step and no more: the
  // object's routines were ended when it was destroyed, and it is gone by the next frame.
  if (slots_[index].handle.done() || owner.object_->destroyed()) end(slots_[index]);
  if (running_ == 0) sweep();
}

void Scheduler::resumeDue() {
  ++running_;
  // Routines started while resuming wait at least until the next frame, so the count taken
  // here covers every routine that can be due.
  size_t n = slots_.size();
  for (size_t i = 0; i < n; ++i) {
    if (slots_[i].cancelled) continue;
    const Wake& w = slots_[i].wake;
    if (engine_.frameCount() < w.frame || engine_.time() + kTimeTolerance < w.time) continue;
    if (slots_[i].object->destroyed()) continue;
    Routine::Handle h = slots_[i].handle;
    current_ = i;
    h.resume();
    if (!h.done()) continue;
    end(slots_[i]);
    // Nothing else is on the stack here, so the finished frame goes while it is at hand.
    if (running_ == 1) {
      slots_[i].handle = {};
      h.destroy();
    }
  }
  --running_;
  if (running_ == 0) sweep();
}

void Scheduler::suspend(Wake wake) {
  slots_[current_].wake = wake;
}

void Scheduler::end(Slot& slot) {
  if (slot.cancelled) return;
  slot.cancelled = true;
  ended_.push_back(slot.serial);
  ++endedSlots_;
}

Scheduler::Slot* Scheduler::find(uint64_t serial) {
  if (slots_.empty() || serial < slots_.front().serial) return nullptr;
  // Serials only grow and slots only leave, so a slot sits no further in than its serial says;
  // until the list is tidied, exactly there.
  const size_t most = std::min<uint64_t>(serial - slots_.front().serial, slots_.size() - 1);
  if (slots_[most].serial == serial) return &slots_[most];
  const auto last = slots_.begin() + static_cast<long>(most);
  auto it = std::lower_bound(slots_.begin(), last, serial,
                             [](const Slot& s, uint64_t v) { return s.serial < v; });
  return it != last && it->serial == serial ? &*it : nullptr;
}

void Scheduler::cancel(const Behaviour& owner) {
  for (uint64_t serial : owner.routines_)
    if (Slot* s = find(serial)) end(*s);
  owner.routines_.clear();
  owner.routinesKept_ = 0;
  if (running_ == 0) sweep();
}

void Scheduler::cancelAll() {
  for (auto& s : slots_) end(s);
  if (running_ == 0) sweep();
}

size_t Scheduler::live() const {
  return slots_.size() - endedSlots_;
}

// Frees the frames of ended routines, in the order they started. Never runs while a routine is
// on the stack: a routine that ends its own object must be left to finish its current step
// first. The list itself is tidied only once ended slots make up half of it, so ending many
// routines one by one costs each of them little.
void Scheduler::sweep() {
  while (!ended_.empty()) {
    std::swap(ended_, freeing_);
    ended_.clear();
    std::sort(freeing_.begin(), freeing_.end());
    for (uint64_t serial : freeing_) {
      Slot* s = find(serial);
      if (!s || !s->handle) continue;
      Routine::Handle h = std::exchange(s->handle, {});
      h.destroy();
    }
  }
  if (endedSlots_ == 0 || endedSlots_ * 2 < slots_.size()) return;
  std::erase_if(slots_, [](const Slot& s) { return s.cancelled; });
  endedSlots_ = 0;
}

}  // namespace hw
