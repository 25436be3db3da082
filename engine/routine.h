// Timed routines: C++20 coroutines that wait seconds or frames between their steps.
//
//   Routine Blink(SceneObject* target) {      // parameters by value
//     co_await waitSeconds(0.5f);
//     ...
//     co_await nextFrame();
//   }
//   startRoutine(Blink(obj));                 // first step runs here, up to its first wait
//
// A routine belongs to the behaviour that started it and ends for good when that behaviour's
// object is deactivated or destroyed, or the scene changes.
#pragma once

#include <cstdint>
#include <utility>

#include "engine/coro.h"

namespace hw {

class Scheduler;
class SceneObject;

// When a suspended routine may go on: not before frame `frame`, and not before game time `time`.
struct Wake {
  uint64_t frame = 0;
  double time = 0;
};

class Routine {
 public:
  struct promise_type {
    Scheduler* scheduler = nullptr;
    const SceneObject* object = nullptr;  // its owner's: none of a destroyed object's resumes
    Wake wake;                            // set by each wait
    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    coro::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = coro::coroutine_handle<promise_type>;

  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  // Hands the coroutine over to whoever runs it.
  Handle release() { return std::exchange(handle_, {}); }

 private:
  explicit Routine(Handle h) : handle_(h) {}
  Handle handle_;
};

// Game time is summed from frame times, so two times within this of each other are the same
// moment: 0.2 s at 50 frames a second is 10 frames.
inline constexpr double kTimeTolerance = 1e-6;

// co_await waitSeconds(s): resumes in the first later frame whose game time is at least the
// time of the wait's start plus s (to within kTimeTolerance).
struct WaitSeconds {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

// co_await nextFrame(): resumes in the next frame.
struct WaitFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

inline WaitSeconds waitSeconds(double seconds) {
  return WaitSeconds{seconds};
}
inline WaitFrame nextFrame() {
  return WaitFrame{};
}

}  // namespace hw
