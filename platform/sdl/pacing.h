// How the window keeps its frames to the display's rate. With vsync the display paces them;
// without it, and after a frame that showed nothing (so nothing waited for the display), each
// frame waits for its turn, turns a display period apart. Some drivers (software GL, say) claim
// vsync and return at once: after a run of such frames the window paces them itself.
// Pure arithmetic on the performance counter's ticks, no SDL.
#pragma once

#include <cstdint>

namespace hw::sdl {

class FramePacer {
 public:
  // A counter of `ticksPerSecond`, a display refreshing every `displayFrame` seconds, and
  // whether the renderer says it waits for the display.
  FramePacer(uint64_t ticksPerSecond, double displayFrame, bool vsync);

  // The counter value a frame about to begin at `now` waits for (`now` itself when it need not
  // wait); `presented`: the frame before it was shown.
  uint64_t turn(uint64_t now, bool presented);
  // The frame begins at `now`: the real seconds since the last frame began, 0 for the first
  // one after restart().
  double begin(uint64_t now);
  // The next frame starts the clock afresh (the first, or the first after a pause): it neither
  // waits nor counts the time before it.
  void restart() { restart_ = true; }
  bool restarting() const { return restart_; }
  bool vsync() const { return vsync_; }
  // Whole milliseconds from `now` to `turn`, as a delay takes them.
  uint32_t millisecondsTo(uint64_t turn, uint64_t now) const;

 private:
  double seconds(uint64_t from, uint64_t to) const;

  uint64_t tick_;
  uint64_t period_;  // ticks between the display's refreshes
  bool vsync_;
  int quickFrames_ = 0;  // frames in a row that came back sooner than vsync allows
  uint64_t last_ = 0;    // when the last frame began
  uint64_t deadline_ = 0;
  bool restart_ = true;
};

}  // namespace hw::sdl
