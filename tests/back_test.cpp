// The back action: the popup on top closes, a story only moves on by its own button, the
// advert is skipped, the tutorial stays; else the main scene goes back to the title.
#include <gtest/gtest.h>

#include <string>

#include "engine/engine.h"
#include "game/ads/OverlayAdvert.h"
#include "game/scenes.h"
#include "game/session.h"

namespace {

class BackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store.setInt("afterTuto", 1);
    store.setInt("HideNum", 1);
  }
  void load(int scene) {
    engine.loadScene(scene);
    engine.runFrame(kFrame);
  }
  void back() {
    session.back();
    engine.runFrame(kFrame);
  }
  bool shown(const std::string& name) { return engine.scene()->findActive(name) != nullptr; }
  void call(const char* type, const char* op) { engine.scene()->findBehaviour(type)->invoke(op); }
  // Frames until `name` shows; false if it does not within `seconds`.
  bool waitFor(const std::string& name, double seconds = 5) {
    for (double t = 0; t < seconds; t += kFrame) {
      if (shown(name)) return true;
      engine.runFrame(kFrame);
    }
    return shown(name);
  }
  int pagesCounted() { return store.getInt("HideNum"); }

  static constexpr double kFrame = 1.0 / 60;
  hw::MemoryPreferenceStore store;
  game::Session session{store, {.firstScene = std::nullopt}};
  hw::Engine& engine = session.engine();
};

// Opened at once, they close the top-most first, as they are drawn: the restart question over
// the gallery over the book, the reader over the book that opened it.
TEST_F(BackTest, ClosesThePopupsOneByOneTopMostFirstThenGoesToTheTitle) {
  store.setInt("Level", 2);  // the book opens level 2's page
  load(game::kMainScene);
  call("GameControl", "OpenPopupRestart");
  call("GameControl", "OpenEndingImage");
  call("GameControl", "BookClick");
  engine.scene()->find("BookPage0")->button()->click();
  for (const char* popup : {"PopupRestart", "EndingImage", "ReaderPopup", "PopupBook"}) {
    ASSERT_TRUE(shown(popup)) << popup;
    back();
    EXPECT_FALSE(shown(popup)) << popup;
    EXPECT_EQ(engine.scene()->index(), game::kMainScene);
  }
  back();
  EXPECT_EQ(engine.scene()->index(), game::kTitleScene);
}

TEST_F(BackTest, OnTheTitleItOnlyClosesThePopupsAndItNeverSkipsTheTutorial) {
  load(game::kTitleScene);
  call("Main", "OpenInfoPopup");
  struct Over {
    const char *type, *open, *popup;
  } const overs[] = {{"Settings", "OpenSettings", "SettingsPopup"},
                     {"LanguageChooser", "OpenLanguageList", "LanguageList"}};
  for (const Over& over : overs) {
    call(over.type, over.open);
    ASSERT_TRUE(shown(over.popup));
    back();
    EXPECT_FALSE(shown(over.popup));
    EXPECT_TRUE(shown("InfoPopup")) << over.popup << " closes alone, over the information";
  }
  back();
  EXPECT_FALSE(shown("InfoPopup"));
  EXPECT_FALSE(session.wantsBack());
  back();
  EXPECT_EQ(engine.scene()->index(), game::kTitleScene);

  store.setInt("afterTuto", 0);
  load(game::kMainScene);
  ASSERT_TRUE(shown("TutorialAll"));
  back();
  EXPECT_TRUE(shown("Tutorial1"));
  EXPECT_EQ(engine.scene()->index(), game::kMainScene);
}

// Level 8's story (from the upgrade at level 7) has five pages, each with a button that shows a
// second after its page; the dimmer comes a second after the upgrade. Back never leaves it before
// its end.
TEST_F(BackTest, DuringAStoryOnlyTheButtonShownMovesItOnAndEachPageCountsOnce) {
  store.setInt("Level", 7);
  store.setInt("Heart", 700);
  store.setInt("Stg1LvNeedsHeart", 700);
  load(game::kMainScene);
  call("GameControl", "Upgrade");
  engine.runFrame(kFrame);
  ASSERT_EQ(pagesCounted(), 2) << "the story's first page counts as it goes up";
  ASSERT_FALSE(shown("StoryImgDim")) << "the dimmer is still to come";

  // Before the dimmer, the story has begun all the same; the book can be opened over it.
  call("GameControl", "BookClick");
  back();
  EXPECT_FALSE(shown("PopupBook")) << "the popup on top closes first";
  back();
  EXPECT_EQ(engine.scene()->index(), game::kMainScene) << "the story waits for its dimmer";
  ASSERT_TRUE(waitFor("StoryImgDim"));
  back();
  EXPECT_EQ(engine.scene()->index(), game::kMainScene) << "no button shown yet: nothing";

  const char* const kTurns[][2] = {{"StoryLv8Btn1st", "StoryLv8Sec"},
                                   {"StoryLv8Btn2nd", "StoryLv8Third"},
                                   {"StoryLv8Btn3rd", "StoryLv8Fourth"},
                                   {"StoryLv8Btn4th", "StoryLv8Fifth"}};
  int counted = 2;
  for (const auto& [button, page] : kTurns) {
    SCOPED_TRACE(button);
    ASSERT_TRUE(waitFor(button));
    EXPECT_FALSE(shown(page));
    // Two presses of back before the next frame: the button turns the page once.
    session.back();
    session.back();
    engine.runFrame(kFrame);
    EXPECT_TRUE(shown(page));
    EXPECT_EQ(pagesCounted(), ++counted);
    back();
    EXPECT_EQ(pagesCounted(), counted) << "the next button is not shown yet";
    EXPECT_TRUE(shown("Stories"));
  }
  ASSERT_TRUE(waitFor("StoryBtnClose"));
  back();
  EXPECT_FALSE(shown("StoryImgDim"));
  EXPECT_FALSE(shown("Stories"));
  EXPECT_TRUE(engine.scene()->find("BtnUpgrade")->button()->enabled()) << "closed by its button";
  EXPECT_EQ(engine.scene()->index(), game::kMainScene);
  back();
  EXPECT_EQ(engine.scene()->index(), game::kTitleScene) << "with the story read, back leaves";
  EXPECT_EQ(pagesCounted(), 6);
}

TEST_F(BackTest, TheStandInAdvertIsSkippedAndTheStageStays) {
  ASSERT_NE(session.overlayAdvert(), nullptr) << "players get the stand-in";
  game::OverlayAdvert& adverts = *session.overlayAdvert();
  store.setInt("Heart", 30);
  load(game::kMainScene);
  call("RewardAds", "ClickAddHeartBtn");
  engine.runFrame(kFrame);
  ASSERT_TRUE(shown("AdvertOverlay"));
  back();
  EXPECT_FALSE(shown("AdvertOverlay"));
  EXPECT_FALSE(adverts.showing());
  EXPECT_EQ(engine.scene()->index(), game::kMainScene);
  EXPECT_EQ(store.getInt("Heart"), 30) << "a skipped advert gives nothing";
  back();
  EXPECT_EQ(engine.scene()->index(), game::kTitleScene);
}

}  // namespace
