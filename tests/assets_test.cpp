// Every picture a scene names has its file in assets/, and every file there is drawn. The front
// ends only log a missing picture and draw nothing, so a wrong name is caught here or not at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "engine/engine.h"
#include "game/frontend/BookReader.h"
#include "game/scenes.h"

namespace {

namespace fs = std::filesystem;

// Pictures that no scene names because the front ends draw them themselves.
constexpr std::string_view kDrawnByFrontEnds[] = {
    "app_icon",       // the window's icon and the installed page's
    "icon_sound_on",  // the sound toggle, in the window and on the page
    "icon_sound_off",
};

// A button's picture may have these looks; the front ends fall back to the plain one.
constexpr std::string_view kButtonLooks[] = {"_pressed", "_disabled"};

std::set<std::string> pictureFiles() {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(fs::path(HEARTWOOD_SOURCE_DIR) / "assets"))
    if (entry.path().extension() == ".svg") names.insert(entry.path().stem().string());
  return names;
}

struct Named {
  std::map<std::string, std::string> where;  // sprite -> the first object naming it
  std::set<std::string> onButtons;

  void walk(hw::SceneObject& top, const std::string& in) {
    top.visit([&](hw::SceneObject& o) {
      if (!o.image()) return;
      where.emplace(o.image()->sprite, in + " " + o.name());
      if (o.button()) onButtons.insert(o.image()->sprite);
    });
  }
};

// Both scenes as built, their templates, and the pictures the book's reader is given as it
// opens each page.
Named namedByTheGame() {
  hw::MemoryPreferenceStore store;
  hw::Engine engine(store);
  game::registerScenes(engine, {.developer = true});
  Named named;
  for (int scene : {game::kTitleScene, game::kMainScene}) {
    engine.loadScene(scene);
    const std::string in = "scene " + std::to_string(scene);
    named.walk(engine.scene()->root(), in);
    for (const auto& tmpl : engine.scene()->templates()) named.walk(*tmpl, in + " template");
  }
  std::vector<game::BookSlot*> slots;
  engine.scene()->root().visit([&](hw::SceneObject& o) {
    if (auto* slot = o.find<game::BookSlot>()) slots.push_back(slot);
  });
  EXPECT_FALSE(slots.empty());
  for (game::BookSlot* slot : slots) {
    slot->Read();
    named.walk(*slot->reader->ReaderPicture, "the reader on " + slot->page + ":");
  }
  return named;
}

TEST(Assets, EveryPictureTheGameNamesHasItsFile) {
  const std::set<std::string> files = pictureFiles();
  const Named named = namedByTheGame();
  ASSERT_GT(named.where.size(), 20u);
  for (const auto& [sprite, where] : named.where)
    EXPECT_TRUE(files.count(sprite)) << "no assets/" << sprite << ".svg for " << where;
}

TEST(Assets, EveryPictureFileIsDrawn) {
  const Named named = namedByTheGame();
  std::set<std::string> drawn;
  for (const auto& [sprite, where] : named.where) drawn.insert(sprite);
  for (std::string_view icon : kDrawnByFrontEnds) drawn.emplace(icon);
  for (const std::string& sprite : named.onButtons)
    for (std::string_view look : kButtonLooks) drawn.insert(sprite + std::string(look));
  for (const std::string& file : pictureFiles())
    EXPECT_TRUE(drawn.count(file)) << "assets/" << file << ".svg is drawn by nothing";
}

std::string contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// What every picture keeps to (assets/README.md), since both front ends' loaders draw anything
// else wrongly or not at all, and say nothing: its own size as its view box, only the ten
// colours, no kind of element they cannot draw, no reference to a gradient it lacks, and
// gradient coordinates as percentages of the shape.
TEST(Assets, EveryPictureKeepsToWhatTheLoadersDraw) {
  static const std::set<std::string> kPalette = {"#FFE", "#FCD", "#E78", "#FC9", "#FD8",
                                                 "#CEC", "#8B8", "#BDE", "#CBE", "#654"};
  static const std::regex size(
      R"re(^<svg [^>]*width="(\d+)" height="(\d+)" viewBox="0 0 (\d+) (\d+)")re");
  static const std::regex unsupported(
      R"(<(text|image|filter|clipPath|use|mask|pattern|style|font)\b)");
  static const std::regex colour(R"re(\b(fill|stroke|stop-color)="(#[^"]*)")re");
  static const std::regex reference(R"re(url\(#([^)]+)\))re");
  static const std::regex gradient(R"(<(linear|radial)Gradient\b[^>]*>)");
  static const std::regex coordinate(R"re(\b(x1|y1|x2|y2|cx|cy|r|fx|fy)="([^"]*)")re");
  const fs::path dir = fs::path(HEARTWOOD_SOURCE_DIR) / "assets";
  for (const std::string& name : pictureFiles()) {
    SCOPED_TRACE(name + ".svg");
    const std::string svg = contents(dir / (name + ".svg"));
    std::smatch m;
    ASSERT_TRUE(std::regex_search(svg, m, size)) << "no width, height and view box from 0 0";
    EXPECT_EQ(m[1], m[3]);
    EXPECT_EQ(m[2], m[4]);
    EXPECT_FALSE(std::regex_search(svg, m, unsupported)) << m[0];
    for (std::sregex_iterator i(svg.begin(), svg.end(), colour), end; i != end; ++i)
      EXPECT_TRUE(kPalette.count((*i)[2].str())) << (*i)[2] << " is not one of the ten";
    for (std::sregex_iterator i(svg.begin(), svg.end(), reference), end; i != end; ++i)
      EXPECT_NE(svg.find("id=\"" + (*i)[1].str() + "\""), std::string::npos)
          << "no gradient " << (*i)[1];
    for (std::sregex_iterator g(svg.begin(), svg.end(), gradient), end; g != end; ++g) {
      const std::string tag = g->str();
      if (tag.find("userSpaceOnUse") != std::string::npos) continue;
      for (std::sregex_iterator c(tag.begin(), tag.end(), coordinate); c != end; ++c)
        EXPECT_EQ((*c)[2].str().back(), '%') << tag;
    }
  }
}

}  // namespace
