// The kept frame: repainting only what changed, over a composed still layer, must show what
// drawing the whole list afresh shows.
#include "platform/sdl/retained.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/sdl/painter.h"
#include "platform/sdl/tests/pixels.h"
#include "tests/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using hw::DrawItem;
using hw::View;
using hw::sdl::testing::Pixels;

// Pictures with edges and detail everywhere, so any shift or blur shows.
void writePictures(const fs::path& dir) {
  const char* head = R"(<svg xmlns="http://www.w3.org/2000/svg" width="160" height="90">)";
  std::ofstream(dir / "ground.svg") << head
                                    << R"(<rect width="160" height="90" fill="#246"/>)"
                                       R"(<path d="M0 0L160 90M0 90L160 0" stroke="#fc8"/></svg>)";
  std::ofstream(dir / "layer.svg") << head
                                   << R"(<circle cx="80" cy="45" r="40" fill="#8c4" )"
                                      R"(fill-opacity="0.6"/><rect x="10" y="10" width="30" )"
                                      R"(height="20" fill="#f48"/></svg>)";
  std::ofstream(dir / "dot.svg")
      << R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" )"
         R"(height="10"><circle cx="5" cy="5" r="5" fill="#ff0"/></svg>)";
}

struct Target {
  Target(int w, int h, const fs::path& assets) {
    surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    renderer = SDL_CreateSoftwareRenderer(surface);
    painter =
        std::make_unique<hw::sdl::Painter>(renderer, assets.string(), [](const std::string&) {});
    std::string error;
    EXPECT_TRUE(painter->openFont(HEARTWOOD_TEST_FONT, error)) << error;
  }
  ~Target() {
    retained.reset();
    painter.reset();
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
  Pixels read() const {
    SDL_RenderFlush(renderer);
    return Pixels(SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0));
  }
  SDL_Surface* surface;
  SDL_Renderer* renderer;
  std::unique_ptr<hw::sdl::Painter> painter;
  std::unique_ptr<hw::sdl::RetainedFrame> retained;
};

// The largest difference of any channel, and how many pixels differ at all.
struct Difference {
  int most = 0;
  int pixels = 0;
};
Difference compare(const Pixels& a, const Pixels& b) {
  Difference d;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const auto p = a.at(x, y), q = b.at(x, y);
      const int m = std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
      d.most = std::max(d.most, m);
      d.pixels += m > 0;
    }
  return d;
}

DrawItem pic(std::string sprite, hw::Vec2 centre, hw::Vec2 size, float alpha = 1,
             float degrees = 0) {
  return hw::sdl::picture(std::move(sprite), centre, size, {1, 1, 1, alpha}, degrees);
}

// A stage: its ground and stacked layers, then what moves over them, frame by frame.
std::vector<DrawItem> stage(int frame) {
  std::vector<DrawItem> items = {pic("ground", {640, 360}, {1280, 720}),
                                 pic("layer", {640, 380}, {720, 440}),
                                 pic("layer", {600, 360}, {720, 440}, 0.8f)};
  // A level picture fading in over frames 3 to 6, then staying.
  if (frame >= 3)
    items.push_back(pic("layer", {700, 400}, {720, 440}, std::min(1.0f, (frame - 2) * 0.25f)));
  // Its light burst turning under... well, over it, as a child drawn after it.
  if (frame >= 4 && frame < 9)
    items.push_back(pic("dot", {700, 400}, {300, 300}, 0.5f, frame * 17.0f));
  // Sparkles that twinkle every frame.
  for (int i = 0; i < 5; ++i)
    items.push_back(
        pic("dot", {200.0f + 200 * i, 600}, {48, 48}, 0.5f + 0.5f * std::sin(frame + i * 1.0f)));
  // A heart that comes, drifts and goes, with its words.
  if (frame >= 2 && frame < 7) {
    items.push_back(pic("dot", {300.0f + 13 * frame, 200}, {96, 96}));
    items.push_back(hw::sdl::words("+10", {300.0f + 13 * frame, 262}, 34));
  }
  items.push_back(hw::sdl::words("Hearts 120", {640, 690}, 32));
  return items;
}

TEST(RetainedFrame, RepaintingWhatChangedShowsWhatDrawingItAllShows) {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");  // as the window draws
  testsupport::TempDir assets;
  writePictures(assets.path());
  for (const auto& [w, h] : {std::pair{1280, 720}, std::pair{1000, 700}}) {
    Target kept(w, h, assets.path()), fresh(w, h, assets.path());
    kept.retained = std::make_unique<hw::sdl::RetainedFrame>(kept.renderer, *kept.painter);
    const View view = hw::fitView(static_cast<float>(w), static_cast<float>(h));
    for (int frame = 0; frame < 12; ++frame) {
      const std::vector<DrawItem> items = stage(frame);
      ASSERT_TRUE(kept.retained->update(items, view)) << "frame " << frame;
      kept.retained->show();
      fresh.painter->draw(items, view);
      const Difference d = compare(kept.read(), fresh.read());
      // Within rounding: this renderer filters a scaled picture cut by a place's edge from a
      // slightly different start, a step or three of 255 at most. A place missed or painted
      // wrong would show whole pictures' worth of difference.
      EXPECT_LE(d.most, 3) << w << "x" << h << " frame " << frame << ", " << d.pixels
                           << " pixels differ";
      if (frame >= 10) {
        EXPECT_EQ(kept.retained->composedItems(), 4u) << "ground and the three layers";
        EXPECT_LT(kept.retained->lastPainted(), 1LL * w * h / 4)
            << "only the sparkles' places, frame " << frame;
      }
    }
    // Once the picture faded in the layer was composed again, and only then.
    EXPECT_LE(kept.retained->layerBuilds(), 3);
  }
}

TEST(RetainedFrame, AnUnchangedListPaintsNothingAndAChangeOnlyItsPlace) {
  testsupport::TempDir assets;
  writePictures(assets.path());
  Target kept(1280, 720, assets.path());
  kept.retained = std::make_unique<hw::sdl::RetainedFrame>(kept.renderer, *kept.painter);
  const View view = hw::fitView(1280, 720);
  std::vector<DrawItem> items = {pic("ground", {640, 360}, {1280, 720}),
                                 pic("dot", {100, 100}, {40, 40})};
  EXPECT_TRUE(kept.retained->update(items, view));
  // The first frame: all of it, cleared and covered by the ground, and the dot.
  EXPECT_GE(kept.retained->lastPainted(), 1280LL * 720 * 2);
  EXPECT_LT(kept.retained->lastPainted(), 1280LL * 720 * 2 + 2000);
  EXPECT_FALSE(kept.retained->update(items, view));
  EXPECT_EQ(kept.retained->lastPainted(), 0);
  // The first change composes the ground that stayed into the still layer; after that a
  // change paints its places only.
  items[1].position.x = 110;
  EXPECT_TRUE(kept.retained->update(items, view));
  EXPECT_EQ(kept.retained->composedItems(), 1u);
  items[1].position.x = 120;
  EXPECT_TRUE(kept.retained->update(items, view));
  EXPECT_GT(kept.retained->lastPainted(), 0);
  EXPECT_LT(kept.retained->lastPainted(), 1280LL * 720 / 100);
  EXPECT_EQ(kept.retained->layerBuilds(), 1);
  // A new place for the canvas (another window size, say) repaints it all.
  EXPECT_TRUE(kept.retained->update(items, hw::fitView(1280, 600)));
  EXPECT_GE(kept.retained->lastPainted(), 1280LL * 720);
}

}  // namespace
