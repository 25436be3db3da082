// A session puts the game together as it is told: scenes in developer mode or not, the seed,
// the advert service, the first scene; and it says when back is the game's.
#include "game/session.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/advert.h"
#include "engine/random.h"
#include "game/ads/OverlayAdvert.h"
#include "game/scenes.h"

namespace {

// One step at 60 frames a second.
constexpr double kFrame = 1.0 / 60;

// Gives false alike when there is no scene and when nothing active has that name, so a false does
// not tell the two apart.
bool shown(const hw::Engine& engine, const char* name) {
  return engine.scene() && engine.scene()->findActive(name) != nullptr;
}

TEST(Session, StartsOnTheSceneItIsToldInTheModeItIsTold) {
  struct Case {
    bool developer;
    std::optional<int> first;
  };
  // Both modes are paired with both scenes, so neither setting can pass by following the other.
  // The last case loads no scene.
  const Case cases[] = {
      {false, game::kTitleScene}, {false, game::kMainScene}, {true, game::kMainScene},
      {true, game::kTitleScene},  {false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "developer " << c.developer << ", scene "
                                    << (c.first ? std::to_string(*c.first) : "none"));
    hw::MemoryPreferenceStore store;
    // Marks the tutorial as read, so the main scene comes up as the stage.
    store.setInt("afterTuto", 1);
    game::Session session(store, {.scenes = {.developer = c.developer}, .firstScene = c.first});
    hw::Engine& engine = session.engine();
    if (!c.first) {
      EXPECT_EQ(engine.scene(), nullptr) << "the caller loads the first scene";
    } else {
      ASSERT_NE(engine.scene(), nullptr);
      EXPECT_EQ(engine.scene()->index(), *c.first);
      EXPECT_EQ(engine.frameCount(), 0u) << "loaded, not yet played";
    }
    // Both scenes are there to go to, built in the mode asked for.
    engine.loadScene(game::kMainScene);
    // The controls are looked up after one frame of play, not straight after the load.
    engine.runFrame(kFrame);
    // Compared with the flag and not just expected, so the developer controls must also be missing
    // when the mode is off.
    EXPECT_EQ(shown(engine, "BtnTempClearAllData"), c.developer);
    EXPECT_EQ(shown(engine, "DeveloperMode"), c.developer);
  }
}

// Four draws of the engine's generator.
std::vector<int> draws(hw::Engine& engine) {
  // Takes the engine by reference, so these draws move its own generator on, and a second call
  // would give later numbers. The wide range makes it very unlikely that two different seeds agree
  // on all four.
  std::vector<int> got;
  for (int i = 0; i < 4; ++i) got.push_back(engine.random().range(0, 1 << 30));
  return got;
}
// Takes the generator by value, so the caller's own is not moved on.
std::vector<int> draws(hw::Random random) {
  std::vector<int> got;
  for (int i = 0; i < 4; ++i) got.push_back(random.range(0, 1 << 30));
  return got;
}

TEST(Session, SeedsTheRandomNumbersOrKeepsTheEnginesOwnSeed) {
  hw::MemoryPreferenceStore store;
  // With two seeds, a session that ignored its seed would have to fail for at least one. No scene
  // is loaded, and a draw made while the session is put together would shift the numbers and fail
  // too.
  for (uint32_t seed : {7u, 8u}) {
    game::Session session(store, {.seed = seed, .firstScene = std::nullopt});
    EXPECT_EQ(draws(session.engine()), draws(hw::Random(seed))) << "seed " << seed;
  }
  game::Session unseeded(store, {.firstScene = std::nullopt});
  // The expected numbers come from a plain engine, so this holds whatever the engine's own seed
  // is.
  hw::Engine bare(store);
  EXPECT_EQ(draws(unseeded.engine()), draws(bare)) << "as a script without a seed plays";
}

TEST(Session, PlayersGetTheStandInAdvertAndScriptsTheirOwn) {
  hw::MemoryPreferenceStore store;
  store.setInt("afterTuto", 1);
  {
    game::Session players(store, {.firstScene = game::kMainScene});
    ASSERT_NE(players.overlayAdvert(), nullptr);
    EXPECT_TRUE(players.engine().advertReady("rewardedVideo"));
    // The answer must change after the session is built, so the engine has to ask the advert each
    // time and not keep its first answer.
    players.overlayAdvert()->setReady(false);
    EXPECT_FALSE(players.engine().advertReady("rewardedVideo")) << "the engine asks the stand-in";
  }
  // Declared before the session that uses it, so it is destroyed after it. The engine goes on
  // asking this object, as the later setReady(true) shows, so it must outlive the session.
  hw::LocalAdvert local;
  local.setReady(false);
  game::Session script(store, game::scriptStart(local, 3));
  EXPECT_EQ(script.overlayAdvert(), nullptr);
  script.engine().loadScene(game::kMainScene);
  EXPECT_FALSE(script.engine().advertReady("rewardedVideo"));
  local.setReady(true);
  EXPECT_TRUE(script.engine().advertReady("rewardedVideo")) << "the engine asks the script's";
  // Drawn before the first frame is run, since a draw made in a frame would shift the numbers. It
  // also shows that loading the scene took none.
  EXPECT_EQ(draws(script.engine()), draws(hw::Random(3)));
  script.engine().runFrame(kFrame);
  EXPECT_TRUE(shown(script.engine(), "DeveloperMode")) << "scripts reach every control";
}

// Whether back is the game's: everywhere past the title, also where it does nothing (the
// tutorial); over the title only while a popup is open there.
TEST(Session, BackIsTheGamesPastTheTitleAndOverAPopupOnIt) {
  struct Case {
    const char* what;
    int scene;
    bool tutorialRead;
    const char* open;  // a behaviour's operation that opens a popup, or null
    bool wanted;
  };
  // The two bare scenes differ in their answer, and so does the title with and without its popup.
  // The tutorial is the main scene with afterTuto at 0.
  const Case cases[] = {
      {"the bare title", game::kTitleScene, true, nullptr, false},
      {"the title's info", game::kTitleScene, true, "Main.OpenInfoPopup", true},
      {"the stage", game::kMainScene, true, nullptr, true},
      {"the tutorial", game::kMainScene, false, nullptr, true},
      {"the book", game::kMainScene, true, "GameControl.BookClick", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    hw::MemoryPreferenceStore store;
    store.setInt("afterTuto", c.tutorialRead ? 1 : 0);
    game::Session session(store, {.firstScene = c.scene});
    hw::Engine& engine = session.engine();
    // A frame is played before the operation is called, so the popup opens in a scene that is
    // already running.
    engine.runFrame(kFrame);
    if (c.open) {
      const std::string op = c.open;
      // Splits at the first dot: "Main.OpenInfoPopup" has it at 4, which gives the behaviour
      // "Main" and the operation "OpenInfoPopup".
      const size_t dot = op.find('.');
      engine.scene()->findBehaviour(op.substr(0, dot))->invoke(op.substr(dot + 1));
    }
    // No frame is run after the popup opens, so the answer has to be right at once.
    EXPECT_EQ(session.wantsBack(), c.wanted);
  }

  hw::MemoryPreferenceStore store;
  store.setInt("afterTuto", 1);
  game::Session session(store, {.firstScene = std::nullopt});
  // Asking before a scene is loaded is allowed and leaves back to the platform.
  EXPECT_FALSE(session.wantsBack()) << "no scene yet";
  session.engine().loadScene(game::kMainScene);
  session.engine().runFrame(kFrame);
  // The title must be the current scene as soon as this returns, as no frame is run before the
  // check.
  session.back();
  EXPECT_EQ(session.engine().scene()->index(), game::kTitleScene) << "back from the stage";
  EXPECT_FALSE(session.wantsBack()) << "and the next back is the platform's";
}

}  // namespace
