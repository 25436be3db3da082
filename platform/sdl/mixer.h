// Mixes playing clips into an output buffer. No SDL and no locking: the audio device's owner
// keeps calls from its callback and from the game apart.
#pragma once

#include <cstddef>
#include <vector>

namespace hw::sdl {

// Leaves quiet signals alone and bends loud ones smoothly towards +-1, so clips that pile up
// get a little squashed rather than clipped.
float softClip(float x);

class Mixer {
 public:
  explicit Mixer(size_t maxVoices = 16) : maxVoices_(maxVoices) {}

  // Starts `clip` from its beginning, on top of whatever plays. The clip must outlive its
  // playing. With every voice busy, the one that has played longest makes way.
  void play(const std::vector<float>* clip);
  void stopAll() { voices_.clear(); }
  size_t playing() const { return voices_.size(); }

  // Fills `frames` frames of `channels` interleaved samples, the same mono mix on each
  // channel, and moves the clips on. Finished clips stop.
  void mix(float* out, size_t frames, int channels);

 private:
  struct Voice {
    const std::vector<float>* clip;
    size_t next = 0;
  };
  size_t maxVoices_;
  std::vector<Voice> voices_;
};

}  // namespace hw::sdl
