#include "platform/web/draw_wire.h"

#include <cmath>

namespace hw::web {

namespace {

float lookCode(DrawItem::Look look) {
  switch (look) {
    case DrawItem::Look::Pressed:
      return 1;
    case DrawItem::Look::Disabled:
      return 2;
    case DrawItem::Look::Normal:
      break;
  }
  return 0;
}

// Places and sizes go on a grid of 1/1024 canvas unit (a few thousandths of a screen pixel),
// colours on one of 2^-20: numbers that close come out the same, so a drift no screen could
// show mostly asks the page for no repaint.
float onGrid(float v) {
  return std::nearbyint(v * 1024.f) / 1024.f;
}
float colour(float v) {
  return std::nearbyint(v * 1048576.f) / 1048576.f;
}

}  // namespace

float DrawWire::nameIndex(std::string_view name) {
  if (auto it = index_.find(name); it != index_.end()) return static_cast<float>(it->second);
  const auto at = static_cast<uint32_t>(names_.size());
  names_.emplace_back(name);
  index_.emplace(names_.back(), at);
  return static_cast<float>(at);
}

void DrawWire::pack(const std::vector<DrawItem>& items) {
  if (names_.size() >= kMostNames) {
    names_.clear();
    index_.clear();
    ++generation_;
  }
  numbers_.resize(kHead + items.size() * kFields);
  float* out = numbers_.data() + kHead;
  for (const DrawItem& d : items) {
    const bool image = d.kind == DrawItem::Kind::Image;
    *out++ = image ? 0.f : 1.f;
    *out++ = nameIndex(image ? d.sprite : d.text);
    *out++ = image ? lookCode(d.look) : onGrid(d.fontSize);
    *out++ = onGrid(d.position.x);
    *out++ = onGrid(d.position.y);
    *out++ = onGrid(d.size.x);
    *out++ = onGrid(d.size.y);
    *out++ = onGrid(d.rotationDegrees);
    *out++ = colour(d.color.r);
    *out++ = colour(d.color.g);
    *out++ = colour(d.color.b);
    *out++ = colour(d.color.a);
  }
  numbers_[0] = static_cast<float>(items.size());
  numbers_[1] = static_cast<float>(names_.size());
  numbers_[2] = static_cast<float>(generation_);
}

std::string DrawWire::namesFrom(size_t from) const {
  std::string out;
  for (size_t i = from; i < names_.size(); ++i) {
    out += names_[i];
    out += '\x1e';
  }
  return out;
}

}  // namespace hw::web
