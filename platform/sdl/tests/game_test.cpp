// The whole game on the desktop: the real scenes in a real window, played with SDL's own mouse
// and key events, and the built program taking a screenshot. The window tests skip when there
// is no display; ctest runs them under xvfb-run.
#include <SDL.h>
#include <SDL_image.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/window_game.h"
#include "engine/engine.h"
#include "engine/prefs.h"
#include "game/access/access.h"
#include "game/access/looks.h"
#include "game/frontend/CornerControls.h"
#include "game/scenes.h"
#include "game/session.h"
#include "platform/sdl/backend.h"
#include "platform/sdl/desktop.h"
#include "platform/sdl/tests/pixels.h"
#include "platform/sdl/tests/window.h"
#include "tests/program_run.h"
#include "tests/temp_dir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using hw::PointerEvent;
using hw::SceneObject;
using hw::Vec2;
using hw::sdl::DesktopBackend;

constexpr uint32_t kSeed = 11;
constexpr double kFrameSeconds = 1.0 / 60;
// Not the canvas's shape: the canvas sits in the middle with the scenery above and below it,
// the heads-up moves out to the window's top and bottom edges, and every click has to go
// through the window's view to land where it was meant.
constexpr int kWindowWidth = 1000, kWindowHeight = 800;

using Picture = hw::sdl::testing::Pixels;

// ---------------------------------------------------------------------------------------------
// The game in a window

class GameWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    hw::sdl::testing::needWindow();
    if (IsSkipped()) return;

    // Wired as the app wires it; each test loads its first scene.
    session_ = std::make_unique<game::Session>(
        store_, game::Session::Start{
                    .scenes = {.settings = &settings_}, .seed = kSeed, .firstScene = std::nullopt});
    engine_ = &session_->engine();
    game_ = std::make_unique<app::WindowGame>(*session_, settings_);

    hw::sdl::DesktopOptions options;
    options.assetsDir = HEARTWOOD_GAME_ASSETS;
    options.fontFile = HEARTWOOD_GAME_FONT;
    options.warn = [this](const std::string& line) { warnings_.push_back(line); };
    options.settings = &settings_;
    backend_ = std::make_unique<DesktopBackend>(options, game_.get());
    std::string error;
    const auto opened = backend_->open(error);
    if (opened == DesktopBackend::Opened::NoDisplay)
      GTEST_SKIP() << "cannot open a window: " << error;
    ASSERT_EQ(opened, DesktopBackend::Opened::Ok) << error;
    engine_->setSoundPlayer(backend_.get());
    ASSERT_NO_FATAL_FAILURE(resize(kWindowWidth, kWindowHeight));
    ASSERT_GT(backend_->view().canvasOnScreen().y, 0) << "the canvas lies between strips";
  }

  void TearDown() override {
    if (engine_) engine_->setSoundPlayer(nullptr);
    engine_ = nullptr;
    game_.reset();
    session_.reset();
    backend_.reset();
  }

  void resize(int w, int h) {
    ASSERT_TRUE(hw::sdl::testing::resizeWindow(*backend_, w, h))
        << "the window did not become " << w << " x " << h;
  }

  void start(int scene) {
    engine_->loadScene(scene);
    play(1);
  }

  // Frames as the app plays them, at a steady 60 a second.
  void play(int frames) {
    for (int i = 0; i < frames; ++i) {
      std::vector<PointerEvent> events;
      ASSERT_TRUE(backend_->pump(events));
      engine_->setView(backend_->view());
      for (const PointerEvent& e : events) engine_->pointer(e.action, e.position);
      engine_->runFrame(kFrameSeconds);
      game_->afterFrame();
      backend_->present(engine_->drawList());
    }
  }

  // What the window shows now.
  std::unique_ptr<Picture> look() {
    backend_->draw(engine_->drawList());
    return std::make_unique<Picture>(backend_->capture());
  }

  Uint32 windowId() const { return SDL_GetWindowID(backend_->window()); }

  // A left click at a canvas point, sent as the window's own mouse events.
  void click(Vec2 canvas) {
    const Vec2 pixel = backend_->view().toScreen(canvas);
    int ww = 0, wh = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(backend_->window(), &ww, &wh);
    SDL_GetWindowSizeInPixels(backend_->window(), &pw, &ph);
    const int x = static_cast<int>(std::lround(pixel.x * static_cast<float>(ww) / pw));
    const int y = static_cast<int>(std::lround(pixel.y * static_cast<float>(wh) / ph));
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
      SDL_Event e{};
      e.type = type;
      e.button.windowID = windowId();
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.button.clicks = 1;
      e.button.x = x;
      e.button.y = y;
      SDL_PushEvent(&e);
    }
  }

  // Clicks the middle of the active object of that name.
  void clickOn(std::string_view name) {
    SceneObject* o = engine_->scene()->findActive(name);
    ASSERT_NE(o, nullptr) << name << " is not on screen";
    click(canvasOf(*o));
  }

  void press(SDL_Keycode key, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = windowId();
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
  }

  // The name of the control the focus ring is on, or "".
  std::string focused() const {
    const game::access::Control* c = game_->keys().focused();
    return c ? c->name : std::string();
  }

  // Tabs (forwards) until the ring is on a control named `name`, at most once round.
  void tabTo(std::string_view name) {
    for (size_t i = 0; i <= game_->keys().view().controls.size() + 1; ++i) {
      if (focused() == name) return;
      press(SDLK_TAB);
      play(1);
    }
    FAIL() << "Tab never reached \"" << name << "\"; the ring is on \"" << focused() << '"';
  }

  // Plays until the control named `name` is offered, for at most `seconds` of game time.
  void waitFor(std::string_view name, double seconds = 10) {
    const double end = engine_->time() + seconds;
    auto offered = [&] {
      for (const auto& c : game_->keys().view().controls)
        if (c.name == name) return true;
      return false;
    };
    while (!offered() && engine_->time() < end) play(1);
    ASSERT_TRUE(offered()) << "\"" << name << "\" was never offered";
  }

  // Where the object is drawn, in canvas units: the heads-up moved to the window's edges.
  Vec2 canvasOf(const SceneObject& o) const { return engine_->drawnBox(o).centre(); }

  bool showing(std::string_view name) const {
    return engine_->scene()->findActive(name) != nullptr;
  }

  std::string text(std::string_view name) const {
    SceneObject* o = engine_->scene()->find(name);
    return o && o->label() ? o->label()->text() : "<no label " + std::string(name) + ">";
  }

  // The newest heart on the field that can still be tapped.
  SceneObject* tappableHeart() const {
    SceneObject* layer = engine_->scene()->find("heartLayer");
    if (!layer) return nullptr;
    SceneObject* found = nullptr;
    for (const auto& child : layer->children())
      if (child->name() == "heart" && !child->destroyed() && child->activeInHierarchy() &&
          child->collider() && child->collider()->enabled())
        found = child.get();
    return found;
  }

  int sceneIndex() const { return engine_->scene() ? engine_->scene()->index() : -1; }

  hw::MemoryPreferenceStore store_;
  hw::MemoryPreferenceStore settings_;  // the window's own
  std::unique_ptr<game::Session> session_;
  std::unique_ptr<app::WindowGame> game_;  // as the program hands it to the window
  hw::Engine* engine_ = nullptr;           // the session's
  std::unique_ptr<DesktopBackend> backend_;
  std::vector<std::string> warnings_;
};

TEST_F(GameWindow, StartsOnTheTitleAndDrawsIt) {
  start(game::kTitleScene);
  play(10);
  ASSERT_EQ(sceneIndex(), game::kTitleScene);
  EXPECT_TRUE(showing("BtnPlay"));

  auto title = look();
  ASSERT_TRUE(title->valid()) << SDL_GetError();
  EXPECT_GT(title->colours().size(), 8u) << "a picture, not a blank window";
  for (const std::string& line : warnings_) ADD_FAILURE() << "while drawing the title: " << line;
}

TEST_F(GameWindow, AClickOnPlayOpensTheStage) {
  start(game::kTitleScene);
  play(10);
  auto title = look();
  ASSERT_TRUE(title->valid()) << SDL_GetError();

  ASSERT_NO_FATAL_FAILURE(clickOn("BtnPlay"));
  play(1);
  EXPECT_EQ(sceneIndex(), game::kMainScene);
  play(10);
  EXPECT_TRUE(showing("TutorialAll")) << "a new game opens on its tutorial";

  auto stage = look();
  ASSERT_TRUE(stage->valid()) << SDL_GetError();
  EXPECT_GT(stage->colours().size(), 8u);
  EXPECT_GT(stage->changedShare(*title), 0.2) << "the window shows the stage now";
  for (const std::string& line : warnings_) ADD_FAILURE() << "while drawing the stage: " << line;
}

TEST_F(GameWindow, AfterTheTutorialATapOnAHeartPaysTen) {
  start(game::kMainScene);
  ASSERT_TRUE(showing("Tutorial1"));
  for (int page = 1; page <= 4; ++page) {
    ASSERT_NO_FATAL_FAILURE(clickOn("TutorialBtn" + std::to_string(page)));
    play(5);
  }
  EXPECT_FALSE(showing("TutorialAll")) << "the last page's button closes the tutorial";
  EXPECT_EQ(text("heartNumTxt"), "0");
  EXPECT_EQ(store_.getInt("Heart"), 0);
  // The first story's dimmer keeps the field from taps until the story is closed.
  while (!showing("StoryBtnClose") && engine_->time() < 5) play(1);
  ASSERT_NO_FATAL_FAILURE(clickOn("StoryBtnClose"));
  play(1);
  ASSERT_FALSE(showing("StoryImgDim"));

  SceneObject* heart = tappableHeart();
  ASSERT_NE(heart, nullptr) << "a heart comes as the stage starts, at " << engine_->time();
  click(canvasOf(*heart));
  play(1);
  EXPECT_EQ(text("heartNumTxt"), "10");
  EXPECT_EQ(store_.getInt("Heart"), 10);
  play(5);
  EXPECT_EQ(text("heartNumTxt"), "10") << "one tap pays once";
}

// Resized to any shape, the window shows no bars, and a click where a control of the
// heads-up is drawn, out at the window's edge, presses it.
TEST_F(GameWindow, FillsAWindowOfAnyShapeAndItsEdgesControlsAnswer) {
  store_.setInt("afterTuto", 1);
  start(game::kMainScene);
  for (const SDL_Point size : {SDL_Point{1000, 800}, SDL_Point{1260, 540}}) {
    SCOPED_TRACE(std::to_string(size.x) + " x " + std::to_string(size.y));
    ASSERT_NO_FATAL_FAILURE(resize(size.x, size.y));
    play(3);
    auto shown = look();
    ASSERT_TRUE(shown->valid()) << SDL_GetError();
    const int w = shown->width(), h = shown->height();
    for (const SDL_Point p : {SDL_Point{1, 1}, {w - 2, 1}, {1, h - 2}, {w - 2, h - 2}, {w / 2, 1}})
      EXPECT_TRUE(shown->lit(p.x, p.y)) << "black at " << p.x << "," << p.y;
    const Vec2 home = canvasOf(*engine_->scene()->find("BtnMoveScene"));
    EXPECT_TRUE(home.x < 0 || home.y > 720) << "the home button lies past the canvas";
    ASSERT_NO_FATAL_FAILURE(clickOn("BtnBookClick"));
    play(2);
    ASSERT_TRUE(showing("PopupBook"));
    ASSERT_NO_FATAL_FAILURE(clickOn("BtnClosePopup"));
    play(2);
    ASSERT_FALSE(showing("PopupBook"));
  }
}

TEST_F(GameWindow, EscClosesTheBookThenGoesBackToTheTitle) {
  store_.setInt("afterTuto", 1);  // a returning player: no tutorial in the way
  start(game::kMainScene);
  play(5);
  ASSERT_FALSE(showing("TutorialAll"));
  ASSERT_NO_FATAL_FAILURE(clickOn("BtnBookClick"));
  play(2);
  ASSERT_TRUE(showing("PopupBook"));

  press(SDLK_ESCAPE);
  play(2);
  EXPECT_FALSE(showing("PopupBook"));
  EXPECT_EQ(sceneIndex(), game::kMainScene) << "the first Esc only closes the book";

  press(SDLK_ESCAPE);
  play(2);
  EXPECT_EQ(sceneIndex(), game::kTitleScene);
  EXPECT_TRUE(showing("BtnPlay"));
}

TEST_F(GameWindow, TheSoundToggleIsDimmedAndLeavesTheTapToTheBookOpenUnderIt) {
  store_.setInt("afterTuto", 1);
  start(game::kMainScene);
  play(5);
  const hw::SceneObject& toggleObject = *engine_->scene()->find(game::CornerControls::kSoundName);
  const hw::Vec2 kToggle = engine_->drawnBox(toggleObject).centre();
  ASSERT_GT(kToggle.y, 720) << "the toggle keeps to the window's top, above the canvas";
  auto takesTaps = [&] { return engine_->tapTargetAt(kToggle) == &toggleObject; };
  const hw::Vec2 corner = backend_->view().toScreen({kToggle.x - 24, kToggle.y + 24});
  const float side = 48 * backend_->view().scale;
  const SDL_Rect toggle{static_cast<int>(corner.x), static_cast<int>(corner.y),
                        static_cast<int>(side), static_cast<int>(side)};
  auto live = look();
  ASSERT_TRUE(live->valid()) << SDL_GetError();
  EXPECT_TRUE(takesTaps());

  ASSERT_NO_FATAL_FAILURE(clickOn("BtnBookClick"));
  play(2);
  ASSERT_TRUE(showing("PopupBook"));
  auto dimmed = look();
  EXPECT_FALSE(takesTaps());
  // The backdrop darkens it as it darkens all it covers, to about 0.7.
  EXPECT_LT(dimmed->brightness(toggle), 0.8 * live->brightness(toggle)) << "it looks dimmed";
  click(kToggle);
  play(2);
  EXPECT_FALSE(backend_->muted()) << "the book's backdrop takes the tap";
  EXPECT_TRUE(showing("PopupBook"));

  ASSERT_NO_FATAL_FAILURE(clickOn("BtnClosePopup"));
  play(2);
  ASSERT_FALSE(showing("PopupBook"));
  auto again = look();
  EXPECT_TRUE(takesTaps());
  EXPECT_GT(again->brightness(toggle), 0.9 * live->brightness(toggle));
  click(kToggle);
  play(2);
  EXPECT_TRUE(backend_->muted()) << "with the book closed the toggle is live again";
}

// Title, tutorial, the first story and one upgrade, with Tab, Shift+Tab, Enter and Space only.
TEST_F(GameWindow, KeysAlonePlayFromTheTitleToAnUpgrade) {
  store_.setInt("Heart", 100);  // what the upgrade to level 2 costs, as if caught before
  start(game::kTitleScene);
  play(2);
  EXPECT_EQ(focused(), "") << "no ring before a key is used";
  auto before = look();
  press(SDLK_TAB);
  play(1);
  ASSERT_EQ(focused(), "Play");
  // The ring: a frame drawn just outside the button's box (320 x 118 at 640, 190), and
  // nothing else changes.
  auto ringed = look();
  ASSERT_TRUE(ringed->valid()) << SDL_GetError();
  const SDL_Rect changed = ringed->changedBounds(*before);
  const hw::View view = backend_->view();
  const Vec2 topLeft = view.toScreen({640 - 160 - 16, 190 + 59 + 16});
  const Vec2 bottomRight = view.toScreen({640 + 160 + 16, 190 - 59 - 16});
  EXPECT_NEAR(changed.x, topLeft.x, 3);
  EXPECT_NEAR(changed.y, topLeft.y, 3);
  EXPECT_NEAR(changed.x + changed.w, bottomRight.x, 3);
  EXPECT_NEAR(changed.y + changed.h, bottomRight.y, 3);
  EXPECT_LT(ringed->changedShareIn(
                *before, {static_cast<int>(topLeft.x) + 8, static_cast<int>(topLeft.y) + 8,
                          static_cast<int>(bottomRight.x - topLeft.x) - 16,
                          static_cast<int>(bottomRight.y - topLeft.y) - 16}),
            0.01)
      << "the button itself is drawn as before";
  press(SDLK_TAB, KMOD_LSHIFT);
  play(1);
  EXPECT_EQ(focused(), "Sound on") << "Shift+Tab goes back, round the start, to the sound toggle";
  press(SDLK_RETURN);
  play(2);
  EXPECT_TRUE(backend_->muted());
  EXPECT_EQ(focused(), "Sound off") << "its name says how it is set";
  press(SDLK_SPACE);
  play(2);
  EXPECT_FALSE(backend_->muted());
  press(SDLK_TAB);
  play(1);
  press(SDLK_RETURN);
  play(3);
  ASSERT_EQ(sceneIndex(), game::kMainScene);

  for (int page = 1; page <= 4; ++page) {
    ASSERT_TRUE(showing("Tutorial" + std::to_string(page)));
    EXPECT_EQ(focused(), page < 4 ? "Next page" : "Start the game")
        << "the tutorial's button takes the ring as its page opens";
    press(page % 2 ? SDLK_RETURN : SDLK_SPACE);
    play(3);
  }
  ASSERT_FALSE(showing("TutorialAll"));
  ASSERT_NO_FATAL_FAILURE(waitFor("Close the story"));
  ASSERT_NO_FATAL_FAILURE(tabTo("Close the story"));
  press(SDLK_SPACE);
  play(3);
  ASSERT_FALSE(showing("StoryImgDim"));
  EXPECT_EQ(text("stageLvTxt"), "Lv 1");

  ASSERT_NO_FATAL_FAILURE(tabTo("Upgrade, costs 100 hearts"));
  press(SDLK_RETURN);
  play(3);
  EXPECT_EQ(text("stageLvTxt"), "Lv 2");
  EXPECT_EQ(store_.getInt("Heart"), 0);
  ASSERT_NO_FATAL_FAILURE(waitFor("Close the story"));
  EXPECT_EQ(focused(), "Close the story") << "the story's button takes the ring as it shows";
}

// The settings panel, by keys: the sound switch mutes the window, reduced motion is kept in
// the window's settings, and Esc closes the panel before the information under it.
TEST_F(GameWindow, TheSettingsPanelSetsTheWindowsOwnSettingsByKeys) {
  start(game::kTitleScene);
  play(2);
  ASSERT_NO_FATAL_FAILURE(tabTo("About the game and settings"));
  press(SDLK_RETURN);
  play(2);
  ASSERT_NO_FATAL_FAILURE(tabTo("Settings"));
  press(SDLK_RETURN);
  play(2);
  ASSERT_TRUE(showing("SettingsPopup"));
  EXPECT_EQ(focused(), "Sound: on");
  press(SDLK_SPACE);
  play(2);
  EXPECT_TRUE(backend_->muted());
  EXPECT_EQ(settings_.getInt(game::kMutedSetting), 1);
  EXPECT_EQ(focused(), "Sound: off") << "the switch says how it is set";
  ASSERT_NO_FATAL_FAILURE(tabTo("Reduced motion: off"));
  press(SDLK_RETURN);
  play(2);
  EXPECT_EQ(settings_.getInt(game::kReducedMotionSetting), 1);
  EXPECT_EQ(store_.getInt(game::kReducedMotionSetting), 0) << "never in the saved game";
  press(SDLK_ESCAPE);
  play(2);
  EXPECT_FALSE(showing("SettingsPopup"));
  EXPECT_TRUE(showing("InfoPopup"));
  EXPECT_EQ(focused(), "Settings") << "the ring goes back to what opened the panel";
}

// ---------------------------------------------------------------------------------------------
// The built program

struct Outcome {
  int status = -1;  // the exit status, or -1 if it did not exit normally
  std::string output;
};

// Starts the program with `args` and does not wait; its stdout and stderr go to `log`. 0 if it
// cannot start.
pid_t startProgram(const std::vector<std::string>& args, const fs::path& log) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(HEARTWOOD_BINARY));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, HEARTWOOD_BINARY, &files, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  return spawned == 0 ? pid : 0;
}

// Its exit status once it has ended, -1 if it did not exit normally.
int exitStatus(pid_t pid) {
  int wstatus = 0;
  if (waitpid(pid, &wstatus, 0) != pid || !WIFEXITED(wstatus)) return -1;
  return WEXITSTATUS(wstatus);
}

std::string slurp(const fs::path& path) {
  std::ostringstream out;
  out << std::ifstream(path, std::ios::binary).rdbuf();
  return out.str();
}

// Runs the program with `args` to its end, its stdout and stderr caught together.
Outcome runProgram(const std::vector<std::string>& args, const fs::path& scratch) {
  Outcome run;
  const fs::path log = scratch / "output.txt";
  const pid_t pid = startProgram(args, log);
  if (pid == 0) {
    run.output = "cannot start " + std::string(HEARTWOOD_BINARY);
    return run;
  }
  run.status = exitStatus(pid);
  run.output = slurp(log);
  std::string command = HEARTWOOD_BINARY;
  for (const std::string& a : args) command += " " + a;
  testsupport::noteRun(command, run.status, run.output);
  return run;
}

// Whether some process holds a lock on `file` (as the kernel lists them), without touching it.
bool lockedByAnyone(const fs::path& file) {
  struct stat st {};
  if (stat(file.c_str(), &st) != 0) return false;
  const std::string inode = ":" + std::to_string(st.st_ino) + " ";
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);)
    if (line.find("FLOCK") != std::string::npos && line.find(inode) != std::string::npos)
      return true;
  return false;
}

// Waits up to `seconds` for `done`; false if it never came.
template <class F>
bool waitUntil(F done, double seconds = 10) {
  for (int i = 0; i < seconds * 100; ++i) {
    if (done()) return true;
    SDL_Delay(10);
  }
  return done();
}

// A saved game past the tutorial, written by a headless run.
void preparePastTheTutorial(const fs::path& data, const fs::path& scratch) {
  const fs::path script = scratch / "past-tutorial.hws";
  std::ofstream(script) << "pref afterTuto 1\npref HideNum 1\n";
  const Outcome run =
      runProgram({"--headless", "--script", script.string(), "--data-dir", data.string()}, scratch);
  ASSERT_EQ(run.status, 0) << run.output;
}

TEST(Program, TakesAScreenshotOfTheStage) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  testsupport::TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string shot = (dir.path() / "stage.png").string();
  const Outcome run = runProgram(
      {"--scene", "1", "--screenshot", shot, "--after", "1", "--data-dir", dir.path().string()},
      dir.path());
  ASSERT_EQ(run.status, 0) << run.output;
  ASSERT_TRUE(fs::exists(shot)) << run.output;

  Picture png(IMG_Load(shot.c_str()));
  ASSERT_TRUE(png.valid()) << IMG_GetError();
  EXPECT_EQ(png.width(), 1280);
  EXPECT_EQ(png.height(), 720);
  EXPECT_GT(png.colours().size(), 8u) << "the stage, not a blank picture";
}

TEST(Program, ADamagedSaveIsToldOnStderrAndOverTheGame) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  testsupport::TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const fs::path damaged = dir.path() / "damaged", sound = dir.path() / "sound";
  fs::create_directories(damaged);
  std::ofstream(damaged / "heartwood.db", std::ios::binary) << std::string(4096, '\x5a');
  auto shoot = [&](const fs::path& data, const std::string& name) {
    const std::string shot = (dir.path() / name).string();
    const Outcome run = runProgram(
        {"--seed", "5", "--screenshot", shot, "--after", "2", "--data-dir", data.string()},
        dir.path());
    EXPECT_EQ(run.status, 0) << run.output;
    return std::pair{std::make_unique<Picture>(IMG_Load(shot.c_str())), run.output};
  };
  const auto [plain, quiet] = shoot(sound, "plain.png");
  const auto [told, said] = shoot(damaged, "told.png");
  ASSERT_TRUE(plain->valid() && told->valid()) << IMG_GetError();
  EXPECT_EQ(quiet.find("heartwood: "), std::string::npos) << quiet;
  EXPECT_NE(said.find("heartwood: preference store " + (damaged / "heartwood.db").string()),
            std::string::npos)
      << said;

  const SDL_Rect notice = told->changedBounds(*plain);
  ASSERT_GT(notice.w, 0) << "the picture does not show the warning";
  EXPECT_LE(notice.y, 14) << "at the top";
  EXPECT_LT(notice.y + notice.h, 360) << "and only there";
}

// Where the stage puts an object, in the picture's pixels (y down), read off the real scene
// built in developer mode, so the test follows the layout.
SDL_Rect developerRect(const char* name) {
  hw::MemoryPreferenceStore store;
  hw::Engine engine(store);
  game::registerScenes(engine, {.developer = true});
  engine.loadScene(game::kMainScene);
  const SceneObject* o = engine.scene()->find(name);
  if (!o) return {};
  const hw::Vec3 c = o->worldPosition();
  const int w = static_cast<int>(o->size.x), h = static_cast<int>(o->size.y);
  return {static_cast<int>(c.x) - w / 2, static_cast<int>(hw::kCanvasHeight - c.y) - h / 2, w, h};
}

TEST(Program, DeveloperModeShowsTheCheatButtonsOnlyWithDev) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  testsupport::TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  auto shoot = [&](const std::string& name, bool developer) {
    const fs::path data = dir.path() / name;
    preparePastTheTutorial(data, dir.path());
    const std::string shot = (dir.path() / (name + ".png")).string();
    std::vector<std::string> args = {"--scene", "1",       "--seed", "5",          "--screenshot",
                                     shot,      "--after", "1",      "--data-dir", data.string()};
    if (developer) args.push_back("--dev");
    const Outcome run = runProgram(args, dir.path());
    EXPECT_EQ(run.status, 0) << run.output;
    return std::make_unique<Picture>(IMG_Load(shot.c_str()));
  };
  const auto player = shoot("player", false);
  const auto developer = shoot("developer", true);
  ASSERT_TRUE(player->valid() && developer->valid()) << IMG_GetError();
  SDL_Rect all{};
  for (const char* name :
       {"BtnHeartPlus200", "BtnTempHeartNumAdd", "BtnTempClearAllData", "DeveloperMode"}) {
    const SDL_Rect r = developerRect(name);
    ASSERT_GT(r.w, 0) << name;
    if (std::string_view(name) != "DeveloperMode") {
      EXPECT_GT(developer->changedShareIn(*player, r), 0.3) << name << " is shown only with --dev";
    }
    if (all.w == 0)
      all = r;
    else
      SDL_UnionRect(&all, &r, &all);
  }
  // Hearts spawn the same way in both pictures; nothing but the developer's part differs.
  const SDL_Rect changed = developer->changedBounds(*player);
  EXPECT_GE(changed.x, all.x - 2) << "nothing else differs";
  EXPECT_GE(changed.y, all.y - 2) << "nothing else differs";
  EXPECT_LE(changed.x + changed.w, all.x + all.w + 2) << "nothing else differs";
  EXPECT_LE(changed.y + changed.h, all.y + all.h + 2) << "nothing else differs";
}

TEST(Program, TheSoundToggleIsDimmedWhileTheTutorialCoversIt) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  testsupport::TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const fs::path returning = dir.path() / "returning";
  preparePastTheTutorial(returning, dir.path());
  auto shoot = [&](const fs::path& data, const std::string& name) {
    const std::string shot = (dir.path() / name).string();
    const Outcome run = runProgram({"--scene", "1", "--seed", "5", "--screenshot", shot, "--after",
                                    "1", "--data-dir", data.string()},
                                   dir.path());
    EXPECT_EQ(run.status, 0) << run.output;
    return std::make_unique<Picture>(IMG_Load(shot.c_str()));
  };
  const auto tutorial = shoot(dir.path() / "new", "tutorial.png");
  const auto stage = shoot(returning, "stage.png");
  ASSERT_TRUE(tutorial->valid() && stage->valid()) << IMG_GetError();
  const SDL_Rect toggle{990, 24, 48, 48};  // canvas (1014, 672)
  EXPECT_LT(tutorial->brightness(toggle), 0.8 * stage->brightness(toggle));
}

// Two copies of the game on one saved game: the second says so and stops; it never writes.
TEST(Program, ASecondCopyOnTheSameSavedGameSaysSoAndNeverStarts) {
  hw::sdl::testing::needWindow();
  if (IsSkipped()) return;
  testsupport::TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const fs::path data = dir.path() / "data", db = data / "heartwood.db";
  preparePastTheTutorial(data, dir.path());

  const pid_t first =
      startProgram({"--scene", "1", "--data-dir", data.string()}, dir.path() / "first.txt");
  ASSERT_GT(first, 0);
  ASSERT_TRUE(waitUntil([&] { return lockedByAnyone(data / "heartwood.lock"); }))
      << slurp(dir.path() / "first.txt");
  SDL_Delay(500);  // the first copy has opened its saved game and plays
  const std::string saved = slurp(db);

  // Headless, on a script that would write.
  const fs::path script = dir.path() / "write.hws";
  std::ofstream(script) << "pref Heart 999\n";
  const Outcome headless = runProgram(
      {"--headless", "--script", script.string(), "--data-dir", data.string()}, dir.path());
  EXPECT_EQ(headless.status, 4) << headless.output;
  EXPECT_NE(headless.output.find("already open"), std::string::npos) << headless.output;
  EXPECT_EQ(headless.output.find("pref"), std::string::npos) << "the script never ran";

  // In a window: it says so on stderr and in a window of its own until the player closes it.
  const fs::path said = dir.path() / "second.txt";
  const pid_t second = startProgram({"--data-dir", data.string()}, said);
  ASSERT_GT(second, 0);
  EXPECT_TRUE(waitUntil([&] { return slurp(said).find("already open") != std::string::npos; }))
      << slurp(said);
  SDL_Delay(300);
  EXPECT_EQ(waitpid(second, nullptr, WNOHANG), 0) << "it waits for the player to read it";
  kill(second, SIGTERM);  // as closing its window does
  EXPECT_EQ(exitStatus(second), 4) << slurp(said);
  EXPECT_EQ(slurp(said).find("no display"), std::string::npos) << slurp(said);
  EXPECT_EQ(slurp(db), saved) << "no second copy wrote the saved game";

  kill(first, SIGTERM);
  EXPECT_EQ(exitStatus(first), 0) << slurp(dir.path() / "first.txt");

  // A copy that ends without letting go of anything leaves the saved game free.
  const pid_t crashed =
      startProgram({"--scene", "1", "--data-dir", data.string()}, dir.path() / "crashed.txt");
  ASSERT_GT(crashed, 0);
  ASSERT_TRUE(waitUntil([&] { return lockedByAnyone(data / "heartwood.lock"); }));
  kill(crashed, SIGKILL);
  exitStatus(crashed);
  const fs::path check = dir.path() / "check.hws";
  std::ofstream(check) << "expect pref Heart 0\n";
  const Outcome after = runProgram(
      {"--headless", "--script", check.string(), "--data-dir", data.string()}, dir.path());
  EXPECT_EQ(after.status, 0) << after.output;
}

TEST(Program, AScreenshotWithoutItsTimeIsRefused) {
  testsupport::TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string shot = (dir.path() / "never.png").string();
  const Outcome run = runProgram({"--screenshot", shot}, dir.path());
  EXPECT_EQ(run.status, 2) << run.output;
  EXPECT_NE(run.output.find("--after"), std::string::npos) << run.output;
  EXPECT_FALSE(fs::exists(shot));
}

}  // namespace
