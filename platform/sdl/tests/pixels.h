// Pictures read back from a window or a file, for the front end's tests.
#pragma once

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <set>

namespace hw::sdl::testing {

struct Rgba {
  int r, g, b, a;
};

// Takes a surface (and frees it), keeping an RGBA32 copy to read.
class Pixels {
 public:
  explicit Pixels(SDL_Surface* s)
      : s_(s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0) : nullptr) {
    if (s) SDL_FreeSurface(s);
  }
  ~Pixels() {
    if (s_) SDL_FreeSurface(s_);
  }
  Pixels(const Pixels&) = delete;
  Pixels& operator=(const Pixels&) = delete;

  bool valid() const { return s_ != nullptr; }
  int width() const { return s_->w; }
  int height() const { return s_->h; }
  Uint32 raw(int x, int y) const {
    return static_cast<const Uint32*>(s_->pixels)[y * (s_->pitch / 4) + x];
  }
  Rgba at(int x, int y) const {
    Uint8 r, g, b, a;
    SDL_GetRGBA(raw(x, y), s_->format, &r, &g, &b, &a);
    return {r, g, b, a};
  }
  bool lit(int x, int y) const {
    Rgba p = at(x, y);
    return p.r > 100 || p.g > 100 || p.b > 100;
  }
  // The smallest rectangle holding every lit pixel; w = 0 when there is none.
  SDL_Rect litBounds() const {
    int x0 = width(), y0 = height(), x1 = -1, y1 = -1;
    for (int y = 0; y < height(); ++y)
      for (int x = 0; x < width(); ++x)
        if (lit(x, y)) {
          x0 = std::min(x0, x);
          y0 = std::min(y0, y);
          x1 = std::max(x1, x);
          y1 = std::max(y1, y);
        }
    return x1 < 0 ? SDL_Rect{0, 0, 0, 0} : SDL_Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
  }
  bool uniform() const {
    for (int y = 0; y < height(); ++y)
      for (int x = 0; x < width(); ++x)
        if (raw(x, y) != raw(0, 0)) return false;
    return true;
  }
  // The colours of every 4th pixel of every 4th row.
  std::set<Uint32> colours() const {
    std::set<Uint32> seen;
    for (int y = 0; y < height(); y += 4)
      for (int x = 0; x < width(); x += 4) seen.insert(raw(x, y));
    return seen;
  }
  // Of the same sample, the share of pixels that differ clearly from `other`'s.
  double changedShare(const Pixels& other) const {
    return changedShareIn(other, {0, 0, width(), height()}, 4);
  }
  // The same within `r`, sampling every `step`th pixel of every `step`th row.
  double changedShareIn(const Pixels& other, SDL_Rect r, int step = 2) const {
    int changed = 0, total = 0;
    for (int y = r.y; y < r.y + r.h; y += step)
      for (int x = r.x; x < r.x + r.w; x += step) {
        ++total;
        if (differs(other, x, y)) ++changed;
      }
    return total ? static_cast<double>(changed) / total : 0;
  }
  // The mean of red, green and blue over `r`, 0 to 255.
  double brightness(SDL_Rect r) const {
    double sum = 0;
    int n = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
      for (int x = r.x; x < r.x + r.w; ++x, ++n) {
        const Rgba p = at(x, y);
        sum += (p.r + p.g + p.b) / 3.0;
      }
    return n ? sum / n : 0;
  }
  // The smallest rectangle holding every pixel that differs clearly from `other`'s; w = 0 when
  // there is none. Both pictures are the same size.
  SDL_Rect changedBounds(const Pixels& other) const {
    int x0 = width(), y0 = height(), x1 = -1, y1 = -1;
    for (int y = 0; y < height(); ++y)
      for (int x = 0; x < width(); ++x)
        if (differs(other, x, y)) {
          x0 = std::min(x0, x);
          y0 = std::min(y0, y);
          x1 = std::max(x1, x);
          y1 = std::max(y1, y);
        }
    return x1 < 0 ? SDL_Rect{0, 0, 0, 0} : SDL_Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
  }

 private:
  bool differs(const Pixels& other, int x, int y) const {
    const Rgba a = at(x, y), b = other.at(x, y);
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 24;
  }

  SDL_Surface* s_;
};

}  // namespace hw::sdl::testing
