/*
 * Sums the playing clips sample by sample, bends the sum through softClip() and drops the clips
 * that have ended.
 */
#include "platform/sdl/mixer.h"

#include <algorithm>
#include <cmath>

namespace hw::sdl {

namespace {
constexpr float kKnee = 0.7f;
}

float softClip(float x) {
  const float a = std::abs(x);
  if (a <= kKnee) return x;
  // The curve meets the straight part at the knee with the same slope; an input of 1 gives about
  // 0.93.
  const float bent = kKnee + (1 - kKnee) * std::tanh((a - kKnee) / (1 - kKnee));
  return std::copysign(bent, x);
}

void Mixer::play(const std::vector<float>* clip) {
  if (!clip || clip->empty() || maxVoices_ == 0) return;
  // New voices go to the back and mix() keeps their order, so the front one is the oldest.
  if (voices_.size() >= maxVoices_) voices_.erase(voices_.begin());
  voices_.push_back({clip});
}

void Mixer::mix(float* out, size_t frames, int channels) {
  if (channels <= 0) return;
  const auto width = static_cast<size_t>(channels);
  for (size_t f = 0; f < frames; ++f) {
    float sum = 0;
    for (Voice& v : voices_)
      if (v.next < v.clip->size()) sum += (*v.clip)[v.next++];
    const float sample = softClip(sum);
    std::fill(out + f * width, out + (f + 1) * width, sample);
  }
  std::erase_if(voices_, [](const Voice& v) { return v.next >= v.clip->size(); });
}

}  // namespace hw::sdl
