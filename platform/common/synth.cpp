#include "platform/common/synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace hw::synth {

namespace {

// A partial of a tone: its frequency as a multiple of the note's, its loudness, and how fast it
// dies away (seconds for the level to fall to 1/e).
struct Partial {
  double ratio;
  double amplitude;
  double decay;
};

struct Note {
  double start;     // seconds into the clip
  double length;    // seconds, including the short fade at its end
  double freqFrom;  // Hz at the note's start...
  double freqTo;    // ...gliding smoothly to this at its end
  double amplitude;
  double attack;  // seconds to full level
  std::vector<Partial> partials;
};

class Clip {
 public:
  Clip(int rate, double seconds)
      : rate_(rate), samples_(static_cast<size_t>(std::ceil(seconds * rate)), 0.0f) {}

  void add(const Note& n) {
    const auto first = static_cast<size_t>(n.start * rate_);
    const auto count = static_cast<size_t>(n.length * rate_);
    const double fade = std::min(0.02, n.length / 4);
    for (const Partial& p : n.partials) {
      double phase = 0;
      for (size_t i = 0; i < count && first + i < samples_.size(); ++i) {
        const double t = static_cast<double>(i) / rate_;
        const double glide = t / n.length;
        // An exponential glide sounds even; a linear one seems to rush at the end.
        const double freq = n.freqFrom * std::pow(n.freqTo / n.freqFrom, glide) * p.ratio;
        phase += 2 * std::numbers::pi * freq / rate_;
        double level = n.amplitude * p.amplitude * std::exp(-t / p.decay);
        if (t < n.attack) level *= t / n.attack;
        if (n.length - t < fade) level *= (n.length - t) / fade;
        samples_[first + i] += static_cast<float>(level * std::sin(phase));
      }
    }
  }

  // A breath of soft noise, as in a bark's first puff of air. The noise is smoothed by a
  // one-pole filter so it is a hush rather than a hiss.
  void addPuff(double start, double length, double amplitude, double smoothing) {
    uint32_t state = 0x9E3779B9u;  // a fixed seed: the same clip every time
    double low = 0;
    const auto first = static_cast<size_t>(start * rate_);
    const auto count = static_cast<size_t>(length * rate_);
    for (size_t i = 0; i < count && first + i < samples_.size(); ++i) {
      state = state * 1664525u + 1013904223u;
      const double white = static_cast<double>(state >> 8) / (1u << 24) * 2 - 1;
      low += smoothing * (white - low);
      const double t = static_cast<double>(i) / count;
      samples_[first + i] += static_cast<float>(amplitude * low * std::sin(std::numbers::pi * t));
    }
  }

  // Scales the clip so its loudest sample is `peak`, and makes sure it ends in silence.
  std::vector<float> finish(float peak) {
    float loudest = 0;
    for (float s : samples_) loudest = std::max(loudest, std::abs(s));
    if (loudest > 0)
      for (float& s : samples_) s *= peak / loudest;
    const size_t tail = std::min(samples_.size(), static_cast<size_t>(rate_ / 200));
    for (size_t i = 0; i < tail; ++i)
      samples_[samples_.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(tail);
    return std::move(samples_);
  }

 private:
  int rate_;
  std::vector<float> samples_;
};

std::vector<float> dog(int rate) {
  Clip c(rate, 0.36);
  const std::vector<Partial> kVoice = {{1, 1, 0.2}, {2, 0.35, 0.08}, {3, 0.12, 0.05}};
  c.addPuff(0.0, 0.05, 0.25, 0.15);
  c.add({0.0, 0.13, 560, 340, 1, 0.008, kVoice});
  c.addPuff(0.17, 0.05, 0.2, 0.15);
  c.add({0.17, 0.17, 500, 300, 0.85, 0.008, kVoice});
  return c.finish(0.7f);
}

std::vector<float> tree(int rate) {
  Clip c(rate, 1.0);
  // A struck wooden bar: a round fundamental and two quickly fading overtones.
  c.add({0.0, 1.0, 196, 196, 1, 0.003, {{1, 1, 0.35}, {3.9, 0.35, 0.08}, {9.2, 0.12, 0.03}}});
  c.add({0.06, 0.9, 392, 392, 0.3, 0.004, {{1, 1, 0.25}, {3.9, 0.2, 0.05}}});
  return c.finish(0.7f);
}

std::vector<float> button(int rate) {
  Clip c(rate, 0.06);
  c.add({0.0, 0.06, 1400, 1300, 1, 0.001, {{1, 1, 0.008}}});
  c.add({0.0, 0.06, 700, 650, 0.6, 0.001, {{1, 1, 0.012}}});
  return c.finish(0.45f);
}

std::vector<float> levelUp(int rate) {
  Clip c(rate, 0.92);
  const std::vector<Partial> kBell = {{1, 1, 0.18}, {2, 0.25, 0.1}, {3, 0.08, 0.06}};
  constexpr double kNotes[] = {523.25, 659.25, 783.99, 1046.5};  // C, E, G, C
  for (int i = 0; i < 4; ++i) {
    const double length = i == 3 ? 0.62 : 0.5;
    c.add({0.1 * i, length, kNotes[i], kNotes[i], i == 3 ? 1.0 : 0.8, 0.005, kBell});
  }
  return c.finish(0.7f);
}

std::vector<float> heart(int rate) {
  Clip c(rate, 0.5);
  // Slightly stretched overtones make it glassy rather than organ-like.
  const std::vector<Partial> kGlass = {{1, 1, 0.09}, {2.01, 0.2, 0.05}};
  constexpr double kNotes[] = {1318.5, 1760, 2637};
  for (int i = 0; i < 3; ++i) c.add({0.05 * i, 0.35, kNotes[i], kNotes[i], 1, 0.003, kGlass});
  c.add({0.12, 0.25, 3520, 3520, 0.4, 0.002, {{1, 1, 0.05}}});
  return c.finish(0.6f);
}

}  // namespace

std::vector<float> clip(std::string_view name, int sampleRate) {
  if (sampleRate <= 0) return {};
  if (name == "dog" || name == "dogtouch") return dog(sampleRate);
  if (name == "tree" || name == "treetouch") return tree(sampleRate);
  if (name == "button" || name == "btntouch") return button(sampleRate);
  if (name == "levelup" || name == "lvup") return levelUp(sampleRate);
  if (name == "heart" || name == "hearttouch") return heart(sampleRate);
  return {};
}

}  // namespace hw::synth
