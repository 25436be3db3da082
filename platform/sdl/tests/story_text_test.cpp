// The words of the story pages and the tutorial as the desktop draws them, in every language
// and the font each is drawn in: each page's buttons sit clear of its words, and the words stay
// on their page. A label wraps to its object's width and shrinks until its lines fit its
// height, so only the font can say how far down they reach. Needs no display.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "engine/prefs.h"
#include "engine/view.h"
#include "game/content/words.h"
#include "game/scenes.h"
#include "platform/sdl/painter.h"
#include "tests/canvas_rects.h"

namespace {

using hw::SceneObject;
using testsupport::Rect;

// Buttons keep at least this far from any words.
constexpr float kClearance = 4;

struct Words {
  const SceneObject* page;
  std::string name;  // the page's and the label's
  Rect box;
};

class PageWords : public ::testing::TestWithParam<std::string_view> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game::words::use(GetParam()));
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface_, nullptr) << SDL_GetError();
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    ASSERT_NE(renderer_, nullptr) << SDL_GetError();
    painter_ = std::make_unique<hw::sdl::Painter>(renderer_, HEARTWOOD_GAME_ASSETS,
                                                  [](const std::string&) {});
    std::string error;
    ASSERT_TRUE(painter_->openFont(HEARTWOOD_GAME_FONT, error)) << error;
    game::registerScenes(engine_);
    engine_.loadScene(game::kMainScene);
  }
  void TearDown() override {
    game::words::use("en");
    painter_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
  }

  // Where a label's words are drawn: centred on its object, as wide as the widest line and as
  // tall as all of them, set as the drawing sets them (the canvas is drawn at one pixel a unit).
  Rect drawn(const SceneObject& o) {
    const hw::Vec3 at = o.worldPosition(), scale = o.worldScale();
    const hw::SetText set = painter_->setInBox(o.label()->text(), o.label()->fontSize * scale.y,
                                               {o.size.x * scale.x, o.size.y * scale.y}, view_);
    return Rect::around({at.x, at.y},
                        {static_cast<float>(set.width), static_cast<float>(set.height)});
  }

  // Under `area`: the pages (the parents of the labels named `text`), the words of their
  // labels named `title` and `text`, and every button.
  struct Found {
    std::vector<Words> words;
    std::vector<const SceneObject*> buttons;
    std::vector<const SceneObject*> pages;
  };
  Found look(std::string_view area, std::string_view title, std::string_view text) {
    Found f;
    SceneObject* root = engine_.scene()->find(area);
    EXPECT_NE(root, nullptr) << area;
    if (!root) return f;
    root->visit([&](SceneObject& o) {
      if (o.button()) f.buttons.push_back(&o);
      if ((o.name() == title || o.name() == text) && o.label() && o.parent()) {
        f.words.push_back({o.parent(), o.parent()->name() + " " + o.name(), drawn(o)});
        if (o.name() == text) f.pages.push_back(o.parent());
      }
    });
    return f;
  }

  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<hw::sdl::Painter> painter_;
  const hw::View view_ = hw::fitView(1280, 720);
  hw::MemoryPreferenceStore store_;
  hw::Engine engine_{store_};
};

// Every next-page button and the close button may show over any page of any story (the pages
// share one place), so each must keep clear of the words of every page.
TEST_P(PageWords, NoStoryButtonLiesOnTheWordsOfAnyPage) {
  const Found f = look("Stories", "StoryTitle", "StoryText");
  ASSERT_EQ(f.pages.size(), 22u);
  ASSERT_EQ(f.words.size(), 44u);
  ASSERT_EQ(f.buttons.size(), 11u);  // ten next-page buttons and the close button
  for (const SceneObject* b : f.buttons)
    for (const Words& w : f.words)
      EXPECT_FALSE(Rect::of(*b).near(w.box, kClearance))
          << b->name() << " " << Rect::of(*b) << " on " << w.name << " " << w.box;
  for (const Words& w : f.words)
    EXPECT_TRUE(Rect::of(*w.page).contains(w.box))
        << w.name << " " << w.box << " runs off its page " << Rect::of(*w.page);
}

TEST_P(PageWords, EachTutorialPagesButtonLiesClearOfItsWords) {
  const Found f = look("TutorialAll", "TutorialTitle", "TutorialText");
  ASSERT_EQ(f.pages.size(), 4u);
  ASSERT_EQ(f.buttons.size(), 5u);  // the overlay's backdrop and one button a page
  for (const SceneObject* b : f.buttons) {
    if (b->button()->actions().empty()) continue;  // the backdrop
    for (const Words& w : f.words) {
      if (w.page != b->parent()) continue;
      EXPECT_FALSE(Rect::of(*b).near(w.box, kClearance))
          << b->name() << " " << Rect::of(*b) << " on " << w.name << " " << w.box;
    }
  }
}

std::vector<std::string_view> allLanguages() {
  std::vector<std::string_view> codes;
  for (const game::words::Language& l : game::words::languages()) codes.push_back(l.code);
  return codes;
}
INSTANTIATE_TEST_SUITE_P(EveryLanguage, PageWords, ::testing::ValuesIn(allLanguages()),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
