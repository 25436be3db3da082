#include "platform/sdl/notice.h"

#include <cmath>

#include "engine/engine.h"

namespace hw::sdl {

namespace {

// In canvas units.
constexpr float kFontSize = 22;
constexpr float kWidth = 1160;  // the strip; the text wraps inside its padding
constexpr float kPaddingX = 28, kPaddingY = 14;
constexpr float kTopMargin = 10;
constexpr Color kStrip{0.08f, 0.06f, 0.10f, 0.82f};
constexpr Color kText{1, 1, 1, 1};

}  // namespace

void NoticeBoard::collect(NoticeQueue* queue) {
  if (!queue || queue->empty()) return;
  for (std::string& line : queue->take()) lines_.push_back(std::move(line));
  if (lines_.size() > kNoticeLines) {
    const size_t dropped = lines_.size() - kNoticeLines;
    lines_.erase(lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(dropped));
    earlier_ += dropped;
  }
  left_ = kNoticeSeconds;
}

void NoticeBoard::advance(double seconds) {
  if (!showing()) return;
  left_ -= seconds;
  if (left_ <= 1e-9) dismiss();
}

void NoticeBoard::dismiss() {
  lines_.clear();
  earlier_ = 0;
  left_ = 0;
  drawn_ = false;
}

std::string NoticeBoard::text() const {
  std::string s;
  for (const std::string& line : lines_) {
    if (!s.empty()) s += '\n';
    s += line;
  }
  if (earlier_ > 0)
    s += "\n(and " + std::to_string(earlier_) +
         (earlier_ == 1 ? " earlier warning)" : " earlier warnings)");
  return s;
}

void NoticeBoard::draw(Painter& painter, const Letterbox& box) {
  drawn_ = false;
  if (!showing()) return;
  const std::string says = text();
  const float wrap = kWidth - 2 * kPaddingX;
  const Vec2 textSize = painter.textSize(says, kFontSize, wrap, box);
  size_ = {kWidth, std::ceil(textSize.y) + 2 * kPaddingY};
  centre_ = {kCanvasWidth / 2, kCanvasHeight - kTopMargin - size_.y / 2};
  painter.fill(centre_, size_, kStrip, box);

  DrawItem words;
  words.kind = DrawItem::Kind::Text;
  words.text = says;
  words.position = {centre_.x, centre_.y, 0};
  words.size = {wrap, 0};
  words.fontSize = kFontSize;
  words.color = kText;
  painter.drawOver({words}, box);
  drawn_ = true;
}

bool NoticeBoard::hit(Vec2 p) const {
  return showing() && drawn_ && std::abs(p.x - centre_.x) <= size_.x / 2 &&
         std::abs(p.y - centre_.y) <= size_.y / 2;
}

}  // namespace hw::sdl
