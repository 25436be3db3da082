// What a player who does not see the canvas, or cannot point at it, is offered: the controls a
// tap could press now, each with a name a person understands, in reading order, and what lies
// open on top (a dialog, with its words). Every front end asks this, once a frame, and builds
// its own way in from it: the page an accessible layer over the canvas, the window a focus
// ring moved with Tab.
//
//   offered    a control is offered while a tap on its middle would press it: shown, enabled
//              and not covered (the engine's tap rule, `Engine::tapTargetAt`). A heart is
//              offered while a press at its middle would catch it (the frame step's ray cast);
//              a companion while its button is enabled.
//   order      each control's facts (facts.h, given where it is built) give its place in the
//              reading order: what lies open on top first, then the hearts and companions
//              (they do not last), then the heads-up; ties go top to bottom, left to right.
//              The dialog open is the top-most one shown, the last drawn.
//   press      a button is clicked in the next frame, as a tap on it would be; a heart gets a
//              pointer press and release at its middle, which the next frame's ray cast sees
//              exactly as it sees a finger.
//   names      every name is given in English, its catalogue entry, where its object is
//              built (facts.h); it is said in the language spoken, %d or %s standing for what
//              fills it (the upgrade's cost, a page's title), counted forms through
//              `words::trCount`.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/math.h"
#include "engine/platform.h"
#include "game/access/facts.h"

namespace hw {
class Engine;
class SceneObject;
}  // namespace hw

namespace game::access {

struct Control {
  enum class Kind { Button, Heart } kind = Kind::Button;
  std::weak_ptr<hw::SceneObject> object;
  uint64_t id = 0;   // the same for as long as its object lives
  std::string name;  // as a person reads it
  int order = 0;
  hw::Vec2 centre;  // canvas units
  hw::Vec2 size;
  bool inDialog = false;  // under the dialog that is open
};

// Hears what a press gives the engine, as it gives it: a button's click queued for the next
// frame, or a heart's pointer events. A recording of the play listens here.
struct PressSink {
  std::function<void(const hw::SceneObject& button)> click;
  std::function<void(const hw::PointerEvent& event)> pointer;
};

struct View {
  std::vector<Control> controls;  // in reading order
  std::string dialog;             // the open dialog's name, or empty
  std::string dialogText;         // its words, in drawing order, a line each
  // The heads-up, as a person would say it ("120 hearts, level 3"); empty off the stage.
  std::string status;
  int64_t hearts = -1, level = -1;  // -1 off the stage
  // The notices shown over the game ("You need more hearts!"), a line each.
  std::string notices;

  const Control* find(uint64_t id) const;
  bool operator==(const View& other) const;
};

View describe(const hw::Engine& engine);
// The open dialog's name as `describe` gives it (`View::dialog`), or empty; without the rest.
std::string openDialog(const hw::Engine& engine);

// What a screen reader should say, politely, as the views of the frames go by: the words of
// each page (a story's, the tutorial's, a popup's) as it opens, each notice as it shows, the
// level at once when it changes, and the heart count once it has stood still for `kQuiet`
// seconds of game time, so a run of quick catches is said once.
class Announcer {
 public:
  static constexpr double kQuiet = 1.5;
  // What to say after the frame at game time `now`, in order. A new scene says nothing of the
  // heads-up it opens with, only of what then changes.
  std::vector<std::string> update(const View& view, double now);

 private:
  bool started_ = false;
  std::string page_, notices_;
  int64_t hearts_ = -1, level_ = -1;  // as last said (or first seen)
  int64_t seenHearts_ = -1;
  double heartsSince_ = 0;
};

// The keyboard's focus over the offered controls, kept by every front end the same way. Tab
// and Shift+Tab step it in reading order, round the end; Enter or Space press what it is on.
// Once a key has moved it, it follows the game: a dialog that opens takes it to its first
// control (or, while it offers none, to the first control it offers), and one that closes gives
// it back to the control that had it before (or the first control, if that is gone); a control
// that goes leaves it on the first control of the view, but a heart that goes on another heart,
// or on nothing until the next Tab.
class Focus {
 public:
  // Follows the frame's view; true if the focus moved by itself.
  bool follow(const View& view);
  // Steps by one control forwards (+1) or back (-1).
  void step(const View& view, int by);
  // Puts the focus on the control with this id (the page's own focus moved there).
  void set(const View& view, uint64_t id);
  // Presses the focused control; false if none.
  bool press(hw::Engine& engine, const View& view, const PressSink* told = nullptr) const;
  // The focused control in `view`, or null (before any key, or with nothing offered).
  const Control* current(const View& view) const;
  bool used() const { return used_; }

 private:
  bool waitsFor(uint64_t id) const;
  struct Opened {
    std::string dialog;  // what was open under it
    uint64_t returnTo;   // who had the focus as it opened
  };
  uint64_t id_ = 0;
  bool used_ = false;
  bool dialogOffered_ = false;             // the open dialog offered a control in the last view
  bool heart_ = false;                     // the focus is on a heart
  bool resting_ = false;                   // on nothing since a heart went, until the next Tab
  std::weak_ptr<hw::SceneObject> object_;  // whose control has (or last had) the focus
  std::string dialog_;
  std::vector<Opened> opened_;
};

// The keyboard's way through a game for a front end that draws its own ring (the window): the
// view of the last frame, and the focus over it. Until a key first moves the focus, a frame
// looks only at which dialog lies open (all the focus follows then); the whole view is
// described when it is asked for.
class KeyboardAccess {
 public:
  explicit KeyboardAccess(hw::Engine& engine) : engine_(engine) {}
  // After each frame: the new view, which the focus follows.
  void afterFrame();
  void next() { focus_.step(current(), +1); }
  void previous() { focus_.step(current(), -1); }
  bool press() { return focus_.press(engine_, current(), &told_); }
  // Who hears each press (nobody, by default).
  void tell(PressSink sink) { told_ = std::move(sink); }
  // The focused control, or null.
  const Control* focused() const { return focus_.current(view_); }
  // The view of the last frame.
  const View& view() { return current(); }

 private:
  // The last frame's view, described now if that frame did not; the focus follows it.
  const View& current();

  hw::Engine& engine_;
  View view_;
  bool described_ = true;  // view_ is the last frame's whole view
  Focus focus_;
  PressSink told_;
};

// Presses `control` if it is still offered as it was: false if it is gone or now covered.
bool press(hw::Engine& engine, const Control& control, const PressSink* told = nullptr);

// `name` in the language spoken, each %d or %s in turn replaced by the next of `values`.
std::string fill(std::string_view name, std::initializer_list<std::string_view> values);

}  // namespace game::access
