// Every language as the desktop draws it: every string of every catalogue has all its glyphs in
// the font it is drawn in (the game's own, or the system font found for Chinese, Japanese and
// Korean), and every text of both scenes fits its box as the drawing sets it. Then which
// language the window speaks and keeps. Needs no display.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "engine/prefs.h"
#include "engine/view.h"
#include "game/content/words.h"
#include "game/scenes.h"
#include "game/stage/GameControl.h"
#include "platform/common/file_prefs.h"
#include "platform/sdl/fonts.h"
#include "platform/sdl/language.h"
#include "platform/sdl/painter.h"
#include "tests/temp_dir.h"

namespace {

namespace words = game::words;
using hw::SceneObject;

class Drawn : public ::testing::TestWithParam<std::string_view> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(words::use(GetParam()));
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface_, nullptr) << SDL_GetError();
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    ASSERT_NE(renderer_, nullptr) << SDL_GetError();
    painter_ = std::make_unique<hw::sdl::Painter>(
        renderer_, HEARTWOOD_GAME_ASSETS, [this](const std::string& w) { warnings_ += w + "\n"; });
    std::string error;
    ASSERT_TRUE(painter_->openFont(HEARTWOOD_GAME_FONT, error)) << error;
  }
  void TearDown() override {
    words::use("en");
    painter_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
  }

  // Every label of `scene` with words, as built in the language spoken.
  void checkFits(int scene) {
    game::registerScenes(engine_);
    engine_.loadScene(scene);
    int seen = 0;
    engine_.scene()->root().visit([&](SceneObject& o) {
      if (!o.label() || o.label()->text().empty()) return;
      ++seen;
      expectFits(o, o.label()->text());
    });
    EXPECT_GT(seen, 10);
  }

  // The box as the engine hands it to the drawing: the object's, less the label's margin.
  void expectFits(const SceneObject& o, const std::string& text) {
    const hw::Vec3 scale = o.worldScale();
    const float margin = o.label()->margin;
    const hw::Vec2 room{(o.size.x - 2 * margin) * scale.x, (o.size.y - 2 * margin) * scale.y};
    const float size = o.label()->fontSize * scale.y;
    const hw::SetText set = painter_->setInBox(text, size, room, view_);
    EXPECT_TRUE(set.fits) << GetParam() << " " << o.name() << " \"" << text << "\" is " << set.width
                          << " x " << set.height << " at " << set.size << " px in a box of "
                          << room.x << " x " << room.y;
    // The English is drawn as it always was: at its own size.
    if (GetParam() == "en") {
      EXPECT_EQ(set.size, std::lround(size)) << o.name() << " \"" << text << "\"";
    }
  }

  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<hw::sdl::Painter> painter_;
  std::string warnings_;
  const hw::View view_ = hw::fitView(1280, 720);
  hw::MemoryPreferenceStore store_;
  hw::Engine engine_{store_};
};

TEST_P(Drawn, EveryStringOfItsCatalogueHasEveryGlyph) {
  const hw::Catalogue& c = words::catalogue(GetParam());
  ASSERT_FALSE(c.entries().empty());
  for (const hw::Catalogue::Entry& e : c.entries()) {
    const std::string& text = e.text.empty() ? e.id : e.text;
    EXPECT_EQ(painter_->missingGlyphs(text), "") << GetParam() << ": \"" << text << "\"";
  }
  // The chooser shows every language's name whatever is spoken.
  for (const words::Language& l : words::languages())
    EXPECT_EQ(painter_->missingGlyphs(std::string(l.name)), "") << l.name;
  EXPECT_EQ(warnings_, "");
}

TEST_P(Drawn, EveryTextOfTheTitleFitsItsBox) {
  checkFits(game::kTitleScene);
}

TEST_P(Drawn, EveryTextOfTheStageFitsItsBox) {
  checkFits(game::kMainScene);
  // The alarm is written as a level is reached: each level's sentence in its box.
  const SceneObject* alarm = engine_.scene()->find("textLvAlarm");
  ASSERT_NE(alarm, nullptr);
  for (const game::GameControl::Level& level : game::GameControl::levels()) {
    if (!level.alarm) continue;
    expectFits(*alarm, words::trFill(level.alarm, {std::to_string(level.number)}));
  }
}

std::vector<std::string_view> allLanguages() {
  std::vector<std::string_view> codes;
  for (const words::Language& l : words::languages()) codes.push_back(l.code);
  return codes;
}
INSTANTIATE_TEST_SUITE_P(EveryLanguage, Drawn, ::testing::ValuesIn(allLanguages()),
                         [](const auto& info) { return std::string(info.param); });

// ---------------------------------------------------------------- the window's language

TEST(DesktopLanguage, TheSystemsLocaleDecidesInItsOwnOrder) {
  struct Case {
    std::map<std::string, std::string> env;
    std::string_view code;
  } cases[] = {
      {{}, "en"},
      {{{"LANG", "de_DE.UTF-8"}}, "de"},
      {{{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "ja_JP.UTF-8"}}, "ja"},
      {{{"LC_ALL", "pt_BR.UTF-8"}, {"LC_MESSAGES", "ja_JP.UTF-8"}}, "pt_BR"},
      // The first one set decides, even when the game does not speak it.
      {{{"LC_ALL", "C"}, {"LANG", "ru_RU.UTF-8"}}, "en"},
      {{{"LC_ALL", ""}, {"LANG", "zh_CN.UTF-8"}}, "zh_CN"},
      {{{"LANG", "nl_NL.UTF-8"}}, "en"},
  };
  for (const Case& c : cases) {
    const auto env = [&](const char* name) -> const char* {
      auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(hw::sdl::systemLanguage(env).code, c.code) << c.code;
  }
}

// The player's choice wins over the system's, and is still there when the window opens again.
TEST(DesktopLanguage, AChoiceIsKeptInTheSettingsAndOutlastsARestart) {
  testsupport::TempDir dir;
  const auto german = [](const char* name) -> const char* {
    return std::string_view(name) == "LANG" ? "de_DE.UTF-8" : nullptr;
  };
  {
    hw::FilePreferenceStore settings((dir.path() / "settings.db").string(), {},
                                     hw::StoreHolds::SoundSetting);
    hw::sdl::speakDesktopLanguage(settings, german);
    EXPECT_EQ(words::current().code, "de");
    words::choose(*words::byCode("ko"));
    words::onChosen({});
  }
  hw::FilePreferenceStore settings((dir.path() / "settings.db").string(), {},
                                   hw::StoreHolds::SoundSetting);
  EXPECT_EQ(hw::sdl::desktopLanguage(settings, german).code, "ko");
  EXPECT_EQ(settings.getInt(hw::sdl::kLanguageKey), words::byCode("ko")->id);
  words::use("en");
}

}  // namespace
