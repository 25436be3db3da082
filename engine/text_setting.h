// How every front end sets a text in its box, and the other rules of drawing a draw item that
// must come out the same everywhere: the outline round light words, the raster step a picture
// is drawn from. Written once, here, and used by the window (platform/sdl/painter.cpp) and by
// the web module (platform/web/draw_wire.cpp), which hands the page lines it only paints.
//
// It lives in the engine because it is pure arithmetic on measures a front end gives it: no
// font, no renderer, no game. A front end answers FontMetrics with its own fonts (SDL_ttf in
// the window, the canvas' measureText in the page) in whatever unit it sets in (the window in
// screen pixels, the page in canvas units); the setter never asks which.
//
// Setting a text:
//   1. The text breaks into lines at its own line breaks, then wherever a line would grow wider
//      than the box: at spaces (dropped), and between two characters of Chinese or Japanese
//      writing, as those languages wrap (never before a closing mark such as 。 or ！, nor after
//      an opening one such as 「). Korean breaks at its spaces. A word wider than the box gets a
//      line of its own. A width of 0 keeps the text's own lines.
//   2. The lines are centred one under the other, FontMetrics::lineHeight apart.
//   3. When they are wider or higher than the box, the size goes down by about a tenth a step
//      and 1 again, to half the size asked at most; there the text is given as it is, with
//      `fits` false.
// Each measure is asked with the text's language, script and direction, so a front end can
// choose the font that draws it and, later, shape it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hw {

// The writing a text is in, as far as choosing its font and its breaks goes.
enum class Script : uint8_t {
  Latin,  // and every script of letters apart (Cyrillic, Greek...): the game's own font
  Cjk,    // Chinese, Japanese or Korean characters anywhere in it: a font that has them all
};
enum class Direction : uint8_t { LeftToRight, RightToLeft };
// How a text's lines sit across its box.
enum class Align : uint8_t { Centre, Start, End };

struct TextStyle {
  std::string_view language;  // the language spoken ("en", "ja", "pt_BR"), "" when unknown
  Script script = Script::Latin;
  Direction direction = Direction::LeftToRight;
};

// A front end's fonts, as the setter needs them.
class FontMetrics {
 public:
  virtual ~FontMetrics() = default;
  // How far `run` (one line, no breaks) advances set at `size`.
  virtual double width(std::string_view run, const TextStyle& style, double size) = 0;
  // From one line to the next at `size`.
  virtual double lineHeight(const TextStyle& style, double size) = 0;
};

struct SetText {
  std::vector<std::string> lines;
  double size = 0;      // what it was set at
  double width = 0;     // of the widest line
  double lineStep = 0;  // from one line to the next
  double height = 0;    // lines × lineStep
  bool fits = false;    // within the box asked for
  Align align = Align::Centre;
  // How far the middle of line `i` lies below the middle of the text.
  double lineOffset(size_t i) const;
};

// The style a text is measured in: its script read from its characters.
TextStyle styleOf(std::string_view text, std::string_view language = {});

// Lines of `text` at `size` no wider than `width` (0: only the text's own breaks).
std::vector<std::string> wrapLines(std::string_view text, double width, double size,
                                   FontMetrics& metrics, const TextStyle& style);

// Sets `text` at `size`, or smaller, in a box `width` × `height` (0: no limit that way).
SetText setText(std::string_view text, double size, double width, double height,
                FontMetrics& metrics, const TextStyle& style);
// The smallest size setText goes down to from `size`.
double smallestSize(double size);

// The code point at byte `at` of `s` and the length of its UTF-8 form in `length`; a byte that
// does not begin a whole character (a stray continuation byte, a cut-off sequence) counts as
// itself, one byte long.
char32_t decodeUtf8(std::string_view s, size_t at, size_t& length);

// Whether a code point is written in Chinese, Japanese or Korean characters (or their marks).
bool isCjk(char32_t c);
// Whether the text holds any.
bool hasCjk(std::string_view utf8);

// ---------------------------------------------------------------- light words' outline
// Light words (isOutlined in engine/platform.h) are drawn over a dark outline reaching this far
// past each letter: kOutlineShare of the letters' size, and at least `pixel` (one screen pixel
// in the unit `letterSize` is in).
double outlineReach(double letterSize, double pixel);

// ---------------------------------------------------------------- raster steps
// A picture is rasterised at scales a quarter octave apart, so one that grows or shrinks
// smoothly is rasterised again now and then rather than every frame, and is never shown more
// than about 19% larger than rasterised. `rasterStep` is the step at or just above `scale`
// (times the picture's own size), `stepScale` the scale of a step.
int rasterStep(float scale);
float stepScale(int step);
// The step a picture `naturalWidth` × `naturalHeight` is rasterised at to be shown `width` ×
// `height` pixels: the next step above, or smaller while its longer side would pass
// `largestSide` pixels.
int rasterStepFor(float naturalWidth, float naturalHeight, float width, float height,
                  int largestSide);
// Its raster's size in pixels on one side, at least 1.
int rasterSide(float natural, int step);

}  // namespace hw
