// Sound through an SDL audio device: the game's clips, made by the synthesizer for the
// device's rate, mixed as they overlap.
#pragma once

#include <SDL.h>

#include <future>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform.h"
#include "platform/sdl/desktop.h"
#include "platform/sdl/mixer.h"

namespace hw::sdl {

class Audio : public SoundPlayer {
 public:
  explicit Audio(Warn warn) : warn_(std::move(warn)) {}
  ~Audio() override;
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  // Opens the default output, once: without one the game stays silent, having said so once.
  // A sound asked for before it opens it first.
  bool open();
  bool isOpen() const { return device_ != 0; }
  int sampleRate() const { return rate_; }

  void play(std::string_view clip) override;
  // Muting also cuts off whatever is playing.
  void setMuted(bool muted);
  bool muted() const { return muted_; }
  size_t playing() const;

 private:
  static void fill(void* self, Uint8* stream, int bytes);

  Warn warn_;
  SDL_AudioDeviceID device_ = 0;
  bool tried_ = false;
  bool ownsSubsystem_ = false;
  int rate_ = 0;
  int channels_ = 0;
  bool muted_ = false;
  using Clips = std::map<std::string, std::vector<float>, std::less<>>;
  // Filled from the game's thread only; entries never move, so the mixer may hold on to them.
  Clips clips_;
  // The game's clips, made on a thread of their own as the window opens; taken at the first
  // sound.
  std::future<Clips> making_;
  Mixer mixer_;
};

}  // namespace hw::sdl
