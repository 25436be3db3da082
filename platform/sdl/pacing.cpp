#include "platform/sdl/pacing.h"

namespace hw::sdl {

namespace {
constexpr double kImpossiblyQuick = 1.0 / 400;  // faster than any screen refreshes
constexpr int kQuickFramesToDistrust = 30;
}  // namespace

FramePacer::FramePacer(uint64_t ticksPerSecond, double displayFrame, bool vsync)
    : tick_(ticksPerSecond),
      period_(static_cast<uint64_t>(displayFrame * static_cast<double>(ticksPerSecond))),
      vsync_(vsync) {}

double FramePacer::seconds(uint64_t from, uint64_t to) const {
  return static_cast<double>(to - from) / static_cast<double>(tick_);
}

uint64_t FramePacer::turn(uint64_t now, bool presented) {
  if (restart_) return now;
  if (vsync_ && presented) {
    quickFrames_ = seconds(last_, now) < kImpossiblyQuick ? quickFrames_ + 1 : 0;
    if (quickFrames_ >= kQuickFramesToDistrust) vsync_ = false;
  }
  if (vsync_ && presented) {
    deadline_ = now;
    return now;
  }
  // Turns follow each other a period apart, so waits cut to whole milliseconds even out; one
  // long gone, or far ahead of the last frame, starts again from the last frame.
  uint64_t turn = deadline_ + period_;
  if (turn + period_ < now || turn > last_ + 2 * period_) turn = last_ + period_;
  deadline_ = turn;
  return turn > now ? turn : now;
}

double FramePacer::begin(uint64_t now) {
  const double elapsed = restart_ ? 0 : seconds(last_, now);
  restart_ = false;
  last_ = now;
  return elapsed;
}

uint32_t FramePacer::millisecondsTo(uint64_t turn, uint64_t now) const {
  return turn > now ? static_cast<uint32_t>(static_cast<double>(turn - now) * 1000 /
                                            static_cast<double>(tick_))
                    : 0;
}

}  // namespace hw::sdl
