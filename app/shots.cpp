// Pictures of the game for the docs, played and drawn offscreen: the stage at every level, every
// story page as it opens, the gallery at levels 2 and 12, and the stand-in advert.
//
//   build/app/heartwood_shots docs/shots     # writes the PNG files there (640 x 360)
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "game/ads/OverlayAdvert.h"
#include "game/scenes.h"
#include "game/stage/GameControl.h"
#include "platform/sdl/desktop.h"
#include "platform/sdl/painter.h"

namespace {

constexpr int kWidth = 640, kHeight = 360;
// Every frame advances by this fixed step, whatever the speed of the machine, so waits below are
// in game time.
constexpr double kFrame = 1.0 / 60;

// The pages counted once the stage has reached `level`: every page of the stories 2 to `level`.
int32_t countedPages(int level) {
  // Level 1 gives 0: no story is both at least 2 and at most 1, and the pages of story 1 are left
  // out at every level.
  int32_t n = 0;
  for (const game::GameControl::Story& story : game::GameControl::stories())
    if (story.level >= 2 && story.level <= level) n += static_cast<int32_t>(story.pages.size());
  return n;
}

// The picture in 256 colours: the most used ones (counted at 5 bits a channel, each the mean of
// what it stands for), every pixel then drawn in the nearest. The pastel art loses next to
// nothing and the files come out about a third of the size.
SDL_Surface* inPalette(const SDL_Surface& rgb) {
  struct Bucket {
    uint64_t r = 0, g = 0, b = 0, n = 0;
  };
  // One bucket for each 15-bit key, 32 steps in each of three channels. Its size never changes, so
  // the pointers kept in `used` stay good.
  std::vector<Bucket> buckets(1 << 15);
  auto at = [&](int x, int y) {
    // Rows are stepped by pitch, not by w * 3, because SDL may pad them. The 3 bytes a pixel mean
    // the surface must be RGB24.
    return static_cast<const uint8_t*>(rgb.pixels) + static_cast<ptrdiff_t>(y) * rgb.pitch + x * 3;
  };
  for (int y = 0; y < rgb.h; ++y)
    for (int x = 0; x < rgb.w; ++x) {
      const uint8_t* p = at(x, y);
      // The top 5 bits of each channel make the key: (255, 128, 8) gives 31, 16 and 1, so 31 *
      // 1024 + 16 * 32 + 1 = 32257.
      Bucket& k = buckets[static_cast<size_t>((p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3))];
      k.r += p[0];
      k.g += p[1];
      k.b += p[2];
      ++k.n;
    }
  std::vector<const Bucket*> used;
  for (const Bucket& k : buckets)
    if (k.n) used.push_back(&k);
  // A picture with fewer than 256 buckets in use keeps them all; otherwise only the front of the
  // list needs sorting.
  const size_t kept = std::min<size_t>(256, used.size());
  std::partial_sort(used.begin(), used.begin() + static_cast<ptrdiff_t>(kept), used.end(),
                    [](const Bucket* a, const Bucket* b) { return a->n > b->n; });
  std::vector<SDL_Color> colours;
  for (size_t i = 0; i < kept; ++i) {
    const Bucket& k = *used[i];
    // No division by zero here: `used` holds only buckets with at least one pixel.
    colours.push_back({static_cast<uint8_t>(k.r / k.n), static_cast<uint8_t>(k.g / k.n),
                       static_cast<uint8_t>(k.b / k.n), 255});
  }
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, rgb.w, rgb.h, 8, SDL_PIXELFORMAT_INDEX8);
  if (!out) return nullptr;
  SDL_SetPaletteColors(out->format->palette, colours.data(), 0, static_cast<int>(colours.size()));
  std::vector<int> nearest(buckets.size(), -1);  // by the pixel's 5-bit bucket, found once
  for (int y = 0; y < rgb.h; ++y)
    for (int x = 0; x < rgb.w; ++x) {
      const uint8_t* p = at(x, y);
      const size_t key = static_cast<size_t>((p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3));
      if (nearest[key] < 0) {
        // The bucket's mean is matched, not this pixel's own colour, so the stored answer does not
        // depend on which pixel came first. This pixel was counted above, so n is at least 1.
        const Bucket& k = buckets[key];
        const int r = static_cast<int>(k.r / k.n), g = static_cast<int>(k.g / k.n),
                  b = static_cast<int>(k.b / k.n);
        // The start value is above any real distance, at most 3 * 255 * 255 = 195075. A bucket
        // that was kept finds its own colour at distance 0.
        int best = 0, bestDistance = 1 << 30;
        for (size_t i = 0; i < colours.size(); ++i) {
          const int dr = colours[i].r - r, dg = colours[i].g - g, db = colours[i].b - b;
          const int d = dr * dr + dg * dg + db * db;
          if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<int>(i);
          }
        }
        nearest[key] = best;
      }
      // The index fits in a byte because at most 256 colours are kept.
      static_cast<uint8_t*>(out->pixels)[static_cast<ptrdiff_t>(y) * out->pitch + x] =
          static_cast<uint8_t>(nearest[key]);
    }
  return out;
}

// Holds one game at a time and photographs it. begin() must come first, as the engine is null
// until then; after it, play(), playUntil() and click() move the game on and snap() draws the
// frame it has reached. Each begin() throws the earlier game away, so no picture depends on the
// one before.
class Shots {
 public:
  Shots(std::filesystem::path out, std::string assets, std::string font)
      : out_(std::move(out)), assets_(std::move(assets)), font_(std::move(font)) {}

  // A saved game past its tutorial at `level` with `hearts`, its main scene started.
  void begin(int level, int32_t hearts) {
    // The engine goes first, since it was given the advert service's address and a reference to
    // the store, which is replaced next.
    engine_.reset();
    adverts_.reset();
    store_ = std::make_unique<hw::MemoryPreferenceStore>();
    store_->setInt("afterTuto", 1);
    store_->setInt("Level", level);
    store_->setInt("Stg1LvNeedsHeart", level * 100);
    store_->setInt("HideNum", countedPages(level));
    store_->setInt("Heart", hearts);
    engine_ = std::make_unique<hw::Engine>(*store_);
    adverts_ = std::make_unique<game::OverlayAdvert>(*engine_);
    engine_->setAdvertService(adverts_.get());
    // A fixed seed keeps the engine's random draws the same from run to run.
    engine_->random().seed(7);
    game::registerScenes(*engine_, {});
    engine_->loadScene(game::kMainScene);
    // Runs exactly one frame, as play() tests the time only after a frame.
    play(0);
  }
  void play(double seconds) {
    const double end = engine_->time() + seconds;
    // The 1e-9 keeps rounding in the summed frame times from costing one frame more than asked.
    do engine_->runFrame(kFrame);
    while (engine_->time() + 1e-9 < end);
  }
  // Plays on until `ready` holds, for at most `seconds`.
  bool playUntil(const std::function<bool()>& ready, double seconds) {
    // The limit is in engine time, not real time. `ready` is tested before any frame runs, so a
    // condition that already holds costs none.
    const double end = engine_->time() + seconds;
    while (!ready()) {
      if (engine_->time() > end) return false;
      engine_->runFrame(kFrame);
    }
    return true;
  }
  hw::SceneObject* find(const std::string& name) const { return engine_->scene()->find(name); }
  // `name` must be in the scene, as find()'s result is used directly. The click is only queued,
  // and the frame after it gives the engine the turn to handle it.
  void click(const std::string& name) {
    engine_->queueClick(*find(name));
    engine_->runFrame(kFrame);
  }
  // An active object without a button counts as shown, but one whose button is disabled does not;
  // run() relies on this to wait until a page can be turned.
  bool shown(const std::string& name) const {
    const hw::SceneObject* o = find(name);
    return o && o->activeInHierarchy() && (!o->button() || o->button()->enabled());
  }

  bool snap(const std::string& name) {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGBA32);
    // The software renderer draws straight into the surface, so no window is needed.
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    bool ok = renderer != nullptr;
    if (ok) {
      auto painter = std::make_unique<hw::sdl::Painter>(
          renderer, assets_,
          [](const std::string& w) { std::cerr << "heartwood_shots: " << w << '\n'; });
      std::string error;
      ok = painter->openFont(font_, error);
      if (!ok) std::cerr << "heartwood_shots: " << error << '\n';
      if (ok) {
        painter->draw(engine_->drawList(), hw::fitView(kWidth, kHeight));
        // SDL may hold draw calls back in a batch; without the flush the surface could be copied
        // before they land in it.
        SDL_RenderFlush(renderer);
        const std::string file = (out_ / (name + ".png")).string();
        // Opaque, in 256 colours: small files for the repository.
        SDL_Surface* rgb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGB24, 0);
        SDL_Surface* few = rgb ? inPalette(*rgb) : nullptr;
        ok = few && IMG_SavePNG(few, file.c_str()) == 0;
        if (few) SDL_FreeSurface(few);
        if (rgb) SDL_FreeSurface(rgb);
        if (!ok) std::cerr << "heartwood_shots: cannot write " << file << '\n';
      }
      // Taken down in reverse order of making: the painter uses the renderer, and the renderer
      // draws into the surface.
      painter.reset();
      SDL_DestroyRenderer(renderer);
    }
    if (surface) SDL_FreeSurface(surface);
    return ok;
  }

 private:
  std::filesystem::path out_;
  std::string assets_, font_;
  std::unique_ptr<hw::MemoryPreferenceStore> store_;
  std::unique_ptr<hw::Engine> engine_;
  std::unique_ptr<game::OverlayAdvert> adverts_;
};

std::string two(int n) {
  // Pads to two digits so the files sort by level: 7 gives "07", 12 gives "12".
  return (n < 10 ? "0" : "") + std::to_string(n);
}

// A picture that fails clears `ok` and the rest are still made; a story page that cannot be turned
// ends the run at once. Either way the result is 1.
int run(Shots& s) {
  bool ok = true;
  for (int level = 1; level <= 12; ++level) {
    s.begin(level, 0);
    s.play(3.2);
    // snap() stands left of the && so that it still runs after an earlier failure.
    ok = s.snap("stage_lv" + two(level)) && ok;
  }

  // Each story from the press that opens it, every page once it can be turned.
  for (const game::GameControl::Story& story : game::GameControl::stories()) {
    // Starts one level below the story with the hearts begin() sets as that level's need: story 3
    // opens from level 2 with 200 hearts. Story 1 starts from level 0 with none.
    s.begin(story.level - 1, story.level == 1 ? 0 : (story.level - 1) * 100);
    s.play(0.5);
    s.click(story.level == 1 ? "BtnStoryLv1Start" : "BtnUpgrade");
    int k = 1;
    for (const game::GameControl::StoryPage& page : story.pages) {
      // A page that names no next button is left by the closing one.
      const std::string next = page.next.name ? page.next.name : "StoryBtnClose";
      if (!s.playUntil([&] { return s.shown(next); }, 20)) {
        std::cerr << "heartwood_shots: " << page.name << " never offers " << next << '\n';
        return 1;
      }
      s.play(0.6);
      ok = s.snap("story_lv" + two(story.level) + "_" + std::to_string(k++)) && ok;
      s.click(next);
    }
  }

  for (int level : {2, 12}) {
    s.begin(level, 0);
    s.play(1);
    s.click("BtnOpenEndingImage");
    s.play(1.6);
    ok = s.snap("gallery_lv" + two(level)) && ok;
  }

  s.begin(5, 0);
  s.play(1);
  s.click("BtnClickAddHeartBtn");
  s.play(2.5);
  // Both advert pictures come from one game, the second 4 seconds further on, so no begin() may
  // stand between them.
  ok = s.snap("advert") && ok;
  s.play(4);
  ok = s.snap("advert_loading") && ok;
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: heartwood_shots DIR\n";
    return 2;
  }
  const std::string assets = hw::sdl::bundledPath(hw::sdl::kBundledAssets);
  const std::string font = hw::sdl::bundledPath(hw::sdl::kBundledFont);
  if (assets.empty() || font.empty()) {
    std::cerr << "heartwood_shots: the game's pictures and font are not beside the program\n";
    return 1;
  }
  std::filesystem::create_directories(argv[1]);
  // Set before any drawing, as SDL reads this hint when a texture is created.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  Shots shots(argv[1], assets, font);
  return run(shots);
}
