// The page's record of play (platform/web/page_record.h): a session played as the page plays
// it (pointer events, a key's click, the back action, a turned phone), recorded, then played
// headless from the record gives the page's own trace, line for line.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "engine/advert.h"
#include "engine/prefs.h"
#include "game/ads/OverlayAdvert.h"
#include "game/scenes.h"
#include "game/session.h"
#include "platform/headless/runner.h"
#include "platform/web/page_record.h"
#include "tests/trace_compare.h"

namespace {

using ::testing::HasSubstr;

// The session and the record are given the same seed. The record writes it out as "seed 21", and
// that line is how the replay, started without this constant, learns of it.
constexpr uint32_t kSeed = 21;

// The page's calls as platform/web/main.cpp makes them.
struct Page {
  explicit Page(hw::PreferenceStore& store)
      : session(store, {.scenes = {.developer = true}, .seed = kSeed, .firstScene = {}}),
        record(engine, kSeed, true, game::kTitleScene) {
    engine.loadScene(game::kTitleScene);
  }
  // The record is told of a frame and its length just before the engine runs it, while a pointer
  // event goes to the engine first.
  void frames(int n, double seconds = 1.0 / 60) {
    for (int i = 0; i < n; ++i) {
      record.frame(seconds);
      engine.runFrame(seconds);
    }
  }
  void pointer(hw::PointerAction action, hw::Vec2 at) {
    engine.pointer(action, at);
    record.pointer(action, at);
  }
  // Presses the middle of the box as the engine draws it, so the tap follows the current view,
  // with down and up in separate frames. If the object is missing, ASSERT returns from this helper
  // only and the test itself goes on.
  void tap(std::string_view name) {
    const hw::SceneObject* o = engine.scene()->findActive(name);
    ASSERT_NE(o, nullptr) << name;
    const hw::Box b = engine.drawnBox(*o);
    const hw::Vec2 at{(b.left + b.right) / 2, (b.bottom + b.top) / 2};
    pointer(hw::PointerAction::Down, at);
    frames(1);
    pointer(hw::PointerAction::Up, at);
    frames(1);
  }
  // No position is involved: the object itself is recorded, then queued, and the frame run here
  // gives the queued click its turn before the next step.
  void click(std::string_view name) {
    hw::SceneObject* o = engine.scene()->findActive(name);
    ASSERT_NE(o, nullptr) << name;
    record.click(*o);
    engine.queueClick(*o);
    frames(1);
  }
  void back() {
    record.back();
    session.back();
  }

  // Declaration order matters: the session must exist before the reference into it, and the engine
  // before the record made over it. Destruction runs the other way, so the record goes first.
  game::Session session;
  hw::Engine& engine = session.engine();
  hw::web::PageRecord record;
};

// The replay as `heartwood --headless --script` plays it (app/main.cpp).
std::string replayed(const std::string& script) {
  // The store starts empty, so the saved hearts and level can reach this session only through the
  // script's "pref" lines.
  hw::MemoryPreferenceStore store;
  hw::LocalAdvert advert;
  game::Session session(store, game::scriptStart(advert));
  game::OverlayAdvert standIn(session.engine());
  hw::Engine& engine = session.engine();
  const headless::RunOptions options{
      .standIn = &standIn,
      .back = [&session] { session.back(); },
      .developer = [&engine](bool on) { game::registerScenes(engine, {.developer = on}); }};
  std::istringstream in(script);
  std::ostringstream trace, err;
  EXPECT_EQ(headless::runScript(in, "page.hws", engine, advert, trace, err, options), 0)
      << err.str();
  return trace.str();
}

TEST(WebPageRecord, TheReplayTracesAsThePagePlayed) {
  hw::MemoryPreferenceStore saved;
  saved.setInt("afterTuto", 1);
  saved.setInt("Level", 2);
  saved.setInt("Heart", 480);
  Page page(saved);
  page.frames(10);
  page.tap("BtnPlay");
  page.frames(30);
  // The later steps need the main scene, so a tap that led elsewhere stops the test here and
  // prints the trace so far.
  ASSERT_EQ(page.engine.scene()->index(), game::kMainScene) << page.record.trace();
  page.click("BtnBookClick");
  page.frames(20, 1.0 / 30);
  page.back();  // closes the book
  page.frames(5);
  // The view is set on the engine alone. The record is not told, yet its script must hold the
  // "screen" line checked below, so it has to learn of the change from the engine.
  page.engine.setView(hw::fitView(390, 844, {0, 47, 0, 34}, true));
  page.frames(90, 1.0 / 50);
  page.back();  // to the title
  page.frames(5);

  const std::string script = page.record.replay(), trace = page.record.trace();
  EXPECT_THAT(script, HasSubstr("pref Heart 480\n"));
  EXPECT_THAT(script, HasSubstr("seed 21\n"));
  EXPECT_THAT(script, HasSubstr("click BtnBookClick"));
  EXPECT_THAT(script, HasSubstr("\nback\n"));
  EXPECT_THAT(script, HasSubstr("screen 390 844 0 47 0 34 turned\n"));
  EXPECT_THAT(trace, HasSubstr(" scene 1\n"));
  EXPECT_THAT(trace, HasSubstr(" scene 0\n")) << "back on the title";
  const std::string difference =
      testsupport::wholeTraceDifference("the replay's trace", trace, replayed(script));
  if (!difference.empty()) ADD_FAILURE() << difference << "The replay:\n" << script;
}

}  // namespace
