// The notice over the game: what the player must be told (a save that will not be kept, say),
// in a dark strip across the top of the canvas, for a while or until it is tapped. It is a
// line or two, never a wall of text: the details go to stderr.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/math.h"
#include "platform/sdl/desktop.h"
#include "platform/sdl/painter.h"

namespace hw::sdl {

// At most this many lines of text show at once, as wrapped to the strip.
inline constexpr int kNoticeLines = 2;

// How many lines a text takes as drawn.
using LineCount = std::function<int(const std::string&)>;

// What the notice says of `lines` (oldest first) in at most `maxLines` lines, each line in a
// paragraph of its own: the newest whole when it fits, else cut after the last word that fits,
// with "…"; before it, as many of the lines before it as still fit whole. Pure: `count` measures.
std::string fitNotice(const std::vector<std::string>& lines, int maxLines, const LineCount& count);

class NoticeBoard {
 public:
  // Takes what waits in `queue` (null: nothing). Anything new shows the notice again, for
  // kNoticeSeconds from now, with the new lines after those still shown; a line said again
  // while it shows is not shown twice.
  void collect(NoticeQueue* queue);
  // Time passes for the notice; once its time is up it goes.
  void advance(double seconds);
  void dismiss();

  bool showing() const { return !lines_.empty(); }
  // Every line it holds, each in a paragraph of its own; it shows what of them fits.
  std::string text() const;

  // Draws it, if it is showing, over what `painter` has drawn, and remembers where for hit().
  void draw(Painter& painter, const View& view);
  // Whether a canvas point is on the notice as it was last drawn.
  bool hit(Vec2 canvas) const;

 private:
  std::vector<std::string> lines_;  // the newest few, oldest first
  double left_ = 0;                 // seconds
  bool drawn_ = false;
  Vec2 centre_, size_;  // where it was drawn, in canvas units
  // What was fitted for the lines and scale last drawn.
  std::string fitted_;
  std::vector<std::string> fittedLines_;
  float fittedScale_ = 0;
};

}  // namespace hw::sdl
