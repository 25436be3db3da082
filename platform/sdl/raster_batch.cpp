#include "platform/sdl/raster_batch.h"

#include <SDL_image.h>

#include <algorithm>
#include <system_error>
#include <utility>

namespace hw::sdl {

SDL_Surface* rasteriseSvg(const std::string& svg, int width, int height) {
  SDL_RWops* src = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
  if (!src) return nullptr;
  SDL_Surface* s = width > 0 ? IMG_LoadSizedSVG_RW(src, width, height) : IMG_LoadSVG_RW(src);
  // The SVG loaders leave their source open.
  SDL_RWclose(src);
  return s;
}

RasterBatch::RasterBatch(std::vector<RasterJob> jobs, size_t threads) : jobs_(std::move(jobs)) {
  try {
    for (size_t i = 0; i < std::min(threads, jobs_.size()); ++i)
      threads_.emplace_back([this] { work(); });
  } catch (const std::system_error&) {
    // No more threads to be had: what is left is rasterised where it is waited for.
  }
}

RasterBatch::~RasterBatch() {
  next_ = jobs_.size();  // no job more is begun
  for (std::thread& t : threads_)
    if (t.joinable()) t.join();
  for (RasterJob& j : jobs_) {
    if (j.surface) SDL_FreeSurface(j.surface);
    if (j.texture) SDL_DestroyTexture(j.texture);
  }
}

void RasterBatch::work() {
  for (size_t i; (i = next_++) < jobs_.size(); ++done_)
    jobs_[i].surface = rasteriseSvg(jobs_[i].bytes, jobs_[i].askW, jobs_[i].askH);
}

void RasterBatch::finish() {
  work();
  for (std::thread& t : threads_)
    if (t.joinable()) t.join();
}

size_t RasterBatch::threadsAvailable() {
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace hw::sdl
