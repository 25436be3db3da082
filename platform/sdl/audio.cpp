/*
 * Plays synthesized clips through an SDL audio device. open starts the device and has a worker
 * thread make the known clips; play collects them, finds or makes the one asked for and hands the
 * mixer a pointer to it. SDL's audio thread pulls the mix through fill, so the other methods touch
 * the mixer only under the device lock.
 */
#include "platform/sdl/audio.h"

#include <system_error>

#include "platform/common/synth.h"

namespace hw::sdl {

// Closing the device ends the callbacks before the mixer and clips they read are destroyed.
Audio::~Audio() {
  if (device_) SDL_CloseAudioDevice(device_);
  if (ownsSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool Audio::open() {
  if (tried_) return device_ != 0;
  // Set before the attempt, so a failure is not retried at each sound.
  tried_ = true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    warn_(std::string("no sound: ") + SDL_GetError());
    return false;
  }
  ownsSubsystem_ = true;
  SDL_AudioSpec want{};
  want.freq = 48000;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;  // about 20 ms: prompt enough for a tap's sound
  want.callback = &Audio::fill;
  want.userdata = this;
  SDL_AudioSpec have{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
  if (!device_) {
    warn_(std::string("no sound: ") + SDL_GetError());
    return false;
  }
  rate_ = have.freq;
  channels_ = have.channels;
  // Captures the rate by value and touches no member, so the worker shares nothing with this
  // object.
  auto make = [rate = rate_] {
    Clips clips;
    for (std::string_view name : synth::kClipNames) clips.emplace(name, synth::clip(name, rate));
    return clips;
  };
  try {
    making_ = std::async(std::launch::async, make);
  } catch (const std::system_error&) {
    clips_ = make();
  }
  // The device opens paused; fill divides by channels_, which must be set before this.
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void Audio::play(std::string_view clip) {
  if (muted_) return;
  open();
  if (!device_) return;
  // get waits for an unfinished worker and leaves the future invalid, so this happens once.
  if (making_.valid()) clips_.merge(making_.get());
  auto it = clips_.find(clip);
  if (it == clips_.end()) {
    // An empty result is kept too, so the warning comes once for each name.
    it = clips_.emplace(clip, synth::clip(clip, rate_)).first;
    if (it->second.empty()) warn_("no sound for the clip \"" + std::string(clip) + "\"");
  }
  SDL_LockAudioDevice(device_);
  mixer_.play(&it->second);
  SDL_UnlockAudioDevice(device_);
}

void Audio::setMuted(bool muted) {
  muted_ = muted;
  if (!device_ || !muted) return;
  SDL_LockAudioDevice(device_);
  mixer_.stopAll();
  SDL_UnlockAudioDevice(device_);
}

size_t Audio::playing() const {
  if (!device_) return 0;
  SDL_LockAudioDevice(device_);
  const size_t n = mixer_.playing();
  SDL_UnlockAudioDevice(device_);
  return n;
}

void Audio::fill(void* self, Uint8* stream, int bytes) {
  auto& audio = *static_cast<Audio*>(self);
  // In stereo, 8192 bytes are 2048 floats, or 1024 frames.
  const auto frames =
      static_cast<size_t>(bytes) / sizeof(float) / static_cast<size_t>(audio.channels_);
  audio.mixer_.mix(reinterpret_cast<float*>(stream), frames, audio.channels_);
}

}  // namespace hw::sdl
