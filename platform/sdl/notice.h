// The notice over the game: what the player must be told (a save that will not be kept, say),
// in a dark strip across the top of the canvas, for a while or until it is tapped.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/math.h"
#include "platform/sdl/desktop.h"
#include "platform/sdl/letterbox.h"
#include "platform/sdl/painter.h"

namespace hw::sdl {

// At most this many lines are shown at once, the newest; the notice says how many more
// there were.
inline constexpr size_t kNoticeLines = 3;

class NoticeBoard {
 public:
  // Takes what waits in `queue` (null: nothing). Anything new shows the notice again, for
  // kNoticeSeconds from now, with the new lines after those still shown.
  void collect(NoticeQueue* queue);
  // Time passes for the notice; once its time is up it goes.
  void advance(double seconds);
  void dismiss();

  bool showing() const { return !lines_.empty(); }
  // What it says: each line in a paragraph of its own.
  std::string text() const;

  // Draws it, if it is showing, over what `painter` has drawn, and remembers where for hit().
  void draw(Painter& painter, const Letterbox& box);
  // Whether a canvas point is on the notice as it was last drawn.
  bool hit(Vec2 canvas) const;

 private:
  std::vector<std::string> lines_;  // the newest kNoticeLines
  size_t earlier_ = 0;              // lines that came before them
  double left_ = 0;                 // seconds
  bool drawn_ = false;
  Vec2 centre_, size_;  // where it was drawn, in canvas units
};

}  // namespace hw::sdl
