// Every picture a scene names has its file in assets/, and every file there is drawn. The front
// ends only log a missing picture and draw nothing, so a wrong name is caught here or not at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "game/frontend/BookReader.h"
#include "game/frontend/CornerControls.h"
#include "game/scenes.h"

namespace {

namespace fs = std::filesystem;

// Pictures that no scene names because the front ends draw them themselves.
constexpr std::string_view kDrawnByFrontEnds[] = {
    "app_icon",  // the window's icon and the installed page's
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
  // As the web builds them, with the saved game's menu button.
  struct : game::SaveMenu {
    void open() override {}
  } menu;
  game::registerScenes(engine, {.developer = true, .saveMenu = &menu});
  Named named;
  for (int scene : {game::kTitleScene, game::kMainScene}) {
    engine.loadScene(scene);
    engine.runFrame(0);
    const std::string in = "scene " + std::to_string(scene);
    named.walk(engine.scene()->root(), in);
    // The sound toggle's other face.
    engine.scene()->findBehaviour(game::CornerControls::kTypeName)->invoke("ToggleSound");
    named.walk(engine.scene()->root(), in + " muted");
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

// The tags of a picture that begin with `open` ("<svg", "<radialGradient"), whole.
std::vector<std::string_view> tags(std::string_view svg, std::string_view open) {
  std::vector<std::string_view> found;
  for (size_t at = svg.find(open); at != std::string_view::npos; at = svg.find(open, at + 1)) {
    const char next = at + open.size() < svg.size() ? svg[at + open.size()] : '>';
    if (next != ' ' && next != '>' && next != '/') continue;  // "<text" is not "<textPath"
    found.push_back(svg.substr(at, svg.find('>', at) - at + 1));
  }
  return found;
}

// Every value of the attribute `name` in `text`, e.g. every fill="...".
std::vector<std::string> values(std::string_view text, std::string_view name) {
  std::vector<std::string> found;
  const std::string key = " " + std::string(name) + "=\"";
  for (size_t at = text.find(key); at != std::string_view::npos; at = text.find(key, at + 1)) {
    const size_t from = at + key.size();
    found.emplace_back(text.substr(from, text.find('"', from) - from));
  }
  return found;
}

// What every picture keeps to (assets/README.md), since both front ends' loaders draw anything
// else wrongly or not at all, and say nothing: its own size as its view box's size (the scenery
// starts left of and above the canvas), only the eleven colours, no kind of element they cannot
// draw, no reference to a gradient it lacks, and gradient coordinates as percentages of the shape.
TEST(Assets, EveryPictureKeepsToWhatTheLoadersDraw) {
  static const std::set<std::string> kPalette = {"#FFE", "#FCD", "#E78", "#FC9", "#FD8", "#CEC",
                                                 "#8B8", "#BDE", "#CBE", "#654", "#C46"};
  const fs::path dir = fs::path(HEARTWOOD_SOURCE_DIR) / "assets";
  for (const std::string& name : pictureFiles()) {
    SCOPED_TRACE(name + ".svg");
    const std::string svg = contents(dir / (name + ".svg"));
    const auto roots = tags(svg, "<svg");
    ASSERT_EQ(roots.size(), 1u);
    const auto width = values(roots[0], "width"), height = values(roots[0], "height");
    ASSERT_EQ(width.size(), 1u);
    ASSERT_EQ(height.size(), 1u);
    const auto box = values(roots[0], "viewBox");
    ASSERT_EQ(box.size(), 1u);
    std::istringstream numbers(box[0]);
    std::string x, y, w, h;
    numbers >> x >> y >> w >> h;
    EXPECT_EQ(w + " " + h, width[0] + " " + height[0]) << box[0];
    for (std::string_view kind : {"<text", "<image", "<filter", "<clipPath", "<use", "<mask",
                                  "<pattern", "<style", "<font"})
      EXPECT_TRUE(tags(svg, kind).empty()) << kind;
    for (std::string_view attribute : {"fill", "stroke", "stop-color"})
      for (const std::string& v : values(svg, attribute))
        EXPECT_TRUE(v.front() != '#' || kPalette.count(v)) << v << " is not one of the eleven";
    for (size_t at = svg.find("url(#"); at != std::string::npos; at = svg.find("url(#", at + 1)) {
      const std::string id = svg.substr(at + 5, svg.find(')', at) - at - 5);
      EXPECT_NE(svg.find(" id=\"" + id + "\""), std::string::npos) << "no gradient " << id;
    }
    for (std::string_view kind : {"<linearGradient", "<radialGradient"})
      for (std::string_view tag : tags(svg, kind)) {
        if (tag.find("userSpaceOnUse") != std::string_view::npos) continue;
        for (std::string_view c : {"x1", "y1", "x2", "y2", "cx", "cy", "r", "fx", "fy"})
          for (const std::string& v : values(tag, c)) EXPECT_EQ(v.back(), '%') << tag;
      }
  }
}

}  // namespace
