// Pictures rasterised away from the renderer's thread, side by side: a window starts on what
// its first frame shows while it makes its renderer, and a frame that needs several new
// pictures has them rasterised at once rather than one by one.
#pragma once

#include <SDL.h>

#include <atomic>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

namespace hw::sdl {

// SVG text rasterised by the SVG loader at `width` x `height` (0: its own size), as
// kRasterFormat; null if it cannot be. The caller frees it.
SDL_Surface* rasteriseSvg(const std::string& svg, int width, int height);
// The pixels the SVG loader gives, so a texture made ahead takes them as they are.
inline constexpr Uint32 kRasterFormat = SDL_PIXELFORMAT_ABGR8888;

// A picture to rasterise: `w` x `h` texels of it, from the top-left, in a texture of
// `textureW` x `textureH` (all of it, unless cropped).
struct RasterJob {
  std::string key, sprite, bytes;
  int w = 0, h = 0;
  int textureW = 0, textureH = 0;
  int askW = 0, askH = 0;          // the size asked of the SVG loader
  SDL_Surface* surface = nullptr;  // null until done, or if it could not be drawn
  SDL_Texture* texture = nullptr;  // made ahead to take it, or null
};

// Jobs shared among threads of their own, each taken by the first one free.
class RasterBatch {
 public:
  // Starts `jobs` on up to `threads` threads; with none to be had, they wait for finish().
  RasterBatch(std::vector<RasterJob> jobs, size_t threads);
  // Stops (no job more is begun) and lets go of the surfaces and textures no one took.
  ~RasterBatch();
  RasterBatch(const RasterBatch&) = delete;
  RasterBatch& operator=(const RasterBatch&) = delete;

  std::vector<RasterJob>& jobs() { return jobs_; }
  // Whether some are not yet done.
  bool busy() const { return done_ < jobs_.size(); }
  // Does here whatever no thread has taken yet, and waits for the threads: every job is done.
  void finish();

  // The threads a batch may take: one a core.
  static size_t threadsAvailable();

 private:
  void work();

  std::vector<RasterJob> jobs_;
  std::atomic<size_t> next_{0};
  std::atomic<size_t> done_{0};
  std::vector<std::thread> threads_;
};

}  // namespace hw::sdl
