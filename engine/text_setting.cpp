/*
 * Wraps text to a box, shrinking it when needed, and picks the scales pictures are rasterised at.
 * setText calls wrapLines afresh for each size it tries; wrapLines takes one paragraph at a time,
 * has pieces cut it where a break is allowed, and joins those cuts greedily while the measured
 * line still fits. The cutting reads code points through decodeUtf8, and widths come from the
 * caller's FontMetrics. The raster functions stand apart: rasterStepFor and rasterSide build on
 * rasterStep and stepScale. No state is kept between calls.
 */
#include "engine/text_setting.h"

#include <algorithm>
#include <cmath>

#include "engine/platform.h"

namespace hw {

// `at` must be below s.size(). `length` comes back as at least 1 on every path, so loops that
// advance by it get past malformed bytes.
char32_t decodeUtf8(std::string_view s, size_t at, size_t& length) {
  const auto b = static_cast<unsigned char>(s[at]);
  int more = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
  if (more < 0 || at + static_cast<size_t>(more) >= s.size()) {
    length = 1;
    return b;
  }
  // The mask keeps the lead byte's payload: 0xE3, with two bytes to follow, gives 3, and the
  // continuation bytes 0x81 and 0x82 then shift in to make 0x3042.
  char32_t c = more == 0 ? b : b & (0x3f >> more);
  for (int i = 1; i <= more; ++i) {
    const auto next = static_cast<unsigned char>(s[at + i]);
    if ((next & 0xc0) != 0x80) {
      length = 1;
      return b;
    }
    c = (c << 6) | (next & 0x3f);
  }
  length = static_cast<size_t>(more) + 1;
  return c;
}

bool isCjk(char32_t c) {
  return (c >= 0x1100 && c <= 0x11ff) ||  // Hangul jamo
         (c >= 0x2e80 && c <= 0x9fff) ||  // radicals, CJK marks, kana, ideographs
         (c >= 0xa960 && c <= 0xa97f) ||  // Hangul jamo extended
         (c >= 0xac00 && c <= 0xd7ff) ||  // Hangul syllables
         (c >= 0xf900 && c <= 0xfaff) ||  // compatibility ideographs
         (c >= 0xfe30 && c <= 0xfe4f) ||  // compatibility forms
         (c >= 0xff00 && c <= 0xffef) ||  // full-width forms
         (c >= 0x20000 && c <= 0x3ffff);  // the supplementary ideographs
}

bool hasCjk(std::string_view s) {
  for (size_t at = 0; at < s.size();) {
    size_t length = 0;
    if (isCjk(decodeUtf8(s, at, length))) return true;
    at += length;
  }
  return false;
}

// One CJK character makes the whole text Cjk. The style only views `language`, so the caller's
// string must outlive it.
TextStyle styleOf(std::string_view text, std::string_view language) {
  return {language, hasCjk(text) ? Script::Cjk : Script::Latin, Direction::LeftToRight};
}

namespace {

bool closing(char32_t c) {
  static constexpr std::u32string_view kClosing =
      U"、。，．・：；？！）」』】〉》〕ー…々ぁぃぅぇぉっゃゅょァィゥェォッャュョ,.!?:;)";
  return kClosing.find(c) != std::u32string_view::npos;
}

bool opening(char32_t c) {
  static constexpr std::u32string_view kOpening = U"「『（【〈《〔(\"";
  return kOpening.find(c) != std::u32string_view::npos;
}

// Chinese and Japanese break between any two characters; Korean, which puts spaces between
// its words, breaks at the spaces as the Latin languages do.
bool breaksAnywhere(char32_t c) {
  // isCjk's wide range from 0x2e80 takes in 0x3130 to 0x318f, so that block has to be excluded
  // here as well.
  const bool hangul = (c >= 0x1100 && c <= 0x11ff) || (c >= 0xa960 && c <= 0xa97f) ||
                      (c >= 0xac00 && c <= 0xd7ff) || (c >= 0x3130 && c <= 0x318f);
  return isCjk(c) && !hangul;
}

// Where a line may end within one paragraph: after a space (the space is dropped), or between
// two characters where at least one breaks anywhere.
struct Piece {
  std::string_view text;  // without the space that follows it
  bool spaceAfter;
};

std::vector<Piece> pieces(std::string_view para) {
  std::vector<Piece> out;
  size_t start = 0, at = 0;
  char32_t before = 0;
  while (at < para.size()) {
    size_t length = 0;
    const char32_t c = decodeUtf8(para, at, length);
    if (c == ' ') {
      // A run of spaces adds no empty pieces and leading spaces vanish, so wrapped text shows
      // single spaces between words.
      if (at > start)
        out.push_back({para.substr(start, at - start), true});
      else if (!out.empty())
        out.back().spaceAfter = true;
      at += length;
      start = at;
      before = 0;
      continue;
    }
    // The mark tests keep punctuation with its neighbour: "日本。" is cut into "日" and "本。", never
    // leaving the mark to start a line.
    if (at > start && before && (breaksAnywhere(c) || breaksAnywhere(before)) && !closing(c) &&
        !opening(before)) {
      out.push_back({para.substr(start, at - start), false});
      start = at;
    }
    before = c;
    at += length;
  }
  if (at > start) out.push_back({para.substr(start, at - start), false});
  return out;
}

}  // namespace

std::vector<std::string> wrapLines(std::string_view text, double width, double size,
                                   FontMetrics& metrics, const TextStyle& style) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (true) {
    const size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view para = text.substr(at, end - at);
    if (!(width > 0)) {
      lines.emplace_back(para);
    } else {
      std::string line;
      bool space = false;  // a space is owed before the next piece on this line
      for (const Piece& p : pieces(para)) {
        std::string candidate = line;
        if (!line.empty() && space) candidate += ' ';
        candidate += p.text;
        // The joined line is measured as a whole, space included. The test for an empty line lets
        // a piece wider than the box stand alone instead of pushing an empty line before it.
        if (!line.empty() && metrics.width(candidate, style, size) > width) {
          lines.push_back(std::move(line));
          line = std::string(p.text);
        } else {
          line = std::move(candidate);
        }
        space = p.spaceAfter;
      }
      // A paragraph without pieces still adds its empty line here, so "a\n" gives two lines and an
      // empty text gives one.
      lines.push_back(std::move(line));
    }
    if (end >= text.size()) break;
    at = end + 1;
  }
  return lines;
}

double smallestSize(double size) {
  return std::max(1.0, std::floor(size / 2));
}

SetText setText(std::string_view text, double size, double width, double height,
                FontMetrics& metrics, const TextStyle& style) {
  const double smallest = smallestSize(size);
  SetText set;
  // From 32 the sizes tried are 28, 25, 22, 19, 17 and 16. The s - 1 bound keeps fractional sizes
  // dropping by at least 1, and the clamp makes the last try land exactly on `smallest`, which
  // ends the loop.
  for (double s = size;; s = std::max(smallest, std::min(s - 1, std::floor(s * 9 / 10)))) {
    set.lines = wrapLines(text, width, s, metrics, style);
    set.size = s;
    set.width = 0;
    for (const std::string& l : set.lines)
      set.width = std::max(set.width, metrics.width(l, style, s));
    set.lineStep = metrics.lineHeight(style, s);
    set.height = static_cast<double>(set.lines.size()) * set.lineStep;
    set.fits = (!(width > 0) || set.width <= width) && (!(height > 0) || set.height <= height);
    if (set.fits || s <= smallest) return set;
  }
}

double SetText::lineOffset(size_t i) const {
  return (static_cast<double>(i) - static_cast<double>(lines.size() - 1) / 2) * lineStep;
}

double outlineReach(double letterSize, double pixel) {
  return std::max(pixel, letterSize * kOutlineShare);
}

int rasterStep(float scale) {
  constexpr float kStepsPerOctave = 4;
  // The floor keeps log2 away from zero. Subtracting 1e-4 absorbs rounding, so a scale made by
  // stepScale returns to its own step; 1.5 gives 3, a scale of about 1.68.
  return static_cast<int>(std::ceil(std::log2(std::max(scale, 1e-3f)) * kStepsPerOctave - 1e-4f));
}

float stepScale(int step) {
  // The 4 must match kStepsPerOctave in rasterStep, or steps and scales no longer convert back.
  return std::exp2(static_cast<float>(step) / 4);
}

int rasterStepFor(float naturalWidth, float naturalHeight, float width, float height,
                  int largestSide) {
  // Natural sizes must be above zero. The larger ratio wins so neither side is under-sampled: 100
  // x 50 shown at 150 x 60 gives step 3, and a limit of 128 lowers it to 1, about 119 pixels.
  // Stopping at -40 ends the loop even for a limit of zero.
  int step = rasterStep(std::max(width / naturalWidth, height / naturalHeight));
  const float largest = std::max(naturalWidth, naturalHeight);
  while (step > -40 && largest * stepScale(step) > static_cast<float>(largestSide)) --step;
  return step;
}

int rasterSide(float natural, int step) {
  return std::max(1, static_cast<int>(std::ceil(natural * stepScale(step))));
}

}  // namespace hw
