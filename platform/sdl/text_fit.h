// How a text is set in its box: broken into lines no wider than the box, and made smaller, step
// by step, until the lines also fit its height. Pure arithmetic on a measure it is given, no SDL,
// so the drawing and the tests set every text the same way.
//
// Lines break at the text's own line breaks, at spaces, and between two characters of Chinese or
// Japanese writing (never before a closing mark such as 。 or ！, nor after an opening one such
// as 「), as those languages wrap; Korean breaks at its spaces. A word wider than the box gets
// a line of its own.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace hw::sdl {

// Width of `line` set at `size` (any unit, the same as the box's).
using MeasureFn = std::function<float(std::string_view line, int size)>;

struct SetText {
  std::vector<std::string> lines;
  int size = 0;
  float width = 0;   // of the widest line
  float height = 0;  // lines × the line height at `size`
  bool fits = false;
};

// Lines of `text` at `size` no wider than `width` (0: only the text's own breaks).
std::vector<std::string> wrapLines(std::string_view text, float width, int size,
                                   const MeasureFn& measure);

// Sets `text` starting at `size` and going down by about a tenth a step to `smallest`, until
// it fits `width` × `height` (0: no limit that way). `lineHeight(size)` is the distance from
// one line to the next. At `smallest` it is given as it is, with `fits` false.
SetText fitText(std::string_view text, int size, int smallest, float width, float height,
                const MeasureFn& measure, const std::function<float(int)>& lineHeight);

// The code point at byte `at` of `s` and the length of its UTF-8 form in `length`; a byte that
// does not begin a whole character (a stray continuation byte, a cut-off sequence) counts as
// itself, one byte long.
char32_t decodeUtf8(std::string_view s, size_t at, size_t& length);

// Whether a code point is written in Chinese, Japanese or Korean characters (or their marks).
bool isCjk(char32_t c);
// Whether the text holds any.
bool hasCjk(std::string_view utf8);

}  // namespace hw::sdl
