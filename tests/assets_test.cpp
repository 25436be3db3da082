// Every picture a scene names has its file in assets/, and every file there is drawn. The front
// ends only log a missing picture and draw nothing, so a wrong name is caught here or not at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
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

}  // namespace
