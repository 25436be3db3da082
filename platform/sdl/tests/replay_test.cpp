// A play recorded in a real window replays headless with the same trace: the window's own
// loop (runDesktop, real frame times, SDL's mouse and key events) records a short session, the
// built program plays the record with --headless, and the two traces are compared line for
// line. Skips without a display; ctest runs it under xvfb-run.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/play_record.h"
#include "app/window_game.h"
#include "engine/engine.h"
#include "engine/prefs.h"
#include "engine/view.h"
#include "game/access/access.h"
#include "game/scenes.h"
#include "game/session.h"
#include "platform/sdl/desktop.h"
#include "platform/sdl/tests/window.h"
#include "tests/program_run.h"
#include "tests/temp_dir.h"
#include "tests/trace_compare.h"

namespace {

using hw::SceneObject;
using hw::Vec2;

constexpr uint32_t kSeed = 5;
constexpr int kMostFrames = 60 * 90;  // a stuck session ends here, and fails

std::vector<std::string> linesOf(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

SDL_Window* theWindow() {
  for (Uint32 id = 1; id < 16; ++id)
    if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
  return nullptr;
}

// Sends what a player's hand would: SDL events into the window's queue, taken at its next frame.
void clickAt(Vec2 canvas) {
  SDL_Window* window = theWindow();
  SDL_Renderer* renderer = window ? SDL_GetRenderer(window) : nullptr;
  if (!renderer) return;
  int ww = 0, wh = 0, pw = 0, ph = 0;
  SDL_GetWindowSize(window, &ww, &wh);
  SDL_GetRendererOutputSize(renderer, &pw, &ph);
  const Vec2 pixel = hw::fitView(static_cast<float>(pw), static_cast<float>(ph)).toScreen(canvas);
  for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
    SDL_Event e{};
    e.type = type;
    e.button.windowID = SDL_GetWindowID(window);
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = static_cast<int>(std::lround(pixel.x * static_cast<float>(ww) / pw));
    e.button.y = static_cast<int>(std::lround(pixel.y * static_cast<float>(wh) / ph));
    SDL_PushEvent(&e);
  }
}

void pushKey(SDL_Keycode key) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.windowID = theWindow() ? SDL_GetWindowID(theWindow()) : 0;
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = key;
  SDL_PushEvent(&e);
}

Vec2 middleOf(const SceneObject& o) {
  const hw::Vec3 p = o.worldPosition();
  return {p.x, p.y};
}

// A button a tap would press now: shown, enabled and on top at its middle.
SceneObject* pressable(hw::Engine& engine, std::string_view name) {
  SceneObject* o = engine.scene() ? engine.scene()->findActive(name) : nullptr;
  if (!o || !o->button() || !o->button()->enabled()) return nullptr;
  return engine.tapTargetAt(middleOf(*o)) == o ? o : nullptr;
}

SceneObject* tappableHeart(hw::Engine& engine) {
  SceneObject* layer = engine.scene() ? engine.scene()->find("heartLayer") : nullptr;
  if (!layer) return nullptr;
  for (const auto& child : layer->children())
    if (child->name() == "heart" && !child->destroyed() && child->activeInHierarchy() &&
        child->collider() && child->collider()->enabled() &&
        engine.tapTargetAt(middleOf(*child)) == child.get())
      return child.get();
  return nullptr;
}

// A session played in the window by `steps` (each true once done; the next waits a few
// frames), recorded, then replayed headless: its record, the window's trace and the replay's.
struct Played {
  std::vector<std::string> recorded, seen, replayed;
};
using Steps = std::vector<std::function<bool()>>;

void playAndReplay(hw::PreferenceStore& store, const testsupport::TempDir& dir,
                   const std::function<Steps(hw::Engine&, game::access::KeyboardAccess&)>& steps,
                   Played& out) {
  const std::string record = (dir.path() / "play.hws").string();
  const std::string windowTrace = (dir.path() / "window.trace").string();
  const std::string replayTrace = (dir.path() / "replay.trace").string();
  {
    game::Session session(store, {.seed = kSeed, .firstScene = std::nullopt});
    hw::Engine& engine = session.engine();
    hw::sdl::DesktopOptions window;
    window.assetsDir = HEARTWOOD_GAME_ASSETS;
    window.fontFile = HEARTWOOD_GAME_FONT;
    app::PlayRecord play;
    std::string error;
    ASSERT_TRUE(play.open(record, windowTrace, error)) << error;
    play.attach(session, kSeed, false, game::kTitleScene);
    engine.loadScene(game::kTitleScene);
    hw::MemoryPreferenceStore settings;
    // The game as the program hands it to the window, with the steps played between frames.
    struct Stepped : app::WindowGame {
      using app::WindowGame::WindowGame;
      void beforeFrame(const std::vector<hw::PointerEvent>& events, double seconds) override {
        app::WindowGame::beforeFrame(events, seconds);
        ++frames;
        if (++quiet < 6) return;
        if (next < todo.size()) {
          if (todo[next]()) ++next, quiet = 0;
        }
        if ((next == todo.size() && quiet > 30) || frames > kMostFrames) {
          SDL_Event quit{};
          quit.type = SDL_QUIT;
          SDL_PushEvent(&quit);
        }
      }
      Steps todo;
      size_t next = 0;
      int frames = 0, quiet = 0;
    } game(session, settings, &play);
    game.todo = steps(engine, game.keys());
    const size_t& next = game.next;
    const Steps& todo = game.todo;
    const int status = hw::sdl::runDesktop(engine, window, game);
    if (status == hw::sdl::kExitNoDisplay) GTEST_SKIP() << "no window could be opened";
    ASSERT_EQ(status, 0);
    ASSERT_EQ(next, todo.size()) << "the session got stuck at step " << next;
  }
  const std::string replay = std::string(HEARTWOOD_BINARY) + " --headless --script '" + record +
                             "' --trace '" + replayTrace + "'";
  ASSERT_EQ(testsupport::runCommand(replay, dir.path()).exitCode, 0);
  out = {linesOf(record), linesOf(windowTrace), linesOf(replayTrace)};
}

bool has(const std::vector<std::string>& lines, std::string_view part) {
  for (const std::string& l : lines)
    if (l.find(part) != std::string::npos) return true;
  return false;
}

void expectSameTraces(const Played& p) {
  ASSERT_FALSE(p.seen.empty());
  std::string seen, replayed;
  for (const std::string& line : p.seen) seen += line + "\n";
  for (const std::string& line : p.replayed) replayed += line + "\n";
  const std::string difference =
      testsupport::wholeTraceDifference("the replay's trace", seen, replayed);
  if (!difference.empty()) ADD_FAILURE() << difference;
}

std::function<bool()> click(hw::Engine& engine, std::string name) {
  return [&engine, name] {
    SceneObject* b = pressable(engine, name);
    if (b) clickAt(middleOf(*b));
    return b != nullptr;
  };
}

std::function<bool()> clickHeart(hw::Engine& engine) {
  return [&engine] {
    SceneObject* heart = tappableHeart(engine);
    if (heart) clickAt(middleOf(*heart));
    return heart != nullptr;
  };
}

std::function<bool()> escOnStoryClose(hw::Engine& engine) {
  return [&engine] {
    if (!pressable(engine, "StoryBtnClose")) return false;
    pushKey(SDLK_ESCAPE);
    return true;
  };
}

// Tab until the ring is on the control `wanted` picks, then Enter (one key a frame).
std::function<bool()> byKeys(game::access::KeyboardAccess& keys,
                             std::function<bool(const game::access::Control&)> wanted) {
  return [&keys, wanted] {
    const game::access::Control* c = keys.focused();
    if (c && wanted(*c)) {
      pushKey(SDLK_RETURN);
      return true;
    }
    if (!keys.view().controls.empty()) pushKey(SDLK_TAB);
    return false;
  };
}

std::function<bool()> keysTo(game::access::KeyboardAccess& keys, std::string name) {
  return byKeys(keys, [name](const game::access::Control& c) {
    auto o = c.object.lock();
    return o && o->name() == name;
  });
}

// A new game with enough hearts put by for the first upgrade once one heart is caught, played
// in a window.
class WindowReplay : public ::testing::Test {
 protected:
  void SetUp() override {
    hw::sdl::testing::needWindow();
    if (IsSkipped()) return;
    store.setInt("Heart", 95);
  }

  testsupport::TempDir dir;
  hw::MemoryPreferenceStore store;
};

TEST_F(WindowReplay, ASessionRecordedInTheWindowTracesTheSameHeadless) {
  // The player: the title's Play, the tutorial's four pages, the first story's Close, a
  // heart, Upgrade, and Esc on the new story's Close; one step at a time, a few frames apart.
  Played p;
  playAndReplay(
      store, dir,
      [](hw::Engine& engine, game::access::KeyboardAccess&) {
        Steps steps;
        for (std::string name : {"BtnPlay", "TutorialBtn1", "TutorialBtn2", "TutorialBtn3",
                                 "TutorialBtn4", "StoryBtnClose"})
          steps.push_back(click(engine, name));
        steps.push_back(clickHeart(engine));
        steps.push_back(click(engine, "BtnUpgrade"));
        steps.push_back(escOnStoryClose(engine));
        return steps;
      },
      p);
  if (HasFatalFailure() || IsSkipped()) return;
  EXPECT_EQ(store.getInt("Level"), 2) << "the upgrade was made";
  EXPECT_TRUE(has(p.recorded, "pointer down ")) << "the clicks are in the record";
  EXPECT_TRUE(has(p.recorded, "back")) << "and the Esc";
  EXPECT_TRUE(has(p.seen, "log \"Hit! : heart\"")) << "the window's trace has the heart";
  EXPECT_TRUE(has(p.seen, "save Level 2")) << "and the upgrade";
  expectSameTraces(p);
}

// The same, partly by keys: Tab to the tutorial's pages and the story's Close and Enter, a heart
// caught by Tab and Enter; the rest by mouse. The record has the keys' clicks and the heart's
// pointer events, and replays the same.
TEST_F(WindowReplay, KeysPressesAreRecordedAndTraceTheSameHeadless) {
  Played p;
  playAndReplay(
      store, dir,
      [](hw::Engine& engine, game::access::KeyboardAccess& keys) {
        Steps steps;
        steps.push_back(click(engine, "BtnPlay"));
        for (std::string name :
             {"TutorialBtn1", "TutorialBtn2", "TutorialBtn3", "TutorialBtn4", "StoryBtnClose"})
          steps.push_back(keysTo(keys, name));
        steps.push_back(byKeys(keys, [](const game::access::Control& c) {
          return c.kind == game::access::Control::Kind::Heart;
        }));
        steps.push_back(click(engine, "BtnUpgrade"));
        steps.push_back(escOnStoryClose(engine));
        return steps;
      },
      p);
  if (HasFatalFailure() || IsSkipped()) return;
  EXPECT_EQ(store.getInt("Level"), 2) << "the heart was caught by keys, and the upgrade made";
  for (std::string_view line :
       {"click TutorialBtn1 1", "click TutorialBtn4 1", "click StoryBtnClose 1"})
    EXPECT_TRUE(has(p.recorded, line)) << line;
  EXPECT_TRUE(has(p.seen, "log \"Hit! : heart\""));
  expectSameTraces(p);
}

// A record or a trace the disk does not take in full is said once the play ends, never kept
// quiet; one it takes is whole.
TEST(PlayRecordWrites, AWriteThatFailsIsSaidWhenThePlayEnds) {
  testsupport::TempDir dir;
  const std::string good = (dir.path() / "play.hws").string();
  struct Case {
    std::string record, trace;
    std::string says;  // "" when every write reached its file
  };
  for (const Case& c :
       {Case{"/dev/full", "", "cannot write the record to /dev/full"},
        Case{"", "/dev/full", "cannot write the trace to /dev/full"}, Case{good, "", ""}}) {
    SCOPED_TRACE(c.record + " " + c.trace);
    hw::MemoryPreferenceStore store;
    game::Session session(store, {.seed = kSeed, .firstScene = std::nullopt});
    app::PlayRecord play;
    std::string error;
    ASSERT_TRUE(play.open(c.record, c.trace, error)) << error;
    play.attach(session, kSeed, false, game::kMainScene);
    session.engine().loadScene(game::kMainScene);
    for (int i = 0; i < 3; ++i) {
      play.frame({}, 1.0 / 60);
      session.engine().runFrame(1.0 / 60);
    }
    EXPECT_EQ(play.finish(error), c.says.empty());
    if (c.says.empty()) {
      EXPECT_GT(linesOf(good).size(), 3u);
    } else {
      EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
  }
}

}  // namespace
