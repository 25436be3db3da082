#include "platform/sdl/notice.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "game/content/words.h"

namespace hw::sdl {

namespace {

// In canvas units.
constexpr float kFontSize = 24;
constexpr float kWidth = 1160;  // the strip; the text wraps inside its padding
constexpr float kPaddingX = 28, kPaddingY = 14;
constexpr float kTopMargin = 10;
constexpr Color kStrip{0.08f, 0.06f, 0.10f, 0.82f};
constexpr Color kText{1, 1, 1, 1};
// More than could ever show at once.
constexpr size_t kKeptLines = 4;
constexpr const char* kCut = "\xe2\x80\xa6";  // …

// The largest n in [lo, hi] for which fits(n) holds, fits being true up to some n and false
// after; lo - 1 when it holds for none.
template <class F>
size_t largest(size_t lo, size_t hi, F fits) {
  size_t best = lo - 1;
  while (lo <= hi) {
    const size_t mid = lo + (hi - lo) / 2;
    if (fits(mid)) {
      best = mid;
      lo = mid + 1;
    } else {
      if (mid == 0) break;
      hi = mid - 1;
    }
  }
  return best;
}

// `line` cut to fit `maxLines`: after its last word that fits, or inside a word too long for
// the whole strip, never inside a character.
std::string cutToFit(const std::string& line, int maxLines, const LineCount& count) {
  std::vector<size_t> wordEnds;
  for (size_t i = 1; i <= line.size(); ++i)
    if (i == line.size() || (line[i] == ' ' && line[i - 1] != ' ')) wordEnds.push_back(i);
  auto upTo = [&](size_t end) { return line.substr(0, end) + kCut; };
  const size_t words = largest(1, wordEnds.size(),
                               [&](size_t n) { return count(upTo(wordEnds[n - 1])) <= maxLines; });
  if (words >= 1) return upTo(wordEnds[words - 1]);
  std::vector<size_t> charEnds;
  for (size_t i = 1; i <= line.size(); ++i)
    if (i == line.size() || (static_cast<unsigned char>(line[i]) & 0xc0) != 0x80)
      charEnds.push_back(i);
  const size_t chars = largest(1, charEnds.size(),
                               [&](size_t n) { return count(upTo(charEnds[n - 1])) <= maxLines; });
  return chars >= 1 ? upTo(charEnds[chars - 1]) : kCut;
}

}  // namespace

std::string fitNotice(const std::vector<std::string>& lines, int maxLines, const LineCount& count) {
  if (lines.empty()) return {};
  std::string says = lines.back();
  if (count(says) > maxLines) return cutToFit(says, maxLines, count);
  for (size_t i = lines.size() - 1; i-- > 0;) {
    std::string more = lines[i] + '\n' + says;
    if (count(more) > maxLines) break;
    says = std::move(more);
  }
  return says;
}

void NoticeBoard::collect(NoticeQueue* queue) {
  if (!queue || queue->empty()) return;
  for (std::string& line : queue->take()) {
    // Told in English by whoever heard of it; read in the language spoken.
    line = std::string(game::words::tr(line));
    // Said again: it moves to the end, as the newest.
    lines_.erase(std::remove(lines_.begin(), lines_.end(), line), lines_.end());
    lines_.push_back(std::move(line));
  }
  if (lines_.size() > kKeptLines)
    lines_.erase(lines_.begin(),
                 lines_.begin() + static_cast<std::ptrdiff_t>(lines_.size() - kKeptLines));
  left_ = kNoticeSeconds;
}

void NoticeBoard::advance(double seconds) {
  if (!showing()) return;
  left_ -= seconds;
  if (left_ <= 1e-9) dismiss();
}

void NoticeBoard::dismiss() {
  lines_.clear();
  left_ = 0;
  drawn_ = false;
}

std::string NoticeBoard::text() const {
  std::string s;
  for (const std::string& line : lines_) {
    if (!s.empty()) s += '\n';
    s += line;
  }
  return s;
}

void NoticeBoard::draw(Painter& painter, const View& view) {
  drawn_ = false;
  if (!showing()) return;
  const float wrap = kWidth - 2 * kPaddingX;
  if (lines_ != fittedLines_ || view.scale != fittedScale_) {
    // Lines are counted from the drawn height: one line's, then each further line's step.
    const float one = painter.textSize("Hg", kFontSize, wrap, view).y;
    const float step = painter.textSize("Hg\nHg", kFontSize, wrap, view).y - one;
    auto count = [&](const std::string& s) {
      const float h = painter.textSize(s, kFontSize, wrap, view).y;
      return step > 0 ? 1 + static_cast<int>(std::lround((h - one) / step)) : 1;
    };
    fitted_ = fitNotice(lines_, kNoticeLines, count);
    fittedLines_ = lines_;
    fittedScale_ = view.scale;
  }
  const Vec2 textSize = painter.textSize(fitted_, kFontSize, wrap, view);
  size_ = {kWidth, std::ceil(textSize.y) + 2 * kPaddingY};
  centre_ = {kCanvasWidth / 2, kCanvasHeight - kTopMargin - size_.y / 2};
  painter.fill(centre_, size_, kStrip, view);

  DrawItem words;
  words.kind = DrawItem::Kind::Text;
  words.text = fitted_;
  words.position = {centre_.x, centre_.y, 0};
  words.size = {wrap, 0};
  words.fontSize = kFontSize;
  words.color = kText;
  painter.drawOver({words}, view);
  drawn_ = true;
}

bool NoticeBoard::hit(Vec2 p) const {
  return showing() && drawn_ && std::abs(p.x - centre_.x) <= size_.x / 2 &&
         std::abs(p.y - centre_.y) <= size_.y / 2;
}

}  // namespace hw::sdl
