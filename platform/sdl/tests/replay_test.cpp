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
#include "engine/engine.h"
#include "engine/prefs.h"
#include "game/scenes.h"
#include "game/session.h"
#include "platform/sdl/desktop.h"
#include "platform/sdl/letterbox.h"
#include "tests/temp_dir.h"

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
  const Vec2 pixel = hw::sdl::fitCanvas(pw, ph).toPixels(canvas);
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

TEST(WindowReplay, ASessionRecordedInTheWindowTracesTheSameHeadless) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
    GTEST_SKIP() << "no display; ctest runs this under xvfb-run";
  testsupport::TempDir dir;
  const std::string record = (dir.path() / "play.hws").string();
  const std::string windowTrace = (dir.path() / "window.trace").string();
  const std::string replayTrace = (dir.path() / "replay.trace").string();

  // A new game with enough hearts put by for the first upgrade once one heart is caught.
  hw::MemoryPreferenceStore store;
  store.setInt("Heart", 95);
  {
    game::Session session(store, {.seed = kSeed, .firstScene = std::nullopt});
    hw::Engine& engine = session.engine();
    hw::sdl::DesktopOptions window;
    window.assetsDir = HEARTWOOD_GAME_ASSETS;
    window.fontFile = HEARTWOOD_GAME_FONT;
    window.onBack = [&session] { session.back(); };
    app::PlayRecord play;
    std::string error;
    ASSERT_TRUE(play.open(record, windowTrace, error)) << error;
    play.attach(session, kSeed, false, game::kTitleScene, window);
    engine.loadScene(game::kTitleScene);

    // The player: the title's Play, the tutorial's four pages, the first story's Close, a
    // heart, Upgrade, and Esc on the new story's Close; one step at a time, a few frames apart.
    std::vector<std::function<bool()>> steps;
    for (std::string name : {"BtnPlay", "TutorialBtn1", "TutorialBtn2", "TutorialBtn3",
                             "TutorialBtn4", "StoryBtnClose"})
      steps.push_back([&engine, name] {
        SceneObject* b = pressable(engine, name);
        if (b) clickAt(middleOf(*b));
        return b != nullptr;
      });
    steps.push_back([&engine] {
      SceneObject* heart = tappableHeart(engine);
      if (heart) clickAt(middleOf(*heart));
      return heart != nullptr;
    });
    steps.push_back([&engine] {
      SceneObject* b = pressable(engine, "BtnUpgrade");
      if (b) clickAt(middleOf(*b));
      return b != nullptr;
    });
    steps.push_back([&engine] {
      if (!pressable(engine, "StoryBtnClose")) return false;
      pushKey(SDLK_ESCAPE);
      return true;
    });
    size_t next = 0;
    int frames = 0, quiet = 0;
    const auto recordFrame = window.onFrame;
    window.onFrame = [&](const std::vector<hw::PointerEvent>& events, double seconds) {
      recordFrame(events, seconds);
      ++frames;
      if (++quiet < 6) return;
      if (next < steps.size()) {
        if (steps[next]()) ++next, quiet = 0;
      }
      if ((next == steps.size() && quiet > 30) || frames > kMostFrames) {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
      }
    };
    const int status = hw::sdl::runDesktop(engine, window);
    if (status == hw::sdl::kExitNoDisplay) GTEST_SKIP() << "no window could be opened";
    ASSERT_EQ(status, 0);
    ASSERT_EQ(next, steps.size()) << "the session got stuck at step " << next;
    EXPECT_EQ(store.getInt("Level"), 2) << "the upgrade was made";
  }

  const std::string replay = std::string(HEARTWOOD_BINARY) + " --headless --script '" + record +
                             "' --trace '" + replayTrace + "'";
  ASSERT_EQ(std::system(replay.c_str()), 0) << replay;

  const std::vector<std::string> recorded = linesOf(record), seen = linesOf(windowTrace),
                                 replayed = linesOf(replayTrace);
  auto has = [](const std::vector<std::string>& lines, std::string_view part) {
    for (const std::string& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(has(recorded, "pointer down ")) << "the clicks are in the record";
  EXPECT_TRUE(has(recorded, "back")) << "and the Esc";
  EXPECT_TRUE(has(seen, "log \"Hit! : heart\"")) << "the window's trace has the heart";
  EXPECT_TRUE(has(seen, "save Level 2")) << "and the upgrade";
  ASSERT_FALSE(seen.empty());
  for (size_t i = 0; i < std::max(seen.size(), replayed.size()); ++i) {
    const std::string a = i < seen.size() ? seen[i] : "<end>";
    const std::string b = i < replayed.size() ? replayed[i] : "<end>";
    ASSERT_EQ(a, b) << "line " << i + 1 << " of the traces differs";
  }
}

}  // namespace
