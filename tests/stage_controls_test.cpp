// The stage as a newcomer meets it: the tutorial's word on hearts, the way into the first
// story for a game left at level 0, and the developer's cheat buttons, shown in developer mode
// and hidden (but still callable) for players.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>

#include "engine/advert.h"
#include "engine/engine.h"
#include "game/content/text.h"
#include "game/scenes.h"
#include "platform/headless/runner.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Plays a script on the real scenes, built in the given mode.
struct Played {
  int code;
  std::string trace, errors;
};

Played play(const std::string& script, game::SceneOptions options = {.developer = true}) {
  hw::MemoryPreferenceStore store;
  hw::Engine engine(store);
  game::registerScenes(engine, options);
  hw::LocalAdvert advert;
  std::istringstream in(script);
  std::ostringstream trace, err;
  const int code = headless::runScript(in, "stage.hws", engine, advert, trace, err);
  return {code, trace.str(), err.str()};
}

// ---------------------------------------------------------------- what the player is told

// Hearts come where they are and fade there; nothing says they rise.
TEST(StageControls, TheWordsOnHeartsSayTheyAppearAndFade) {
  for (const std::string& words :
       {std::string(game::content::tutorialText(1)), game::content::infoText()}) {
    EXPECT_THAT(words, HasSubstr("fade")) << words;
    EXPECT_THAT(words, Not(HasSubstr("float"))) << words;
  }
}

// ---------------------------------------------------------------- the way into the first story

struct Start {
  const char* name;
  const char* saved;  // pref lines
  bool shown;
};

class FirstStoryButton : public ::testing::TestWithParam<Start> {};

// Shown only where it can begin the story: at level 0, with no tutorial up.
TEST_P(FirstStoryButton, ShowsOnlyWhereItCanBeginTheStory) {
  const Start& s = GetParam();
  const Played p = play(std::string(s.saved) + "load 1\n" + "expect active BtnStoryLv1Start " +
                        (s.shown ? "yes" : "no") + "\n");
  EXPECT_EQ(p.code, 0) << s.name << ": " << p.errors;
}

INSTANTIATE_TEST_SUITE_P(
    StageControls, FirstStoryButton,
    ::testing::Values(Start{"FreshGameInItsTutorial", "", false},
                      Start{"TutorialLeftAtLevel0", "pref afterTuto 1\n", true},
                      Start{"Level1", "pref afterTuto 1\npref Level 1\n", false},
                      Start{"Level12", "pref afterTuto 1\npref Level 12\n", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StageControls, ALeftTutorialComesBackToALabelledWayIntoTheStoryThatGoesOnceUsed) {
  const Played p = play(
      "pref afterTuto 1\n"
      "load 1\n"
      "expect text BtnStoryLv1Start \"Begin the story\"\n"
      "press BtnStoryLv1Start\n"
      "expect pref Level 1\n"
      "expect active Stg1Lv1Story yes\n"
      "expect active BtnStoryLv1Start no\n"
      "wait 3.1\n"
      "press StoryBtnClose\n"
      "expect active BtnStoryLv1Start no\n"
      "press BtnStoryLv1Start\n");
  EXPECT_EQ(p.code, 0) << p.errors;
  EXPECT_THAT(p.trace, HasSubstr("0.000 show BtnStoryLv1Start\n"));
  EXPECT_THAT(p.trace, HasSubstr("0.017 hide BtnStoryLv1Start\n"));
  EXPECT_THAT(p.trace, HasSubstr("ignored press BtnStoryLv1Start hidden\n"));
}

// A clear that keeps the scene running saves level 0 under a stage still at its level: the
// first story cannot begin there, so the way into it stays hidden.
TEST(StageControls, AClearThatLeavesTheStageAtItsLevelShowsNoWayIntoTheStory) {
  const Played p = play(
      "pref afterTuto 1\n"
      "pref Level 6\n"
      "load 1\n"
      "press BtnTempClearAllData\n"
      "frames 2\n"
      "expect pref Level 0\n"
      "expect active BtnStoryLv1Start no\n");
  EXPECT_EQ(p.code, 0) << p.errors;
  EXPECT_THAT(p.trace, Not(HasSubstr("show BtnStoryLv1Start")));
}

// ---------------------------------------------------------------- the developer's buttons

TEST(StageControls, PlayersFindTheCheatsHiddenButStillCallable) {
  const Played p = play(
      "pref afterTuto 1\n"
      "pref Level 1\n"
      "load 1\n"
      "expect active BtnTempHeartNumAdd no\n"
      "expect active BtnHeartPlus200 no\n"
      "expect active BtnTempClearAllData no\n"
      "press BtnTempHeartNumAdd\n"
      "press BtnHeartPlus200\n"
      "press BtnTempClearAllData\n"
      "expect text heartNumTxt \"0\"\n"
      "expect pref Level 1\n"
      "call GameControl.TempHeartNumAdd\n"
      "expect text heartNumTxt \"100\"\n"
      "expect pref Heart 100\n",
      {.developer = false});
  EXPECT_EQ(p.code, 0) << p.errors;
  for (const char* name : {"BtnTempHeartNumAdd", "BtnHeartPlus200", "BtnTempClearAllData"})
    EXPECT_THAT(p.trace, HasSubstr(std::string("ignored press ") + name + " hidden\n"));
}

TEST(StageControls, DevelopersSeeTheCheatsWithTheirMarker) {
  const Played dev = play(
      "pref afterTuto 1\n"
      "pref Level 1\n"
      "load 1\n"
      "expect active BtnTempHeartNumAdd yes\n"
      "expect active BtnHeartPlus200 yes\n"
      "expect active BtnTempClearAllData yes\n"
      "expect text DeveloperMode \"Developer mode\"\n"
      "press BtnHeartPlus200\n"
      "expect text heartNumTxt \"200\"\n");
  EXPECT_EQ(dev.code, 0) << dev.errors;
  const Played player = play("load 1\nexpect active DeveloperMode no\n", {.developer = false});
  EXPECT_EQ(player.code, 2) << "players have no marker at all";
  EXPECT_THAT(player.errors, HasSubstr("unknown object DeveloperMode"));
}

}  // namespace
