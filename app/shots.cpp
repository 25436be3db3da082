// Pictures of the game for the docs, played and drawn offscreen: the stage at every level, every
// story page as it opens, the gallery at levels 2 and 12, and the stand-in advert.
//
//   build/app/heartwood_shots docs/shots     # writes the PNG files there (640 x 360)
#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "game/ads/OverlayAdvert.h"
#include "game/scenes.h"
#include "game/stage/GameControl.h"
#include "platform/sdl/desktop.h"
#include "platform/sdl/letterbox.h"
#include "platform/sdl/painter.h"

namespace {

constexpr int kWidth = 640, kHeight = 360;
constexpr double kFrame = 1.0 / 60;

// The pages counted once the stage has reached `level`: every page of the stories 2 to `level`.
int32_t countedPages(int level) {
  int32_t n = 0;
  for (const game::GameControl::Story& story : game::GameControl::stories())
    if (story.level >= 2 && story.level <= level) n += static_cast<int32_t>(story.pages.size());
  return n;
}

class Shots {
 public:
  Shots(std::filesystem::path out, std::string assets, std::string font)
      : out_(std::move(out)), assets_(std::move(assets)), font_(std::move(font)) {}

  // A saved game past its tutorial at `level` with `hearts`, its main scene started.
  void begin(int level, int32_t hearts) {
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
    engine_->random().seed(7);
    game::registerScenes(*engine_, {});
    engine_->loadScene(game::kMainScene);
    play(0);
  }
  void play(double seconds) {
    const double end = engine_->time() + seconds;
    do engine_->runFrame(kFrame);
    while (engine_->time() + 1e-9 < end);
  }
  // Plays on until `ready` holds, for at most `seconds`.
  bool playUntil(const std::function<bool()>& ready, double seconds) {
    const double end = engine_->time() + seconds;
    while (!ready()) {
      if (engine_->time() > end) return false;
      engine_->runFrame(kFrame);
    }
    return true;
  }
  hw::SceneObject* find(const std::string& name) const { return engine_->scene()->find(name); }
  void click(const std::string& name) {
    engine_->queueClick(*find(name));
    engine_->runFrame(kFrame);
  }
  bool shown(const std::string& name) const {
    const hw::SceneObject* o = find(name);
    return o && o->activeInHierarchy() && (!o->button() || o->button()->enabled());
  }

  bool snap(const std::string& name) {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGBA32);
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
        painter->draw(engine_->drawList(), hw::sdl::fitCanvas(kWidth, kHeight));
        SDL_RenderFlush(renderer);
        const std::string file = (out_ / (name + ".png")).string();
        // Opaque pictures: without the alpha channel the files are a good deal smaller.
        SDL_Surface* rgb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGB24, 0);
        ok = rgb && IMG_SavePNG(rgb, file.c_str()) == 0;
        if (rgb) SDL_FreeSurface(rgb);
        if (!ok) std::cerr << "heartwood_shots: cannot write " << file << '\n';
      }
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
  return (n < 10 ? "0" : "") + std::to_string(n);
}

int run(Shots& s) {
  bool ok = true;
  for (int level = 1; level <= 12; ++level) {
    s.begin(level, 0);
    s.play(3.2);
    ok = s.snap("stage_lv" + two(level)) && ok;
  }

  // Each story from the press that opens it, every page once it can be turned.
  for (const game::GameControl::Story& story : game::GameControl::stories()) {
    s.begin(story.level - 1, story.level == 1 ? 0 : (story.level - 1) * 100);
    s.play(0.5);
    s.click(story.level == 1 ? "BtnStoryLv1Start" : "BtnUpgrade");
    int k = 1;
    for (const game::GameControl::StoryPage& page : story.pages) {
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
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  Shots shots(argv[1], assets, font);
  return run(shots);
}
