// The back action closes the popup on top, else leaves the main scene for the title.
#include "game/frontend/back.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "game/scenes.h"

namespace {

class BackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store.setInt("afterTuto", 1);
    store.setInt("HideNum", 1);
    game::registerScenes(engine);
  }
  void load(int scene) {
    engine.loadScene(scene);
    engine.runFrame(kFrame);
  }
  void back() {
    game::goBack(engine);
    engine.runFrame(kFrame);
  }
  bool shown(const char* name) { return engine.scene()->findActive(name) != nullptr; }
  void call(const char* type, const char* op) { engine.scene()->findBehaviour(type)->invoke(op); }

  static constexpr double kFrame = 1.0 / 60;
  hw::MemoryPreferenceStore store;
  hw::Engine engine{store};
};

TEST_F(BackTest, ClosesThePopupsOneByOneThenGoesToTheTitle) {
  load(game::kMainScene);
  call("GameControl", "OpenPopupRestart");
  call("GameControl", "OpenEndingImage");
  call("GameControl", "BookClick");
  engine.scene()->find("BookPage0")->button()->click();
  for (const char* popup : {"ReaderPopup", "PopupBook", "EndingImage", "PopupRestart"}) {
    ASSERT_TRUE(shown(popup)) << popup;
    back();
    EXPECT_FALSE(shown(popup)) << popup;
    EXPECT_EQ(engine.scene()->index(), game::kMainScene);
  }
  back();
  EXPECT_EQ(engine.scene()->index(), game::kTitleScene);
}

TEST_F(BackTest, OnTheTitleItOnlyClosesTheInfoPopupAndItNeverSkipsTheTutorial) {
  load(game::kTitleScene);
  call("Main", "OpenInfoPopup");
  back();
  EXPECT_FALSE(shown("InfoPopup"));
  back();
  EXPECT_EQ(engine.scene()->index(), game::kTitleScene);

  store.setInt("afterTuto", 0);
  load(game::kMainScene);
  ASSERT_TRUE(shown("TutorialAll"));
  back();
  EXPECT_TRUE(shown("Tutorial1"));
  EXPECT_EQ(engine.scene()->index(), game::kMainScene);
}

}  // namespace
