// The rewarded advert in the main scene: what each result pays, the notice's second, a
// placement that is not ready; then the overlay that stands in for the advert on desktop and
// web: running out, skipping, failing, and going away in the middle.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "game/ads/OverlayAdvert.h"
#include "game/ads/RewardAds.h"
#include "game/scenes.h"
#include "game/stage/GameControl.h"
#include "tests/event_lines.h"

namespace {

using hw::AdvertResult;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// What the advert does, as "advert rewardedVideo finished", "show AlertPopup", ... lines.
struct Recorder : testsupport::EventLines {
  void onEvent(const hw::Event& e) override {
    static const std::set<std::string> ours = {"AlertPopup", "AdvertOverlay", "AdvertCountdown",
                                               "AdvertLoading", "heartNumTxt"};
    using K = hw::EventKind;
    const bool always =
        e.kind == K::Log || e.kind == K::Save || e.kind == K::Advert || e.kind == K::Sound;
    const bool shown = e.kind == K::Active || e.kind == K::Text;
    if (always || (shown && ours.count(e.name))) keep(e);
  }
};

class Advert : public ::testing::Test {
 protected:
  Advert() {
    game::registerScenes(engine);
    engine.addEventSink(&rec);
  }
  ~Advert() override {
    engine.removeEventSink(&rec);
    engine.setAdvertService(nullptr);
  }

  // The main scene past its tutorial, with `hearts` saved, after its first frame.
  void start(int32_t hearts, hw::AdvertService& service) {
    engine.setAdvertService(&service);
    store.setInt("afterTuto", 1);
    store.setInt("Heart", hearts);
    engine.loadScene(game::kMainScene);
    frame();
    rec.lines.clear();
  }
  void frame() { engine.runFrame(dt); }
  void runUntil(double t) {
    while (engine.time() + 1e-9 < t) frame();
  }
  // Clicks the button on `name` in the next frame; returns that frame's time.
  double press(const std::string& name) {
    engine.queueClick(*engine.scene()->find(name));
    frame();
    return engine.time();
  }
  // A player's tap: down in one frame, up in the next, on whatever button is on top there.
  void tapOn(const std::string& name) {
    const hw::Vec3 p = engine.scene()->find(name)->worldPosition();
    engine.pointer(hw::PointerAction::Down, {p.x, p.y});
    frame();
    engine.pointer(hw::PointerAction::Up, {p.x, p.y});
    frame();
  }

  bool active(const std::string& name) { return engine.scene()->find(name)->activeSelf(); }
  int32_t hearts() {
    return engine.scene()->find("GameManager")->find<game::GameControl>()->heartNum;
  }
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    for (auto& l : rec.lines) out.push_back(l.what);
    return out;
  }
  size_t indexOf(const std::string& what) const {
    for (size_t i = 0; i < rec.lines.size(); ++i)
      if (rec.lines[i].what == what) return i;
    return rec.lines.size();
  }
  std::vector<double> timesOf(const std::string& what) const { return rec.timesOf(what); }

  double dt = 1.0 / 60;
  hw::MemoryPreferenceStore store;
  hw::Engine engine{store};
  Recorder rec;
};

std::vector<std::string> paid(int32_t total) {
  const std::string n = std::to_string(total);
  return {"log save heart : " + n, "save Heart " + n, "text heartNumTxt " + n,
          "log 광고보상 + 50",     "show AlertPopup", "log 광고끝나서 보상받아야함"};
}

// ---------------------------------------------------------------- the advert's results

struct Outcome {
  const char* name;
  AdvertResult result;
  int32_t before;
  int32_t after;  // equal to before: nothing paid
  friend void PrintTo(const Outcome& c, std::ostream* os) { *os << c.name; }
};

class AdvertResults : public Advert, public ::testing::WithParamInterface<Outcome> {};

TEST_P(AdvertResults, OnlyAFinishedAdvertPaysFiftyAndShowsTheNoticeForASecond) {
  const Outcome& c = GetParam();
  hw::LocalAdvert local;
  local.setResult(c.result);
  start(c.before, local);
  auto& ads = *engine.scene()->find("RewardAds")->find<game::RewardAds>();
  ads.GameC = nullptr;
  press("BtnClickAddHeartBtn");
  ASSERT_TRUE(local.showing());
  frame();  // the stand-in answers in the next frame
  const double answered = engine.time();

  std::vector<std::string> expected = {"advert rewardedVideo " + std::string(toString(c.result))};
  const bool pays = c.after != c.before;
  if (pays)
    for (auto& l : paid(c.after)) expected.push_back(l);
  EXPECT_THAT(lines(), ElementsAreArray(expected));
  EXPECT_EQ(hearts(), c.after);
  // Found on "GameManager" at the payment, and only then.
  EXPECT_EQ(ads.GameC,
            pays ? engine.scene()->find("GameManager")->find<game::GameControl>() : nullptr);
  EXPECT_EQ(store.getInt("Heart"), c.after);
  EXPECT_EQ(engine.scene()->find("heartNumTxt")->label()->text(),
            std::to_string(pays ? c.after : c.before));
  EXPECT_EQ(active("AlertPopup"), pays);

  runUntil(answered + 1.5);
  EXPECT_FALSE(active("AlertPopup"));
  if (pays) {
    ASSERT_EQ(timesOf("hide AlertPopup").size(), 1u);
    EXPECT_NEAR(timesOf("hide AlertPopup").front(), answered + 1, dt + hw::kTimeTolerance);
  } else {
    EXPECT_THAT(timesOf("hide AlertPopup"), IsEmpty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Advert, AdvertResults,
    ::testing::Values(Outcome{"Finished", AdvertResult::Finished, 120, 170},
                      Outcome{"Skipped", AdvertResult::Skipped, 120, 120},
                      Outcome{"Failed", AdvertResult::Failed, 120, 120},
                      // The count sticks at the largest number instead of wrapping.
                      Outcome{"FinishedNearTheLimit", AdvertResult::Finished, kMax - 20, kMax}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Advert, APlacementThatIsNotReadyIgnoresThePress) {
  hw::LocalAdvert local;
  local.setReady(false);
  start(120, local);
  press("BtnClickAddHeartBtn");
  EXPECT_FALSE(local.showing());
  runUntil(3);
  EXPECT_THAT(lines(), IsEmpty());
  EXPECT_EQ(hearts(), 120);
}

// Each payment starts its own hide; the first hides the notice a second after the first payment.
TEST_F(Advert, ASecondPaymentWithinTheSecondDoesNotKeepTheNoticeUp) {
  hw::LocalAdvert local;
  start(0, local);
  press("BtnClickAddHeartBtn");
  frame();
  const double first = engine.time();
  runUntil(first + 0.5);
  press("BtnClickAddHeartBtn");
  frame();
  EXPECT_EQ(hearts(), 100);
  runUntil(first + 2);
  EXPECT_NEAR(timesOf("hide AlertPopup").front(), first + 1, dt + hw::kTimeTolerance);
  EXPECT_EQ(timesOf("hide AlertPopup").size(), 2u);
}

// ---------------------------------------------------------------- the overlay stand-in

struct Play {
  const char* name;
  bool failing;
  std::optional<double> skipAfter;
  AdvertResult result;
  double endsAfter;  // seconds from the press to the result
  bool overlayShown;
  friend void PrintTo(const Play& c, std::ostream* os) { *os << c.name; }
};

class OverlayPlays : public Advert, public ::testing::WithParamInterface<Play> {};

TEST_P(OverlayPlays, EndsAsFinishedSkippedOrFailed) {
  const Play& c = GetParam();
  game::OverlayAdvert overlay(engine);
  overlay.setFailing(c.failing);
  start(120, overlay);
  ASSERT_FALSE(active("AdvertOverlay"));
  const double pressed = press("BtnClickAddHeartBtn");
  EXPECT_EQ(active("AdvertOverlay"), c.overlayShown);
  EXPECT_EQ(overlay.showing(), c.overlayShown);
  if (c.skipAfter) {
    runUntil(pressed + *c.skipAfter);
    press("BtnAdvertSkip");
  }
  runUntil(pressed + 7);

  const std::string end = "advert rewardedVideo " + std::string(toString(c.result));
  ASSERT_EQ(timesOf(end).size(), 1u);
  EXPECT_NEAR(timesOf(end).front(), pressed + c.endsAfter, dt + hw::kTimeTolerance);
  EXPECT_FALSE(active("AdvertOverlay"));
  EXPECT_FALSE(overlay.showing());
  const bool pays = c.result == AdvertResult::Finished;
  EXPECT_EQ(hearts(), pays ? 170 : 120);
  if (c.overlayShown) {
    // The overlay goes before the result comes, so the notice shows over the game.
    EXPECT_LT(indexOf("hide AdvertOverlay"), indexOf(end));
    const std::vector<std::string> counted = {"text AdvertCountdown 5", "text AdvertCountdown 4",
                                              "text AdvertCountdown 3", "text AdvertCountdown 2",
                                              "text AdvertCountdown 1"};
    std::vector<std::string> shown;
    for (auto& l : lines())
      if (l.rfind("text AdvertCountdown", 0) == 0) shown.push_back(l);
    const size_t seconds = c.skipAfter ? static_cast<size_t>(*c.skipAfter) + 1 : 5;
    EXPECT_THAT(shown, ElementsAreArray(counted.begin(), counted.begin() + seconds));
  } else {
    EXPECT_THAT(timesOf("show AdvertOverlay"), IsEmpty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Advert, OverlayPlays,
    ::testing::Values(Play{"RunsOut", false, std::nullopt, AdvertResult::Finished, 5, true},
                      Play{"Skipped", false, 2.5, AdvertResult::Skipped, 2.5 + 1.0 / 60, true},
                      Play{"Fails", true, std::nullopt, AdvertResult::Failed, 1.0 / 60, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Advert, TheOverlayIsNotReadyWhenSetSoOrWhileItPlays) {
  game::OverlayAdvert overlay(engine);
  start(120, overlay);
  EXPECT_TRUE(overlay.isReady("rewardedVideo"));
  EXPECT_FALSE(active("AdvertLoading"));
  overlay.setReady(false);
  press("BtnClickAddHeartBtn");
  EXPECT_FALSE(active("AdvertOverlay"));
  EXPECT_TRUE(active("AdvertLoading"));
  overlay.setReady(true);
  press("BtnClickAddHeartBtn");
  EXPECT_FALSE(active("AdvertLoading"));
  ASSERT_TRUE(overlay.showing());
  EXPECT_FALSE(overlay.isReady("rewardedVideo"));
  // While it plays, the overlay lies over the advert button and takes the player's taps.
  tapOn("BtnClickAddHeartBtn");
  runUntil(8);
  EXPECT_EQ(timesOf("show AdvertOverlay").size(), 1u);
  EXPECT_EQ(timesOf("advert rewardedVideo finished").size(), 1u);
  EXPECT_EQ(hearts(), 170);
}

// After each advert it played, to its end or skipped, the stand-in loads the next one for a
// minute of game time: a press then does nothing, the button stays enabled under the service's
// not-ready look, and once loaded the next press plays again.
struct Reload {
  const char* name;
  std::optional<double> skipAfter;
  AdvertResult result;
  int32_t paid;
  friend void PrintTo(const Reload& c, std::ostream* os) { *os << c.name; }
};

class OverlayReloads : public Advert, public ::testing::WithParamInterface<Reload> {};

TEST_P(OverlayReloads, ForAMinuteAfterEachAdvert) {
  const Reload& c = GetParam();
  game::OverlayAdvert overlay(engine);
  start(120, overlay);
  const double pressed = press("BtnClickAddHeartBtn");
  if (c.skipAfter) {
    runUntil(pressed + *c.skipAfter);
    press("BtnAdvertSkip");
  }
  runUntil(pressed + 6);
  const auto ends = timesOf("advert rewardedVideo " + std::string(toString(c.result)));
  ASSERT_EQ(ends.size(), 1u);
  const double loaded = ends.front() + game::OverlayAdvert::kLoadSeconds;
  EXPECT_EQ(hearts(), 120 + c.paid);

  runUntil(loaded - 1);
  EXPECT_TRUE(active("AdvertLoading"));
  EXPECT_TRUE(engine.scene()->find("BtnClickAddHeartBtn")->button()->enabled());
  EXPECT_FALSE(overlay.isReady("rewardedVideo"));
  press("BtnClickAddHeartBtn");
  runUntil(engine.time() + 0.5);
  EXPECT_EQ(timesOf("show AdvertOverlay").size(), 1u) << "a press while loading plays nothing";
  EXPECT_EQ(hearts(), 120 + c.paid);

  runUntil(loaded + 2 * dt);
  EXPECT_FALSE(active("AdvertLoading"));
  EXPECT_TRUE(overlay.isReady("rewardedVideo"));
  press("BtnClickAddHeartBtn");
  EXPECT_EQ(timesOf("show AdvertOverlay").size(), 2u);
  EXPECT_FALSE(active("AdvertLoading")) << "the overlay covers the button while it plays";
}

INSTANTIATE_TEST_SUITE_P(Advert, OverlayReloads,
                         ::testing::Values(Reload{"AfterRunningOut", std::nullopt,
                                                  AdvertResult::Finished, 50},
                                           Reload{"AfterASkip", 1.5, AdvertResult::Skipped, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Advert, WithNoOverlayInTheSceneTheStandInIsNeverReady) {
  game::OverlayAdvert overlay(engine);
  engine.setAdvertService(&overlay);
  engine.loadScene(game::kTitleScene);
  engine.runFrame(dt);
  EXPECT_FALSE(overlay.isReady("rewardedVideo"));
  int calls = 0;
  AdvertResult got = AdvertResult::Finished;
  overlay.show("rewardedVideo", [&](AdvertResult r) {
    ++calls;
    got = r;
  });
  EXPECT_EQ(calls, 0) << "an answer comes later, never inside show";
  engine.runFrame(dt);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(got, AdvertResult::Failed);
}

// Whichever goes first, the overlay or the service, the other is left with nothing dangling.
TEST_F(Advert, TheOverlayGoingMidAdvertFailsItAndTheNextSceneCanPlayAgain) {
  game::OverlayAdvert overlay(engine);
  start(120, overlay);
  press("BtnClickAddHeartBtn");
  ASSERT_TRUE(overlay.showing());
  engine.loadScene(game::kTitleScene);
  EXPECT_FALSE(overlay.showing());
  engine.runFrame(dt);
  EXPECT_EQ(timesOf("advert rewardedVideo failed").size(), 1u);

  engine.loadScene(game::kMainScene);
  frame();
  press("BtnClickAddHeartBtn");
  runUntil(engine.time() + 5.5);
  EXPECT_EQ(hearts(), 170);
}

TEST_F(Advert, TheServiceGoingMidAdvertLeavesTheOverlayToCloseQuietly) {
  auto overlay = std::make_unique<game::OverlayAdvert>(engine);
  start(120, *overlay);
  press("BtnClickAddHeartBtn");
  ASSERT_TRUE(active("AdvertOverlay"));
  engine.setAdvertService(nullptr);
  overlay.reset();
  runUntil(engine.time() + 1);
  ASSERT_TRUE(active("AdvertOverlay"));
  press("BtnAdvertSkip");  // plays for no one now, and still closes
  EXPECT_FALSE(active("AdvertOverlay"));
  runUntil(engine.time() + 5);
  EXPECT_EQ(hearts(), 120);
  EXPECT_THAT(timesOf("advert rewardedVideo skipped"), IsEmpty());
}

}  // namespace
