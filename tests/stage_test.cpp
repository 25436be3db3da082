// The main scene's stage: start from a saved game, upgrades, stories, the book, the gallery,
// the popups, the tutorial and the saved-game store, driven through the real scene.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "game/frontend/BookReader.h"
#include "game/scenes.h"
#include "game/services/Data.h"
#include "game/services/saturate.h"
#include "game/stage/GameControl.h"
#include "tests/event_lines.h"

namespace game {
// The one routine nothing in the game starts; the tests start it here.
class GameControlProbe {
 public:
  // Starts the routine on the controller, as the game starts its own, and hands it a weak handle
  // to the image.
  static void fadeIn(GameControl& gc, hw::SceneObject& img, float wait) {
    gc.startRoutine(gc.FadeOutImg(img.weak(), wait));
  }
};
}  // namespace game

namespace {

using game::GameControl;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

// The stage's own events: the heart field and the companions' own cycles have their own tests,
// and placement and colour writes are left out.
bool fromStage(const hw::Event& e) {
  using K = hw::EventKind;
  // Kinds not listed here, colour among them, are dropped, so the exact line lists in the tests do
  // not change when something is merely moved or tinted.
  static const std::set<K> kinds = {K::Scene, K::Active, K::Text,  K::Button, K::Sound,
                                    K::Log,   K::Save,   K::Clone, K::Destroy};
  if (!kinds.count(e.kind)) return false;
  if (e.name == "heart" || e.name == "Txt10plus" || e.name == "Image") return false;
  // Just the enabling and disabling of these two buttons is left out. Showing the tree still
  // counts, so "show GhostTree" appears in the expected lines.
  return !(e.kind == K::Button && (e.name == "Dog" || e.name == "GhostTree"));
}

// Turns the engine's events into text lines with their game times, which the tests compare by
// content and order.
struct Recorder : testsupport::EventLines {
  std::vector<std::pair<std::string, float>> alphas;  // image colour writes, when detailed
  bool detail = false;

  void onEvent(const hw::Event& e) override {
    // Taken before the filter, which would drop colour events. Value 3 is the alpha, and an event
    // that carries text is not counted as an image's.
    if (e.kind == hw::EventKind::Color && e.text.empty()) alphas.push_back({e.name, e.values[3]});
    if (fromStage(e)) keep(e);
  }
  // Answers from the flag as it stands, so a test can load its scene first and ask for the
  // detailed events afterwards.
  bool wantsDetail() const override { return detail; }
};

// The real scene on an in-memory store, driven frame by frame in game time, so waiting three
// seconds costs no real time. A test usually starts from saved values, clears the recorded lines,
// acts through press() or straight on the controller, and compares lines, flags and saved values.
// A direct call on gc() runs no frame, so what it records comes before any timer moves.
class Stage : public ::testing::Test {
 protected:
  Stage() {
    // The tests press every control, the developer's too.
    game::registerScenes(engine, {.developer = true});
    engine.addEventSink(&rec);
  }
  // `rec` is declared after the engine and so is destroyed before it; without this the engine
  // would be left with a sink that no longer exists.
  ~Stage() override { engine.removeEventSink(&rec); }

  // Loads the main scene on this saved game and runs its first frame.
  void start(std::initializer_list<std::pair<const char*, int32_t>> saved = {}) {
    // Values go into the store before the scene loads, because the first frame reads them. Writing
    // here leaves no "save" line, and a key that is not named keeps whatever an earlier start in
    // the same test left.
    for (auto& [key, value] : saved) store.setInt(key, value);
    engine.loadScene(game::kMainScene);
    frame();
  }
  // A saved game past the tutorial at `level`, its cost saved as level x 100.
  void startAt(int32_t level, int32_t hearts, int32_t hideNum = 0) {
    // Sets all five values, so a second call in one test starts clean. satMul sticks at the 32-bit
    // limits: level 3 gives a cost of 300, level kMax gives kMax.
    start({{"afterTuto", 1},
           {"Level", level},
           {"Heart", hearts},
           {"HideNum", hideNum},
           {"Stg1LvNeedsHeart", game::satMul(level, 100)}});
  }

  void frame() { engine.runFrame(dt); }
  void wait(double seconds) {
    // The small tolerance keeps rounding in the summed frame times from adding a frame: half a
    // second at 60 frames is 30 frames, not 31.
    const double end = engine.time() + seconds;
    while (engine.time() + 1e-9 < end) frame();
  }
  // Runs frames until `name` is active in the hierarchy, at most `limit` seconds.
  bool waitUntilShown(const std::string& name, double limit = 5) {
    // Looks at the hierarchy and not the object's own flag, because a next-page button can be
    // switched on while the story area around it is still hidden. If it is already visible, no
    // frame is run.
    const double end = engine.time() + limit;
    while (!obj(name).activeInHierarchy()) {
      if (engine.time() > end) return false;
      frame();
    }
    return true;
  }
  // Clicks the button on `name` in one frame, as a player would.
  testing::AssertionResult press(const std::string& name) {
    // A hidden or disabled button is a test failure here, so a click that would do nothing cannot
    // pass unnoticed. The click is handled in the frame run below, and engine.time() read
    // afterwards is the moment it took effect.
    hw::SceneObject& o = obj(name);
    if (!o.activeInHierarchy()) return testing::AssertionFailure() << name << " is hidden";
    if (!o.button() || !o.button()->enabled())
      return testing::AssertionFailure() << name << " is not an enabled button";
    engine.queueClick(o);
    frame();
    return testing::AssertionSuccess();
  }

  hw::SceneObject& obj(const std::string& name) {
    hw::SceneObject* o = engine.scene()->find(name);
    if (!o) ADD_FAILURE() << "no object " << name;
    return o ? *o : missing_;
  }
  // The object's own flag, which stays set while a parent is hidden; use activeInHierarchy() to
  // ask what a player sees.
  bool active(const std::string& name) { return obj(name).activeSelf(); }
  std::string text(const std::string& name) {
    hw::TextLabel* label = obj(name).label();
    return label ? label->text() : "(no label)";
  }
  int32_t pref(const char* key) const { return store.getInt(key); }
  // Fetched from the current scene each time, so it follows a reload instead of pointing at the
  // old scene's controller.
  GameControl& gc() { return *obj("GameManager").find<GameControl>(); }
  game::Data& data() { return *obj("GameManager").find<game::Data>(); }

  // Forgets the lines but not the alphas, which pile up for the whole test.
  void clear() { rec.lines.clear(); }
  std::vector<std::string> lines(const std::string& prefix = {}) const {
    std::vector<std::string> out;
    for (auto& l : rec.lines)
      if (l.what.rfind(prefix, 0) == 0) out.push_back(l.what);
    return out;
  }
  // Game times of every occurrence of `what` since the last clear.
  std::vector<double> timesOf(const std::string& what) const { return rec.timesOf(what); }

  double dt = 1.0 / 60;
  // Declared before the engine, which is built on it and must be destroyed first.
  hw::MemoryPreferenceStore store;
  hw::Engine engine{store};
  Recorder rec;
  hw::SceneObject missing_{"missing"};
};

using testsupport::TimesNear;

std::string levelName(const char* prefix, int n) {
  return prefix + std::to_string(n);
}

// ---------------------------------------------------------------- start from the saved game

struct SavedGame {
  // A key left out of `saved` is not in the store at all, which differs from a saved 0: without
  // "afterTuto" the game counts as fresh. The three strings are the label texts expected after the
  // first frame.
  const char* name;
  std::map<std::string, int32_t> saved;
  std::string hearts, level, cost;
  friend void PrintTo(const SavedGame& c, std::ostream* os) { *os << c.name; }
};

class StartFromSavedGame : public Stage, public ::testing::WithParamInterface<SavedGame> {};

// One set of rules covers every saved level, those below 0 and above 12 included: a picture n
// shows from level n on, and the stage is complete from level 12 on. HideNum is in none of the
// cases, so the first cover stays.
TEST_P(StartFromSavedGame, RebuildsTheStageUpToTheSavedLevel) {
  const SavedGame& c = GetParam();
  for (auto& [key, value] : c.saved) store.setInt(key, value);
  start();
  const int32_t level = pref("Level");
  const bool fresh = c.saved.count("afterTuto") == 0;

  EXPECT_EQ(text("heartNumTxt"), c.hearts);
  EXPECT_EQ(text("stageLvTxt"), c.level);
  EXPECT_EQ(text("UpgradeHeartNum"), c.cost);
  EXPECT_TRUE(active("Stories"));
  EXPECT_FALSE(active("FreeIcon"));
  EXPECT_TRUE(active("hidestory0"));
  EXPECT_THAT(lines("log HideNum"), IsEmpty());
  for (int n = 2; n <= 12; ++n) {
    EXPECT_EQ(active(levelName("Stg1Lv", n)), level >= n) << n;
    // The start shows the all-endings picture at the end, not the level-12 ending.
    EXPECT_EQ(active(levelName("EndImg", n)), n <= 11 && level >= n) << n;
  }
  EXPECT_EQ(active("GhostTree"), level >= 9);
  const bool complete = level >= 12;
  EXPECT_EQ(active("BtnUpgrade"), !complete);
  EXPECT_EQ(active("DoneAlarm"), complete);
  EXPECT_EQ(active("EndImgAll"), complete);
  EXPECT_EQ(active("ResetDataBtn"), complete);
  EXPECT_EQ(active("TutorialAll"), fresh);
  EXPECT_EQ(active("Tutorial1"), fresh);
  EXPECT_EQ(pref("afterTuto"), 1);
  // The tutorial flag is written at the start that opens the tutorial; later starts find it there
  // and write nothing.
  EXPECT_EQ(lines("save afterTuto").size(), fresh ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Stage, StartFromSavedGame,
    ::testing::Values(
        SavedGame{"Fresh", {}, "0", "Lv 0", "0"},
        SavedGame{"Level1", {{"afterTuto", 1}, {"Level", 1}, {"Heart", 40}}, "40", "Lv 1", "100"},
        SavedGame{"Level5", {{"afterTuto", 1}, {"Level", 5}}, "0", "Lv 5", "500"},
        SavedGame{"Level9", {{"afterTuto", 1}, {"Level", 9}, {"Heart", 12}}, "12", "Lv 9", "900"},
        SavedGame{"Level12", {{"afterTuto", 1}, {"Level", 12}}, "0", "Lv 12", "1200"},
        SavedGame{"Level13", {{"afterTuto", 1}, {"Level", 13}}, "0", "Lv 13", "1300"},
        SavedGame{"Level15", {{"afterTuto", 1}, {"Level", 15}}, "0", "Lv 15", "1500"},
        SavedGame{
            "Negative", {{"afterTuto", 1}, {"Level", -3}, {"Heart", -7}}, "-7", "Lv -3", "-300"},
        // A tampered store: the numbers stick at the 32-bit limits instead of wrapping.
        SavedGame{"Huge",
                  {{"afterTuto", 1}, {"Level", kMax}, {"Heart", kMax}},
                  "2147483647",
                  "Lv 2147483647",
                  "2147483647"},
        SavedGame{"HugeNegative",
                  {{"afterTuto", 1}, {"Level", kMin}, {"Heart", kMin}},
                  "-2147483648",
                  "Lv -2147483648",
                  "-2147483648"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Stage, StartStepRunsInOrder) {
  // No "afterTuto" here, so the tutorial opens in the middle of the start step. Three counted
  // pages take away covers 0 to 2 with a log line after each, and the saved cost of 700
  // deliberately disagrees with the 900 that level 9 gives.
  start({{"Level", 9}, {"Heart", 5}, {"HideNum", 3}, {"Stg1LvNeedsHeart", 700}});
  EXPECT_THAT(
      lines(),
      ElementsAre("scene 1", "text heartNumTxt 5", "text stageLvTxt Lv 9",
                  "text UpgradeHeartNum 900", "show Stories", "hide FreeIcon", "hide hidestory0",
                  "log HideNum : 3", "hide hidestory1", "log HideNum : 3", "hide hidestory2",
                  "log HideNum : 3", "show TutorialAll", "show Tutorial1", "save afterTuto 1",
                  "show Stg1Lv2", "show EndImg2", "show Stg1Lv3", "show EndImg3", "show Stg1Lv4",
                  "show EndImg4", "show Stg1Lv5", "show EndImg5", "show Stg1Lv6", "show EndImg6",
                  "show Stg1Lv7", "show EndImg7", "show Stg1Lv8", "show EndImg8", "show Stg1Lv9",
                  "show GhostTree", "show EndImg9"));
  // The cost label shows level x 100; the field keeps the saved cost until the next change.
  EXPECT_EQ(gc().Stg1LvNeedsHeart, 700);
  EXPECT_TRUE(active("hidestory3"));
}

// The first start saves the flag as soon as it shows the tutorial, not when the player finishes
// it, so a reload right away no longer opens it.
TEST_F(Stage, TutorialOpensOnlyOnTheFirstStart) {
  start();
  ASSERT_TRUE(active("TutorialAll"));
  clear();
  engine.loadScene(game::kMainScene);
  frame();
  EXPECT_FALSE(active("TutorialAll"));
  EXPECT_FALSE(active("Tutorial1"));
  EXPECT_THAT(lines("save"), IsEmpty());
}

// There are 21 covers, hidestory0 to hidestory20. With 23 pages counted the walk still logs 23
// lines, and the two without a cover must not stop the rest of the start step.
TEST_F(Stage, CountedPagesPastTheLastCoverStillCount) {
  startAt(3, 300, 23);
  for (int i = 0; i < 21; ++i) EXPECT_FALSE(active(levelName("hidestory", i))) << i;
  EXPECT_EQ(lines("log HideNum : 23").size(), 23u);
  EXPECT_TRUE(active("Stg1Lv3"));  // the start step went on to its end

  // Level 3 costs 300, which is what the player has. The count goes on from 23 although no cover
  // is left to hide.
  gc().Upgrade();
  EXPECT_EQ(pref("HideNum"), 24);
  EXPECT_EQ(pref("Level"), 4);
}

TEST_F(Stage, HugeCountedPagesNeitherHangNorWrap) {
  startAt(5, 0, kMax);
  // The walk stops at its bound: one line a page for the first 1,000 pages, not 2^31 of them.
  EXPECT_EQ(lines("log HideNum : 2147483647").size(), 1000u);
  EXPECT_FALSE(active("hidestory20"));
  EXPECT_TRUE(active("Stg1Lv5"));
  // Turning this page adds one to a count already at the 32-bit maximum; it has to stay there and
  // not wrap to a negative number.
  gc().Lv6SecAppear();
  EXPECT_EQ(pref("HideNum"), kMax);
}

// The scene changes within the frame that handles the click, and its load line is the only one
// recorded: no sound and no save.
TEST_F(Stage, MoveSceneLoadsTheTitleAndSavesNothing) {
  startAt(4, 250);
  clear();
  ASSERT_TRUE(press("BtnMoveScene"));
  EXPECT_EQ(engine.scene()->index(), game::kTitleScene);
  EXPECT_THAT(lines(), ElementsAre("scene 0"));
}

// ---------------------------------------------------------------- upgrades

TEST_F(Stage, UpgradeFromLevel1RunsInOrder) {
  startAt(1, 150);
  // Opened by hand, because a start shows no story, so that the upgrade has the current level's
  // story to put away.
  obj("Stg1Lv1Story").setActive(true);
  clear();
  gc().Upgrade();
  // The order matters to what a stop in the middle would leave: hearts are spent and saved first
  // (150 - 100 = 50), then the level, then its cost, and the page count last.
  EXPECT_THAT(lines(), ElementsAre("sound soundBtntouch", "log save heart : 50", "save Heart 50",
                                   "text heartNumTxt 50", "hide StoryBtnClose", "hide Stories",
                                   "disable BtnUpgrade", "hide Stg1Lv1Story", "show Stg1Lv2",
                                   "show EndImg2", "log Stage lv passed : 2", "save Level 2",
                                   "text stageLvTxt Lv 2", "text UpgradeHeartNum 200",
                                   "log Stg1LvNeedsHeart : 200", "save Stg1LvNeedsHeart 200",
                                   "sound soundLvup", "clone efRotateLight", "show txtLvAlarm",
                                   "text textLvAlarm You've reached\nLevel 2!", "show Stg1Lv2Story",
                                   "hide hidestory0", "log HideNum : 1", "save HideNum 1"));
  EXPECT_EQ(gc().Stg1LvNeedsHeart, 200);

  // The light sits first under the new level picture, at the controller's local position.
  hw::SceneObject& light = *obj("Stg1Lv2").children().front();
  EXPECT_EQ(light.name(), "efRotateLight");
  EXPECT_EQ(light.localPosition(), obj("GameManager").localPosition());

  // No frame has run since the call, so the timers are measured from the upgrade itself: the story
  // area after 2 seconds, the alarm gone and the close button there after 3. The upgrade button
  // stays disabled until the story is closed.
  const double t0 = engine.time();
  wait(4);
  EXPECT_THAT(timesOf("show StoryImgDim"), TimesNear(std::vector<double>{t0 + 2}, dt));
  EXPECT_THAT(timesOf("show Stories"), TimesNear(std::vector<double>{t0 + 2}, dt));
  EXPECT_THAT(timesOf("hide txtLvAlarm"), TimesNear(std::vector<double>{t0 + 3}, dt));
  EXPECT_THAT(timesOf("show StoryBtnClose"), TimesNear(std::vector<double>{t0 + 3}, dt));
  EXPECT_FALSE(obj("BtnUpgrade").button()->enabled());
}

struct HeartTest {
  int32_t level, hearts;
  bool goesAhead;
  friend void PrintTo(const HeartTest& c, std::ostream* os) {
    *os << "level " << c.level << ", " << c.hearts << " hearts";
  }
};

class UpgradeHeartTest : public Stage, public ::testing::WithParamInterface<HeartTest> {};

// Goes through the button, so a refusal has to show that the button is still usable and a success
// that it is not.
TEST_P(UpgradeHeartTest, SpendsExactlyLevelTimesHundred) {
  const HeartTest& c = GetParam();
  startAt(c.level, c.hearts);
  clear();
  ASSERT_TRUE(press("BtnUpgrade"));
  if (c.goesAhead) {
    EXPECT_EQ(pref("Heart"), c.hearts - c.level * 100);
    EXPECT_EQ(pref("Level"), c.level + 1);
    EXPECT_FALSE(active("TxtNeedMoreHearts"));
    EXPECT_FALSE(obj("BtnUpgrade").button()->enabled());
    return;
  }
  // Refused: the two notices and nothing else; the button stays enabled.
  EXPECT_THAT(lines(), ElementsAre("show TxtNeedMoreHearts", "show FreeIcon"));
  EXPECT_EQ(text("heartNumTxt"), std::to_string(c.hearts));
  EXPECT_EQ(pref("Level"), c.level);
  EXPECT_TRUE(obj("BtnUpgrade").button()->enabled());
}

// Pairs on either side of the price: 700 hearts pay for level 7 and leave 0, 699 are refused.
INSTANTIATE_TEST_SUITE_P(Stage, UpgradeHeartTest,
                         ::testing::Values(HeartTest{1, 100, true}, HeartTest{1, 99, false},
                                           HeartTest{7, 700, true}, HeartTest{7, 699, false},
                                           HeartTest{11, 1100, true}, HeartTest{11, 0, false}));

TEST_F(Stage, RefusedPressesHideTheirNoticesOnTheirOwnClocks) {
  startAt(3, 10);
  clear();
  ASSERT_TRUE(press("BtnUpgrade"));
  const double t0 = engine.time();
  wait(2);
  ASSERT_TRUE(press("BtnUpgrade"));
  const double t1 = engine.time();
  wait(4);
  EXPECT_FALSE(active("FreeIcon"));  // 5 s after the first press, only 3 s after the second
  // This brings the clock to 8.5 seconds after the first press and 6.5 after the second, past the
  // 5 seconds of both. The second hide is recorded although the icon is already gone.
  wait(2.5);
  EXPECT_THAT(timesOf("hide TxtNeedMoreHearts"),
              TimesNear(std::vector<double>{t0 + 1, t1 + 1}, dt));
  EXPECT_THAT(timesOf("hide FreeIcon"), TimesNear(std::vector<double>{t0 + 5, t1 + 5}, dt));
  EXPECT_THAT(lines("sound"), IsEmpty());
  EXPECT_THAT(lines("save"), IsEmpty());
}

// Level 9 adds the tree and its sound to the usual upgrade. The line right after the alarm text is
// checked, so the tree must come before the level's story is shown.
TEST_F(Stage, UpgradeFrom8BringsTheGhostTree) {
  startAt(8, 800, 7);
  clear();
  gc().Upgrade();
  EXPECT_THAT(lines("sound"),
              ElementsAre("sound soundBtntouch", "sound soundLvup", "sound soundTreetouch"));
  const auto all = lines();
  auto at = std::find(all.begin(), all.end(), "text textLvAlarm You've reached\nLevel 9!");
  ASSERT_NE(at, all.end());
  EXPECT_EQ(*(at + 1), "show GhostTree");
  EXPECT_TRUE(active("GhostTree"));
}

TEST_F(Stage, UpgradeFrom11CompletesTheStage) {
  startAt(11, 1100, 14);
  clear();
  gc().Upgrade();
  EXPECT_FALSE(active("BtnUpgrade"));
  for (const char* shown : {"Stg1Lv12", "EndImg12", "DoneAlarm", "ResetDataBtn", "Stg1Lv12Story"})
    EXPECT_TRUE(active(shown)) << shown;
  // The all-endings picture does not come with the upgrade; a later start or opening the gallery
  // brings it.
  EXPECT_FALSE(active("EndImgAll"));
  // The label is written twice, once when the level is raised and once by the steps that complete
  // the stage.
  EXPECT_THAT(lines("text stageLvTxt"),
              ElementsAre("text stageLvTxt Lv 12", "text stageLvTxt Lv 12"));
  EXPECT_EQ(text("textLvAlarm"), "You've reached\nLevel 12! \n Complete the stage!");
  EXPECT_THAT(lines("show"),
              ElementsAre("show Stg1Lv12", "show EndImg12", "show ResetDataBtn", "show txtLvAlarm",
                          "show DoneAlarm", "show Stg1Lv12Story"));
  EXPECT_EQ(pref("Level"), 12);
  EXPECT_EQ(pref("Stg1LvNeedsHeart"), 1200);
}

// `heartsAfter` is what remains once the level's cost is taken away, with both the cost and the
// difference held to the 32-bit limits.
struct OutOfRange {
  int32_t level, hearts, heartsAfter;
  friend void PrintTo(const OutOfRange& c, std::ostream* os) {
    *os << "level " << c.level << ", " << c.hearts << " hearts";
  }
};

class UpgradeOutsideTheLadder : public Stage, public ::testing::WithParamInterface<OutOfRange> {};

// Before the first story and after the last one an upgrade only spends and closes the story.
TEST_P(UpgradeOutsideTheLadder, SpendsAndStops) {
  const OutOfRange& c = GetParam();
  startAt(c.level, c.hearts, 5);
  clear();
  // Called directly, because the button is hidden from level 12 on and press() would refuse it.
  gc().Upgrade();
  const std::string h = std::to_string(c.heartsAfter);
  EXPECT_THAT(lines(), ElementsAre("sound soundBtntouch", "log save heart : " + h,
                                   "save Heart " + h, "text heartNumTxt " + h, "hide StoryBtnClose",
                                   "hide Stories", "disable BtnUpgrade"));
  EXPECT_EQ(pref("HideNum"), 5);
  EXPECT_EQ(pref("Level"), c.level);
}

// Level 0 costs nothing, so even 0 hearts pass the check. At level 12, 5000 - 1200 leaves 3800. At
// kMax the cost sticks at kMax, and the same number of hearts pays it down to 0.
INSTANTIATE_TEST_SUITE_P(
    Stage, UpgradeOutsideTheLadder,
    ::testing::Values(OutOfRange{0, 30, 30}, OutOfRange{0, 0, 0}, OutOfRange{12, 1200, 0},
                      OutOfRange{12, 5000, 3800}, OutOfRange{kMax, kMax, 0},
                      // -30 000 000 x 100 sticks at the lower limit; spending it sticks above.
                      OutOfRange{-30000000, 5, kMax}));

TEST_F(Stage, UpgradeAtLevel12WithoutTheHeartsShowsTheNotices) {
  startAt(12, 1199);
  clear();
  gc().Upgrade();
  EXPECT_THAT(lines(), ElementsAre("show TxtNeedMoreHearts", "show FreeIcon"));
}

// After a clear without reload the saved level no longer matches: the next level shows and is
// counted, but the level stays and its cost is saved again.
TEST_F(Stage, UpgradeWithAMismatchedSavedLevelKeepsTheLevel) {
  startAt(3, 700, 2);
  // The clear saves zeros but leaves the scene's own numbers: the level in memory is still 3, the
  // hearts 700 and the count 2. The upgrade therefore spends 300, leaving 400, and counts page 3,
  // while the saved level stays 0.
  data().TempClearAllData();
  clear();
  gc().Upgrade();
  EXPECT_TRUE(active("Stg1Lv4"));
  EXPECT_TRUE(active("Stg1Lv4Story"));
  EXPECT_EQ(text("stageLvTxt"), "Lv 3");
  EXPECT_THAT(lines("log"),
              ElementsAre("log save heart : 400", "log Stg1LvNeedsHeart : 300", "log HideNum : 3"));
  EXPECT_EQ(pref("Level"), 0);
}

TEST_F(Stage, MismatchedLevelAt11StillWritesLevel12) {
  startAt(11, 1100, 14);
  data().TempClearAllData();
  clear();
  gc().Upgrade();
  // One label write instead of the two of a normal completion: the step that raises and logs the
  // level is skipped, and the completing steps write the label on their own.
  EXPECT_THAT(lines("text stageLvTxt"), ElementsAre("text stageLvTxt Lv 12"));
  EXPECT_THAT(lines("log Stage"), IsEmpty());
}

// The second upgrade comes 1 second after the first, and the first one's timer still hides the
// alarm at t0 + 3, so the second message is up for 2 seconds instead of 3. The 500 hearts pay for
// both, 200 and then 300.
TEST_F(Stage, AQuickSecondUpgradeShortensTheSecondAlarm) {
  startAt(2, 500, 1);
  gc().Upgrade();
  const double t0 = engine.time();
  wait(0.5);
  gc().Closebutton();
  wait(0.5);
  gc().Upgrade();
  const double t1 = engine.time();
  wait(4);
  EXPECT_THAT(timesOf("hide txtLvAlarm"), TimesNear(std::vector<double>{t0 + 3, t1 + 3}, dt));
  EXPECT_EQ(pref("Level"), 4);
}

// ---------------------------------------------------------------- companions and bonuses

struct Bonus {
  // `operation` is the name the controller is invoked by, and `mark` the object that flashes up
  // for the bonus, or "" where there is none.
  const char* operation;
  std::vector<std::string> expected;  // from 10 hearts
  const char* mark;
  friend void PrintTo(const Bonus& c, std::ostream* os) { *os << c.operation; }
};

class BonusTest : public Stage, public ::testing::WithParamInterface<Bonus> {};

// The bonuses do not share one order: the dog and the tree change the label before they save,
// HeartPlus200 saves before it changes the label. The lists hold each one to its own order.
TEST_P(BonusTest, AddsSavesAndLabelsInItsOwnOrder) {
  const Bonus& c = GetParam();
  startAt(9, 10);
  clear();
  // Invoked by name, as the buttons do it, so an operation that is not registered under that name
  // fails here.
  ASSERT_TRUE(gc().invoke(c.operation));
  EXPECT_THAT(lines(), ElementsAreArray(c.expected));
  const double t0 = engine.time();
  wait(0.5);
  if (*c.mark) {
    EXPECT_THAT(timesOf(std::string("hide ") + c.mark),
                TimesNear(std::vector<double>{t0 + 0.2}, dt));
    EXPECT_FALSE(active(c.mark));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Stage, BonusTest,
    ::testing::Values(Bonus{"DogTouch",
                            {"sound soundDogtouch", "text heartNumTxt 11", "log save heart : 11",
                             "save Heart 11", "show heartplus1"},
                            "heartplus1"},
                      Bonus{"TreeTouch",
                            {"sound soundTreetouch", "text heartNumTxt 15", "log save heart : 15",
                             "save Heart 15", "show heartplus5"},
                            "heartplus5"},
                      Bonus{"TempHeartNumAdd",
                            {"sound soundBtntouch", "text heartNumTxt 110", "log save heart : 110",
                             "save Heart 110"},
                            ""},
                      Bonus{"HeartPlus200",
                            {"sound soundBtntouch", "log save heart : 210", "save Heart 210",
                             "text heartNumTxt 210"},
                            ""},
                      // The upgrade's spend on its own button: level 9 costs 900, unchecked.
                      Bonus{"Upgradeheartdown",
                            {"sound soundBtntouch", "log save heart : -890", "save Heart -890",
                             "text heartNumTxt -890"},
                            ""}),
    [](const auto& info) { return std::string(info.param.operation); });

TEST_F(Stage, TwoDogTouchesHideTheMarkAfterTheFirst) {
  startAt(1, 0);
  gc().DogTouch();
  const double t0 = engine.time();
  wait(0.1);
  gc().DogTouch();
  wait(0.05);
  EXPECT_TRUE(active("heartplus1"));
  wait(0.1);
  EXPECT_FALSE(active("heartplus1"));  // 0.2 s after the first touch, 0.1 s after the second
  wait(0.2);
  EXPECT_THAT(timesOf("hide heartplus1"), TimesNear(std::vector<double>{t0 + 0.2, t0 + 0.3}, dt));
  EXPECT_EQ(pref("Heart"), 2);
}

// kMax - 150 + 200 would pass the limit and sticks at it. The 100, 1 and 5 added afterwards change
// nothing, and each save logs the same number.
TEST_F(Stage, HeartsStickAtTheLimits) {
  startAt(1, kMax - 150);
  gc().HeartPlus200();
  EXPECT_EQ(pref("Heart"), kMax);
  gc().TempHeartNumAdd();
  gc().DogTouch();
  gc().TreeTouch();
  EXPECT_EQ(text("heartNumTxt"), "2147483647");
  EXPECT_THAT(lines("log"), ::testing::Each("log save heart : 2147483647"));
}

// ---------------------------------------------------------------- stories

TEST_F(Stage, FirstStoryRaisesTheLevelTo1) {
  start({{"afterTuto", 1}});
  clear();
  gc().StoryLv1Start();
  EXPECT_THAT(lines(),
              ElementsAre("log Stage lv passed : 1", "save Level 1", "text stageLvTxt Lv 1",
                          "text UpgradeHeartNum 100", "log Stg1LvNeedsHeart : 100",
                          "save Stg1LvNeedsHeart 100", "show Stg1Lv1Story"));
  const double t0 = engine.time();
  // The story itself is shown in the call, but the area and the dimmed background around it come
  // with the next frame.
  frame();
  EXPECT_TRUE(active("StoryImgDim"));
  EXPECT_TRUE(active("Stories"));
  wait(3.5);
  EXPECT_THAT(timesOf("show StoryBtnClose"), TimesNear(std::vector<double>{t0 + 3}, dt));
  // The first story raises the level without counting a page; counting begins with the upgrade to
  // level 2.
  EXPECT_EQ(pref("HideNum"), 0);
  EXPECT_THAT(lines("sound"), IsEmpty());
  EXPECT_TRUE(obj("BtnUpgrade").button()->enabled());
}

// The saved level decides: once it is not 0 the operation returns without a sound, a line or a
// timer, which is why the test waits before it looks.
TEST_F(Stage, FirstStoryDoesNothingOnceALevelIsSaved) {
  startAt(1, 0);
  clear();
  gc().StoryLv1Start();
  wait(4);
  EXPECT_THAT(lines(), IsEmpty());
}

// After a clear that leaves the scene as it was, the first story adds one to the level in
// memory, a completed stage included: each clear and first story takes it one further.
TEST_F(Stage, FirstStoryAddsOneToTheLevelInMemoryEvenPastTheLast) {
  struct Case {
    int32_t before;
    int clears;
    int32_t after;
  };
  // From level 12, three rounds give 13, 14 and 15. From kMax the level stays at kMax.
  for (const Case c :
       {Case{4, 1, 5}, Case{11, 1, 12}, Case{12, 1, 13}, Case{12, 3, 15}, Case{kMax, 1, kMax}}) {
    SCOPED_TRACE(testing::Message() << c.before << " cleared " << c.clears << " times");
    // Loads the scene again, so the level in memory starts from `before` and not from where the
    // last case ended.
    startAt(c.before, 0);
    for (int i = 0; i < c.clears; ++i) {
      // The clear must come before each first story, because that one runs only while the saved
      // level is 0, and it saves a new level itself.
      data().TempClearAllData();
      gc().StoryLv1Start();
    }
    EXPECT_EQ(gc().level(), c.after);
    EXPECT_EQ(pref("Level"), c.after);
    EXPECT_EQ(pref("Stg1LvNeedsHeart"), game::satMul(c.after, 100));
    EXPECT_EQ(text("stageLvTxt"), "Lv " + std::to_string(c.after));
    EXPECT_EQ(text("UpgradeHeartNum"), std::to_string(game::satMul(c.after, 100)));
  }
}

// The first story leaves the upgrade button enabled, and 100 hearts pay for level 1, so both
// stories can overlap. Each brings the close button on its own timer, 3 seconds after it began.
TEST_F(Stage, AnUpgradeDuringTheFirstStoryLeavesItsCloseButtonTimed) {
  start({{"afterTuto", 1}, {"Heart", 100}});
  gc().StoryLv1Start();
  const double t0 = engine.time();
  wait(1);
  ASSERT_TRUE(press("BtnUpgrade"));
  const double t1 = engine.time();
  wait(3.5);
  EXPECT_THAT(timesOf("show StoryBtnClose"), TimesNear(std::vector<double>{t0 + 3, t1 + 3}, dt));
}

// `hideNum` is the page count before the upgrade, `nextButtons` and `pages` go together by index,
// and `closeAfterLastTurn` is in seconds.
struct MultiPage {
  int level;  // the level reached
  int32_t hideNum;
  std::vector<std::string> nextButtons;
  std::vector<std::string> pages;
  double closeAfterLastTurn;
  friend void PrintTo(const MultiPage& c, std::ostream* os) { *os << "level " << c.level; }
};

class MultiPageStory : public Stage, public ::testing::WithParamInterface<MultiPage> {};

TEST_P(MultiPageStory, EachPageBringsItsButtonAndIsCounted) {
  const MultiPage& c = GetParam();
  // Starts one level below with more hearts than any of these upgrades costs, the dearest being
  // 1100 at level 11.
  startAt(c.level - 1, 5000, c.hideNum);
  ASSERT_TRUE(press("BtnUpgrade"));
  double shownAt = engine.time();
  // The first button waits for the story area, 2 seconds after the upgrade; every later one comes
  // 1 second after the page before it was turned.
  double wanted = 2;
  for (size_t i = 0; i < c.nextButtons.size(); ++i) {
    ASSERT_TRUE(waitUntilShown(c.nextButtons[i]));
    EXPECT_NEAR(engine.time() - shownAt, wanted, dt + hw::kTimeTolerance) << c.nextButtons[i];
    EXPECT_FALSE(active("StoryBtnClose"));
    clear();
    ASSERT_TRUE(press(c.nextButtons[i]));
    // The upgrade has counted one page already, so the first turn is the second. From 4 pages at
    // level 6, that turn makes 6 and hides hidestory5, the cover numbered one below the count.
    const int32_t counted = c.hideNum + 2 + static_cast<int32_t>(i);
    const std::vector<std::string> turn = {"sound soundBtntouch",
                                           "hide " + c.nextButtons[i],
                                           "show " + c.pages[i],
                                           levelName("hide hidestory", counted - 1),
                                           "log HideNum : " + std::to_string(counted),
                                           "save HideNum " + std::to_string(counted)};
    EXPECT_THAT(lines(), ElementsAreArray(turn));
    shownAt = engine.time();
    wanted = 1;
  }
  ASSERT_TRUE(waitUntilShown("StoryBtnClose"));
  EXPECT_NEAR(engine.time() - shownAt, c.closeAfterLastTurn, dt + hw::kTimeTolerance);
  for (auto& page : c.pages) EXPECT_TRUE(active(page)) << page;
  EXPECT_EQ(pref("HideNum"), c.hideNum + 1 + static_cast<int32_t>(c.pages.size()));

  // Closing takes the whole story away with the area; the pages keep their own flags.
  ASSERT_TRUE(press("StoryBtnClose"));
  EXPECT_FALSE(active("Stories"));
  EXPECT_FALSE(active("StoryImgDim"));
  EXPECT_FALSE(obj(c.pages.back()).activeInHierarchy());
  EXPECT_TRUE(active(c.pages.back()));
  EXPECT_TRUE(obj("BtnUpgrade").button()->enabled());
}

// The counts are those of an ordinary play. Levels 2 to 5 bring one page each, so level 6 starts
// from 4; its two pages and the one of level 7 make 7 before level 8, whose five pages and those
// of levels 9 and 10 make 14 before level 11, and its three make 17.
INSTANTIATE_TEST_SUITE_P(
    Stage, MultiPageStory,
    ::testing::Values(
        MultiPage{6, 4, {"StoryLv6Btn1st"}, {"StoryLv6Sec"}, 2},
        MultiPage{8,
                  7,
                  {"StoryLv8Btn1st", "StoryLv8Btn2nd", "StoryLv8Btn3rd", "StoryLv8Btn4th"},
                  {"StoryLv8Sec", "StoryLv8Third", "StoryLv8Fourth", "StoryLv8Fifth"},
                  1},
        MultiPage{
            11, 14, {"StoryLv11Btn1st", "StoryLv11Btn2nd"}, {"StoryLv11Sec", "StoryLv11Third"}, 1},
        MultiPage{12,
                  17,
                  {"StoryLv12Btn1st", "StoryLv12Btn2nd", "StoryLv12Btn3rd"},
                  {"StoryLv12Sec", "StoryLv12Third", "StoryLv12Fourth"},
                  1}),
    [](const auto& info) { return "Level" + std::to_string(info.param.level); });

// Nothing guards against a page being turned again: the second call plays the sound, hides the
// next cover, raises the count from 9 to 10 and starts a second timer for the next button.
TEST_F(Stage, APageTurnedTwiceCountsTwice) {
  startAt(8, 0, 8);
  clear();
  gc().Lv8ThirdAppear();
  gc().Lv8ThirdAppear();
  EXPECT_THAT(lines("sound"), ElementsAre("sound soundBtntouch", "sound soundBtntouch"));
  EXPECT_THAT(lines("hide hidestory"), ElementsAre("hide hidestory8", "hide hidestory9"));
  EXPECT_EQ(pref("HideNum"), 10);
  wait(1.5);
  EXPECT_EQ(timesOf("show StoryLv8Btn3rd").size(), 2u);
}

// ---------------------------------------------------------------- book, gallery and popups

// Read through from level 1, every page in turn: each counted page hides the next entry of the
// count, in counting order, and the page's slot in the book is open by the time it shows.
TEST_F(Stage, EachCountedPageHidesTheNextEntryAndIsOpenInTheBook) {
  startAt(1, 6600);  // the hearts for all eleven upgrades
  // A page is what carries a story's words; a next-page button is a shown "Next" in the area.
  auto isPage = [&](const std::string& name) { return obj(name).child("StoryText") != nullptr; };
  // Found by its label and not by a list of names, so a story that gains or loses a page is still
  // read through.
  auto shownNext = [&]() -> hw::SceneObject* {
    hw::SceneObject* found = nullptr;
    obj("Stories").visit([&](hw::SceneObject& o) {
      if (o.button() && o.label() && o.label()->text() == "Next" && o.activeInHierarchy())
        found = &o;
    });
    return found;
  };
  // Maps each page's object name to its slot in the book. The pointers hold because the scene is
  // not reloaded during the test.
  std::map<std::string, const game::BookSlot*> slotOf;
  obj("PopupBook").visit([&](hw::SceneObject& o) {
    if (const auto* slot = o.find<game::BookSlot>()) slotOf[slot->page] = slot;
  });
  std::vector<std::string> entriesHidden;
  // After one counting step: exactly one page came and one entry went, and the page opens.
  auto checkCounted = [&] {
    // "show " and "hide " are five characters long, so substr(5) leaves the object's name.
    std::vector<std::string> pages;
    for (const std::string& shown : lines("show "))
      if (isPage(shown.substr(5))) pages.push_back(shown.substr(5));
    const std::vector<std::string> covers = lines("hide hidestory");
    // A failed ASSERT leaves just this lambda, not the test. The missing entry is then caught by
    // the count of 21 at the end.
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(covers.size(), 1u);
    ASSERT_TRUE(slotOf.count(pages[0])) << pages[0] << " has no slot";
    EXPECT_TRUE(slotOf[pages[0]]->open()) << pages[0];
    entriesHidden.push_back(covers[0].substr(5));
  };

  for (int level = 1; level <= 11; ++level) {
    clear();
    ASSERT_TRUE(press("BtnUpgrade"));
    checkCounted();
    for (;;) {
      // Waits at most 5 seconds for either a next-page button or the close button. Without a next
      // one the story is at its end; if neither came, the press of the close button below fails.
      const double end = engine.time() + 5;
      while (!shownNext() && !obj("StoryBtnClose").activeInHierarchy() && engine.time() < end)
        frame();
      hw::SceneObject* next = shownNext();
      if (!next) break;
      clear();
      ASSERT_TRUE(press(next->name()));
      checkCounted();
    }
    ASSERT_TRUE(press("StoryBtnClose")) << level + 1;
  }
  // Eleven upgrades bring one page each, and the turns at levels 6, 8, 11 and 12 add 1, 4, 2 and
  // 3, which makes 21.
  ASSERT_EQ(entriesHidden.size(), 21u);
  for (size_t i = 0; i < entriesHidden.size(); ++i)
    EXPECT_EQ(entriesHidden[i], levelName("hidestory", static_cast<int>(i)));
}

// `closeSound` tells whether closing is heard; the ending gallery closes in silence.
struct Popup {
  const char* openButton;
  const char* closeButton;
  const char* popup;
  bool closeSound;
  friend void PrintTo(const Popup& c, std::ostream* os) { *os << c.popup; }
};

class PopupTest : public Stage, public ::testing::WithParamInterface<Popup> {};

TEST_P(PopupTest, OpensAndClosesOnItsButtons) {
  const Popup& c = GetParam();
  // Level 12, because ResetDataBtn is hidden below it and press() fails on a hidden button.
  startAt(12, 0);
  clear();
  ASSERT_TRUE(press(c.openButton));
  EXPECT_TRUE(active(c.popup));
  EXPECT_EQ(lines().front(), "sound soundBtntouch");
  clear();
  ASSERT_TRUE(press(c.closeButton));
  EXPECT_FALSE(active(c.popup));
  EXPECT_EQ(lines("sound").size(), c.closeSound ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Stage, PopupTest,
    ::testing::Values(Popup{"BtnBookClick", "BtnClosePopup", "PopupBook", true},
                      Popup{"BtnOpenEndingImage", "BtnCloseEndingImage", "EndingImage", false},
                      Popup{"BtnOpenPopupRestart", "BtnClosePopupRestart", "PopupRestart", true},
                      Popup{"ResetDataBtn", "BtnClosePopupRestart", "PopupRestart", true}),
    [](const auto& info) { return std::string(info.param.openButton); });

// Waits 2 seconds, longer than the 1 second the last picture takes at level 12, so a late arrival
// would be seen.
TEST_F(Stage, GalleryBelowLevel12ShowsOnlyItself) {
  startAt(11, 0);
  clear();
  gc().OpenEndingImage();
  wait(2);
  EXPECT_THAT(lines(), ElementsAre("sound soundBtntouch", "show EndingImage"));
  EXPECT_FALSE(active("EndImgAll"));
}

TEST_F(Stage, GalleryAtLevel12BringsTheLastPictureEvenWhenClosedAtOnce) {
  startAt(12, 0);
  // The start at level 12 has already shown this picture, so it is hidden by hand to see the
  // gallery bring it back.
  obj("EndImgAll").setActive(false);
  clear();
  gc().OpenEndingImage();
  const double t0 = engine.time();
  wait(0.3);
  // Closed at 0.3 seconds, before the picture is due. The timer is not stopped by this and sets
  // the picture's flag at 1 second, inside a gallery that is already hidden.
  gc().CloseEndingImage();
  wait(1);
  EXPECT_THAT(timesOf("show EndImgAll"), TimesNear(std::vector<double>{t0 + 1}, dt));
  EXPECT_TRUE(active("EndImgAll"));
  EXPECT_FALSE(active("EndingImage"));
}

// One operation closes both the story and the book, whichever is open, and hides objects that are
// already hidden without harm. Each call adds a new light, put first among the children.
TEST_F(Stage, CloseButtonClosesStoryAndBookAndSendsUpALight) {
  startAt(12, 0);
  gc().BookClick();
  clear();
  gc().Closebutton();
  EXPECT_THAT(lines(), ElementsAre("sound soundBtntouch", "hide PopupBook", "hide StoryImgDim",
                                   "hide Stories", "enable BtnUpgrade", "clone efRotate"));
  hw::SceneObject& light = *obj("efRotateObj").children().front();
  EXPECT_EQ(light.name(), "efRotate");
  EXPECT_EQ(light.localPosition(), obj("GameManager").localPosition());
  gc().Closebutton();
  EXPECT_EQ(lines("clone efRotate").size(), 2u);
  EXPECT_EQ(obj("efRotateObj").children().size(), 2u);
  EXPECT_FALSE(active("BtnUpgrade"));  // enabled, but gone for good at level 12
  EXPECT_TRUE(obj("BtnUpgrade").button()->enabled());
}

// `writes` is how many times the alpha is set, and `lastAlpha` the value of the last write, which
// need not be 1.
struct Fade {
  float startAlpha;
  float lastAlpha;
  size_t writes;
  friend void PrintTo(const Fade& c, std::ostream* os) { *os << "from alpha " << c.startAlpha; }
};

class FadeOutImgTest : public Stage, public ::testing::WithParamInterface<Fade> {};

// The routine raises the alpha by twice the frame time each frame, from where it is, up to 1.
TEST_P(FadeOutImgTest, RaisesAlphaTwoUnitsASecond) {
  const Fade& c = GetParam();
  // A frame of 1/50 second makes the step 2 x 0.02 = 0.04, a size the expected values below can be
  // counted in.
  dt = 1.0 / 50;
  startAt(1, 0);
  hw::SceneObject& img = obj("EndImg5");
  img.image()->setColor({0.2f, 0.4f, 0.6f, c.startAlpha});
  // Turned on after the start, so the colour writes of the scene's first frame are not among the
  // alphas.
  rec.detail = true;
  game::GameControlProbe::fadeIn(gc(), img, 0.1f);
  wait(2);
  std::vector<float> written;
  for (auto& [name, alpha] : rec.alphas)
    if (name == "EndImg5") written.push_back(alpha);
  ASSERT_EQ(written.size(), c.writes);
  // The first write repeats the starting alpha, and each later one is a step of 0.04 further.
  for (size_t i = 0; i < written.size(); ++i)
    EXPECT_NEAR(written[i], c.startAlpha + 0.04f * static_cast<float>(i), 1e-4) << i;
  EXPECT_NEAR(written.back(), c.lastAlpha, 1e-4);
  EXPECT_EQ(img.image()->color().r, 0.2f);  // only the alpha moves
}

// From 0 the writes run 0, 0.04 and so on to 0.96, which is 25; from 0.5 they run to 0.98, which
// is 13. The step that reaches 1 ends the routine without being written, but a start at 1 still
// gets its one write.
INSTANTIATE_TEST_SUITE_P(Stage, FadeOutImgTest,
                         ::testing::Values(Fade{0, 0.96f, 25}, Fade{0.5f, 0.98f, 13},
                                           Fade{1, 1, 1}));

// ---------------------------------------------------------------- tutorial

TEST_F(Stage, TutorialPagesThroughAndItsLastButtonBeginsTheStory) {
  start();
  EXPECT_THAT(lines("sound"), IsEmpty());
  clear();
  ASSERT_TRUE(press("TutorialBtn1"));
  ASSERT_TRUE(press("TutorialBtn2"));
  ASSERT_TRUE(press("TutorialBtn3"));
  // The third button differs from the first two: it changes the page first and plays its sound
  // last.
  EXPECT_THAT(lines(), ElementsAre("sound soundBtntouch", "show Tutorial2", "hide Tutorial1",
                                   "sound soundBtntouch", "show Tutorial3", "hide Tutorial2",
                                   "show Tutorial4", "hide Tutorial3", "sound soundBtntouch"));
  clear();
  // This button carries two operations, run in order: the tutorial closes, then the first story
  // begins. The lines after the fourth belong to the story and have a test of their own.
  ASSERT_TRUE(press("TutorialBtn4"));
  const auto all = lines();
  ASSERT_GE(all.size(), 4u);
  EXPECT_THAT(std::vector<std::string>(all.begin(), all.begin() + 4),
              ElementsAre("sound soundBtntouch", "hide Tutorial4", "hide TutorialAll",
                          "log Stage lv passed : 1"));
  EXPECT_TRUE(active("Stg1Lv1Story"));
  for (int i = 1; i <= 4; ++i) EXPECT_FALSE(active(levelName("Tutorial", i)));
}

// The saved flag keeps the tutorial from coming back, so with the level still 0 this button is how
// the player gets to the first story.
TEST_F(Stage, ATutorialLeftHalfWayLeavesTheStoryButton) {
  start();
  ASSERT_TRUE(press("TutorialBtn1"));
  engine.loadScene(game::kMainScene);
  frame();
  EXPECT_FALSE(active("TutorialAll"));
  ASSERT_TRUE(press("BtnStoryLv1Start"));
  EXPECT_EQ(pref("Level"), 1);
  EXPECT_TRUE(active("Stg1Lv1Story"));
}

// ---------------------------------------------------------------- the saved game

TEST_F(Stage, SavesLogFirstThenStoreAnyValue) {
  startAt(1, 0);
  clear();
  // The saves check no range: a negative count and the lowest 32-bit level go in as given and are
  // read back the same. SaveAfterTutorial takes no value, stores 1 and logs nothing.
  data().SaveHeart(250);
  data().SaveHideNum(-4);
  data().SaveLevel(kMin);
  data().SaveStg1LvNeedsHeart(1200);
  data().SaveAfterTutorial();
  EXPECT_THAT(lines(), ElementsAre("log save heart : 250", "save Heart 250", "log HideNum : -4",
                                   "save HideNum -4", "log Stage lv passed : -2147483648",
                                   "save Level -2147483648", "log Stg1LvNeedsHeart : 1200",
                                   "save Stg1LvNeedsHeart 1200", "save afterTuto 1"));
  EXPECT_EQ(data().GetHeart(), 250);
  EXPECT_EQ(data().GetHideNum(), -4);
  EXPECT_EQ(data().GetLevel(), kMin);
  EXPECT_EQ(data().GetStg1LvNeedsHeart(), 1200);
  EXPECT_EQ(data().GetAfterTuto(), 1);
}

TEST_F(Stage, ClearAllDataForgetsAllButTheCostAndStartsAfresh) {
  startAt(12, 300, 21);
  // Opens the restart popup, since the clear button lies in it and cannot be pressed while it is
  // hidden.
  ASSERT_TRUE(press("ResetDataBtn"));
  clear();
  ASSERT_TRUE(press("BtnClearAllData"));
  const auto all = lines();
  ASSERT_GE(all.size(), 5u);
  EXPECT_THAT(
      std::vector<std::string>(all.begin(), all.begin() + 5),
      ElementsAre("save Heart 0", "save afterTuto 0", "save Level 0", "save HideNum 0", "scene 1"));
  EXPECT_EQ(pref("Stg1LvNeedsHeart"), 1200);
  // The press ran the frame that cleared and loaded, but the new scene's start step comes with the
  // next frame, so nothing is logged yet.
  EXPECT_EQ(lines("log").size(), 0u);
  frame();  // the new scene's first frame
  EXPECT_TRUE(active("TutorialAll"));
  EXPECT_EQ(text("stageLvTxt"), "Lv 0");
  EXPECT_FALSE(active("Stg1Lv12"));
  EXPECT_TRUE(active("hidestory0"));
}

TEST_F(Stage, TempClearAllDataLeavesTheSceneAsItIs) {
  startAt(6, 480, 6);
  clear();
  ASSERT_TRUE(press("BtnTempClearAllData"));
  EXPECT_THAT(lines(),
              ElementsAre("save Heart 0", "save afterTuto 0", "save Level 0", "save HideNum 0"));
  EXPECT_EQ(text("heartNumTxt"), "480");
  // The touch adds 1 to the 480 still held in memory and saves the sum, so the zero just saved is
  // overwritten.
  gc().DogTouch();
  EXPECT_EQ(pref("Heart"), 481);  // the whole count in memory comes back
}

// ---------------------------------------------------------------- bindings

struct Binding {
  const char* object;
  std::vector<std::pair<const char*, const char*>> calls;  // behaviour type, operation
};

TEST_F(Stage, ButtonsCallTheirOperations) {
  start();
  const Binding bindings[] = {
      {"BtnUpgrade", {{"GameControl", "Upgrade"}}},
      {"StoryBtnClose", {{"GameControl", "Closebutton"}}},
      {"Dog", {{"GameControl", "DogTouch"}}},
      {"GhostTree", {{"GameControl", "TreeTouch"}}},
      {"ResetDataBtn", {{"GameControl", "OpenPopupRestart"}}},
      {"BtnStoryLv1Start", {{"GameControl", "StoryLv1Start"}}},
      {"BtnTempHeartNumAdd", {{"GameControl", "TempHeartNumAdd"}}},
      {"BtnHeartPlus200", {{"GameControl", "HeartPlus200"}}},
      {"BtnBookClick", {{"GameControl", "BookClick"}}},
      {"BtnClosePopup", {{"GameControl", "ClosePopup"}}},
      {"BtnOpenEndingImage", {{"GameControl", "OpenEndingImage"}}},
      {"BtnCloseEndingImage", {{"GameControl", "CloseEndingImage"}}},
      {"BtnOpenPopupRestart", {{"GameControl", "OpenPopupRestart"}}},
      {"BtnClosePopupRestart", {{"GameControl", "ClosePopupRestart"}}},
      {"BtnClearAllData", {{"Data", "ClearAllData"}}},
      {"BtnTempClearAllData", {{"Data", "TempClearAllData"}}},
      {"BtnMoveScene", {{"GameControl", "MoveScene"}}},
      {"TutorialBtn1", {{"Tutorial", "LoadTutorial2"}}},
      {"TutorialBtn2", {{"Tutorial", "LoadTutorial3"}}},
      {"TutorialBtn3", {{"Tutorial", "LoadTutorial4"}}},
      {"TutorialBtn4", {{"Tutorial", "CloseTutorial"}, {"GameControl", "StoryLv1Start"}}},
      {"StoryLv6Btn1st", {{"GameControl", "Lv6SecAppear"}}},
      {"StoryLv8Btn1st", {{"GameControl", "Lv8SecAppear"}}},
      {"StoryLv8Btn2nd", {{"GameControl", "Lv8ThirdAppear"}}},
      {"StoryLv8Btn3rd", {{"GameControl", "Lv8FourthAppear"}}},
      {"StoryLv8Btn4th", {{"GameControl", "Lv8FirthAppear"}}},
      {"StoryLv11Btn1st", {{"GameControl", "Lv11SecAppear"}}},
      {"StoryLv11Btn2nd", {{"GameControl", "Lv11ThirdAppear"}}},
      {"StoryLv12Btn1st", {{"GameControl", "Lv12SecAppear"}}},
      {"StoryLv12Btn2nd", {{"GameControl", "Lv12ThirdAppear"}}},
      {"StoryLv12Btn3rd", {{"GameControl", "Lv12FourthAppear"}}},
  };
  for (const Binding& b : bindings) {
    hw::SceneObject& o = obj(b.object);
    ASSERT_NE(o.button(), nullptr) << b.object;
    // Every button must measure at least 64 units each way, so that it stays large enough to hit.
    EXPECT_GE(o.size.x, 64) << b.object;
    EXPECT_GE(o.size.y, 64) << b.object;
    std::vector<std::pair<std::string, std::string>> got, want;
    for (auto& a : o.button()->actions()) {
      got.emplace_back(a.target->typeName(), a.operation);
      EXPECT_EQ(&a.target->object(), &obj("GameManager")) << b.object;
    }
    for (auto& [type, op] : b.calls) want.emplace_back(type, op);
    // Compared as whole lists, so an extra, missing or reordered action fails as well as a wrong
    // one.
    EXPECT_EQ(got, want) << b.object;
  }
}

// ---------------------------------------------------------------- a whole play

TEST_F(Stage, PlayThroughFromAFreshGameToTheCompletedStage) {
  const std::map<int, std::vector<std::string>> nextButtons = {
      {6, {"StoryLv6Btn1st"}},
      {8, {"StoryLv8Btn1st", "StoryLv8Btn2nd", "StoryLv8Btn3rd", "StoryLv8Btn4th"}},
      {11, {"StoryLv11Btn1st", "StoryLv11Btn2nd"}},
      {12, {"StoryLv12Btn1st", "StoryLv12Btn2nd", "StoryLv12Btn3rd"}}};
  start();
  // The four presses take four frames, and the last begins the first story, whose close button
  // must come before the play can go on.
  for (int i = 1; i <= 4; ++i) ASSERT_TRUE(press(levelName("TutorialBtn", i)));
  ASSERT_TRUE(waitUntilShown("StoryBtnClose"));
  ASSERT_TRUE(press("StoryBtnClose"));
  ASSERT_EQ(pref("Level"), 1);

  for (int level = 1; level <= 11; ++level) {
    // Each press adds 100 hearts, so `level` presses give exactly the price of the upgrade and the
    // count is back at 0 after it.
    for (int i = 0; i < level; ++i) ASSERT_TRUE(press("BtnTempHeartNumAdd"));
    ASSERT_TRUE(press("BtnUpgrade"));
    ASSERT_EQ(pref("Level"), level + 1);
    auto it = nextButtons.find(level + 1);
    if (it != nextButtons.end())
      for (auto& next : it->second) {
        ASSERT_TRUE(waitUntilShown(next)) << next;
        ASSERT_TRUE(press(next));
      }
    // The story has to be closed in each round, because the upgrade button stays disabled until
    // then.
    ASSERT_TRUE(waitUntilShown("StoryBtnClose")) << level + 1;
    ASSERT_TRUE(press("StoryBtnClose"));
  }

  EXPECT_EQ(text("stageLvTxt"), "Lv 12");
  EXPECT_EQ(text("heartNumTxt"), "0");
  for (int i = 0; i < 21; ++i) EXPECT_FALSE(active(levelName("hidestory", i))) << i;
  EXPECT_EQ(pref("Heart"), 0);
  EXPECT_EQ(pref("Level"), 12);
  EXPECT_EQ(pref("HideNum"), 21);
  EXPECT_EQ(pref("Stg1LvNeedsHeart"), 1200);
  EXPECT_EQ(pref("afterTuto"), 1);

  // A new start rebuilds the completed stage.
  clear();
  engine.loadScene(game::kMainScene);
  frame();
  for (int n = 2; n <= 12; ++n) EXPECT_TRUE(active(levelName("Stg1Lv", n))) << n;
  // The all-endings picture joins the others at this start; the upgrade to level 12 alone did not
  // show it.
  for (const char* shown : {"EndImgAll", "DoneAlarm", "ResetDataBtn", "GhostTree"})
    EXPECT_TRUE(active(shown)) << shown;
  EXPECT_FALSE(active("BtnUpgrade"));
  EXPECT_FALSE(active("TutorialAll"));
  for (int i = 0; i < 21; ++i) EXPECT_FALSE(active(levelName("hidestory", i))) << i;
  EXPECT_EQ(lines("log HideNum : 21").size(), 21u);
  EXPECT_EQ(text("UpgradeHeartNum"), "1200");
}

}  // namespace
