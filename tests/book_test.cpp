// Pages read are uncovered in the book and open again in its reader; covered ones do not.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "game/content/text.h"
#include "game/frontend/back.h"
#include "game/scenes.h"

namespace {

class BookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store.setInt("afterTuto", 1);
    store.setInt("Level", 5);
    store.setInt("HideNum", 3);  // the panels of levels 2, 3 and 4 were read
    game::registerScenes(engine);
    engine.loadScene(game::kMainScene);
    engine.runFrame(kFrame);
  }
  hw::SceneObject& get(const char* name) {
    hw::SceneObject* o = engine.scene()->find(name);
    EXPECT_NE(o, nullptr) << name;
    return *o;
  }
  void tapOn(const char* name) {
    hw::Vec3 p = get(name).worldPosition();
    engine.pointer(hw::PointerAction::Down, {p.x, p.y});
    engine.runFrame(kFrame);
    engine.pointer(hw::PointerAction::Up, {p.x, p.y});
    engine.runFrame(kFrame);
  }

  static constexpr double kFrame = 1.0 / 60;
  hw::MemoryPreferenceStore store;
  hw::Engine engine{store};
};

TEST_F(BookTest, AnUncoveredPageOpensInTheReaderAndACoveredOneDoesNot) {
  tapOn("BtnBookClick");
  ASSERT_TRUE(get("PopupBook").activeSelf());
  struct Case {
    const char* slot;
    const char* page;  // nullptr: still covered
  };
  for (Case c : {Case{"BookPage0", "Stg1Lv2Story"}, Case{"BookPage2", "Stg1Lv4Story"},
                 Case{"BookPage3", nullptr}, Case{"BookPage20", nullptr}}) {
    tapOn(c.slot);
    EXPECT_EQ(get("ReaderPopup").activeSelf(), c.page != nullptr) << c.slot;
    if (!c.page) continue;
    EXPECT_EQ(get("ReaderTitle").label()->text(), game::content::storyTitle(c.page));
    EXPECT_EQ(get("ReaderText").label()->text(), game::content::storyText(c.page));
    tapOn("BtnCloseReader");
    EXPECT_FALSE(get("ReaderPopup").activeSelf());
  }
  // Closing the book while reading takes the reader with it.
  tapOn("BookPage1");
  tapOn("BtnClosePopup");
  EXPECT_FALSE(get("ReaderPopup").activeInHierarchy());
}

TEST_F(BookTest, AnOpenPopupTakesTheTapsMeantForTheGameBelowIt) {
  auto* gc = engine.scene()->findBehaviour("GameControl");
  for (int i = 0; i < 3; ++i) gc->invoke("HeartPlus200");  // enough for one upgrade
  for (const char* open : {"BtnBookClick", "BtnOpenEndingImage", "BtnOpenPopupRestart"}) {
    tapOn(open);
    tapOn("BtnUpgrade");  // under the popup's backdrop
    EXPECT_EQ(store.getInt("Level"), 5) << "upgraded through the popup of " << open;
    EXPECT_TRUE(get("BtnUpgrade").button()->enabled());
    game::goBack(engine);
  }
  tapOn("BtnUpgrade");  // with nothing open, the same tap upgrades
  EXPECT_EQ(store.getInt("Level"), 6);
}

}  // namespace
