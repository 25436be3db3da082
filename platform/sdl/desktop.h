// The desktop front end: a window on SDL2 that plays the game with mouse or touch, with sound.
// It knows the engine only; the app starts the game through a `game::Session` and hands it in.
//   input    the mouse and touch (the first finger down is the pointer), through the window's
//            view of the canvas (engine/view.h) to canvas units; M presses the game's sound
//            toggle (`DesktopGame::soundKey`), F11 goes full screen;
//            Tab and Shift+Tab move the focus ring over the game's controls, Enter or Space
//            press (`DesktopGame::focusKey`)
//   screen   a window of any shape is filled: the canvas whole in the middle, the scenery past
//            its edges and the heads-up at the window's edges
//   drawing  the engine's draw list with SDL's renderer, the pictures from their SVG files, as
//            the player's settings ask (`looks`: reduced motion, larger text), and the focus
//            ring; a screenshot draws into memory and needs no display
//   sound    the game's clips, made by our own code (platform/common/synth), mixed on SDL's
//            audio, muted while the settings' "muted" says so (the game's sound toggle and its
//            settings panel write it; the window only reads it)
//   storage  the saved game is the caller's store; the window keeps only its own settings
//            (sound, reduced motion, larger text) in DIR/settings.db, and shows the player what
//            is told about either (notices)
//   back     Esc and a phone's back key call `DesktopGame::back`
//   missing  real adverts (the game's stand-in plays instead); a gamepad; a screen reader
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/math.h"
#include "engine/platform.h"
#include "engine/view.h"

namespace hw {
class Engine;
class PreferenceStore;
}  // namespace hw

namespace hw::sdl {

using Warn = std::function<void(const std::string&)>;

// runDesktop's exit status when there is no display to open a window on.
inline constexpr int kExitNoDisplay = 3;

// Where the build puts the game's font, next to the pictures it copies, and the example scripts.
// An installed game has the same folders in <prefix>/share/heartwood.
inline constexpr std::string_view kBundledAssets = "assets";
inline constexpr std::string_view kBundledFont = "assets/fonts/Comfortaa-Regular.ttf";
inline constexpr std::string_view kBundledExample = "examples/playthrough.hws";

// Lines for the player to read, waiting for the window to show them: whoever hears of a problem
// pushes, the front end takes. Everything runs on the game's one thread, so there is no lock.
class NoticeQueue {
 public:
  void push(std::string line) { lines_.push_back(std::move(line)); }
  bool empty() const { return lines_.empty(); }
  // Everything pushed since the last take, oldest first.
  std::vector<std::string> take() { return std::exchange(lines_, {}); }

 private:
  std::vector<std::string> lines_;
};

// The keys that move and press the focus.
enum class FocusKey { Next, Previous, Press };
// Where the focus ring goes: round a control's box, in canvas units.
struct FocusBox {
  Vec2 centre;
  Vec2 size;
  friend bool operator==(FocusBox, FocusBox) = default;
};

// What the window asks of the game it plays besides its engine, a few times a frame: the one
// object the app hands the front end. Each does nothing unless the game says otherwise.
class DesktopGame {
 public:
  virtual ~DesktopGame() = default;
  // Esc (and a phone's back key). The game decides: close a popup, or go to the title.
  virtual void back() {}
  // Tab, Shift+Tab, Enter and Space; and where the focus ring is drawn now (nothing: no ring).
  virtual void focusKey(FocusKey) {}
  virtual std::optional<FocusBox> focusRing() { return std::nullopt; }
  // M: the game's sound toggle, as a press on it would.
  virtual void soundKey() {}
  // Changes the game's draw list just before it is drawn (the player's looks).
  virtual void looks(std::vector<DrawItem>&) {}
  // Told of each frame just before the engine plays it: the pointer events handed to the
  // engine for it (those the window kept for itself are not among them) and its time. A
  // recording of the play listens here.
  virtual void beforeFrame(const std::vector<PointerEvent>&, double) {}
  // After each of the game's frames in the window, before it is drawn.
  virtual void afterFrame() {}
};

struct DesktopOptions {
  std::string assetsDir;  // the pictures, as <sprite>.svg
  std::string fontFile;
  // The front end's own settings (whether the sound is muted, reduced motion, larger text) go
  // in DIR/settings.db. Empty: they last for this run only.
  std::string dataDir;
  // When set: play `screenshotSeconds` of game time at a steady 60 frames a second, write what
  // is then on the screen, `screenshotWidth` x `screenshotHeight`, to this PNG file, and stop.
  // Needs no display.
  std::string screenshotPath;
  double screenshotSeconds = 0;
  int screenshotWidth = 1280, screenshotHeight = 720;
  std::string title = "Heartwood";
  // What the game will draw first, as far as it can tell before its first frame, seen in the
  // given view: the window starts rasterising its pictures while it opens. Empty: they are
  // rasterised as the first frame is drawn. runDesktop asks its engine.
  std::function<std::vector<DrawItem>(const View&)> firstItems;
  // The front end's settings, opened by the caller (openSettings) so that the language is
  // known before the game is built; not owned. Null: runDesktop opens its own in `dataDir`.
  PreferenceStore* settings = nullptr;
  // Hears of problems that do not stop the game, one line each. Empty: stderr.
  Warn warn;
  // What the player must be told (progress that will not be kept, say), shown over the game
  // for kNoticeSeconds from when the window opens or the line arrives, whichever is later; a tap
  // on it closes it sooner. Lines pushed before runDesktop count as arriving as it opens. The
  // front end's own settings store says its problems here too. Not owned; may be null.
  NoticeQueue* notices = nullptr;
};

// How long a notice stays, in seconds of real time in the window (time while the window is
// minimised or in the background does not count) and of played time in a screenshot.
inline constexpr double kNoticeSeconds = 10;

// The front end's settings in DIR/settings.db (in memory when `dataDir` is empty); what goes
// wrong with the file goes to `warn` and, for the player, to `notices`.
std::unique_ptr<PreferenceStore> openSettings(const std::string& dataDir, NoticeQueue* notices,
                                              const Warn& warn);

// Opens the window and plays `engine`, asking `game` what only it knows, until the player
// closes the window. Returns 0 then, kExitNoDisplay when no window can be opened, or 1 on
// another failure; each of those last two after one line on stderr saying why.
int runDesktop(Engine& engine, const DesktopOptions& options, DesktopGame& game);
// The same for an engine alone: no back action, no keyboard focus, no looks.
int runDesktop(Engine& engine, const DesktopOptions& options);

// A file or directory of the game's own data, found from where the program is: installed, in
// ../share/heartwood beside its bin folder; in the build tree, beside it or one level up, as
// the app sits in a folder of its own there. Empty if none has it. Nothing is looked for in
// the source tree: a program that was moved or installed works the same.
std::string bundledPath(std::string_view relative);
// The same, looked for from the program's folder `programDir` (pure: the lookup order).
std::string bundledPathFrom(const std::string& programDir, std::string_view relative);

}  // namespace hw::sdl
