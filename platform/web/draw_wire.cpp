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

// Glyphs reach past their advance and their line a little: this share of their size.
constexpr double kGlyphReach = 0.3;

// The largest raster the page makes, in pixels on a side.
constexpr int kLargestRaster = 4096;

float alignCode(Align align) {
  switch (align) {
    case Align::Start:
      return 1;
    case Align::End:
      return 2;
    case Align::Centre:
      break;
  }
  return 0;
}

}  // namespace

float DrawWire::nameIndex(std::string_view name) {
  if (auto it = index_.find(name); it != index_.end()) return static_cast<float>(it->second);
  const auto at = static_cast<uint32_t>(names_.size());
  names_.emplace_back(name);
  index_.emplace(names_.back(), at);
  return static_cast<float>(at);
}

void DrawWire::pictureSize(std::string_view sprite, float width, float height) {
  if (!(width > 0) || !(height > 0)) return;
  auto [it, added] =
      pictureIndex_.emplace(std::string(sprite), static_cast<uint32_t>(pictureSizes_.size()));
  if (added)
    pictureSizes_.emplace_back(width, height);
  else
    pictureSizes_[it->second] = {width, height};
}

const SetText& DrawWire::set(const DrawItem& d, float size, FontMetrics& metrics) {
  // Set in the numbers the page was given before: its box on the grid.
  const float width = std::abs(onGrid(d.size.x)), height = std::abs(onGrid(d.size.y));
  const float box[] = {size, width, height};
  std::string key(reinterpret_cast<const char*>(box), sizeof box);
  key += d.text;
  if (auto it = setIndex_.find(key); it != setIndex_.end()) return set_[it->second];
  if (set_.size() >= kMostSet) {
    set_.clear();
    setIndex_.clear();
  }
  setIndex_.emplace(std::move(key), static_cast<uint32_t>(set_.size()));
  set_.push_back(setText(d.text, size, width, height, metrics, styleOf(d.text)));
  return set_.back();
}

void DrawWire::pack(const std::vector<DrawItem>& items, FontMetrics& metrics,
                    const PageScreen& screen) {
  if (names_.size() >= kMostNames) {
    names_.clear();
    index_.clear();
    ++generation_;
  }
  // One CSS pixel, in canvas units.
  const double pixel = screen.scale > 0 ? 1.0 / screen.scale : 1.0;
  numbers_.assign(kHead + items.size() * kFields, 0.f);
  float* f = numbers_.data() + kHead;
  for (const DrawItem& d : items) {
    const bool image = d.kind == DrawItem::Kind::Image;
    const float size = onGrid(d.fontSize);
    f[0] = image ? 0.f : 1.f;
    f[1] = nameIndex(image ? d.sprite : d.text);
    f[2] = image ? lookCode(d.look) : size;
    f[3] = onGrid(d.position.x);
    f[4] = onGrid(d.position.y);
    f[5] = onGrid(d.size.x);
    f[6] = onGrid(d.size.y);
    f[7] = onGrid(d.rotationDegrees);
    f[8] = colour(d.color.r);
    f[9] = colour(d.color.g);
    f[10] = colour(d.color.b);
    f[11] = colour(d.color.a);
    if (image) {
      // The page draws a look's own picture where the art has one (painter.js).
      auto it = pictureIndex_.end();
      if (d.look != DrawItem::Look::Normal)
        it = pictureIndex_.find(d.sprite +
                                (d.look == DrawItem::Look::Pressed ? "_pressed" : "_disabled"));
      if (it == pictureIndex_.end()) it = pictureIndex_.find(d.sprite);
      const bool sized = it != pictureIndex_.end();
      const float w = sized ? pictureSizes_[it->second].first : kUnsizedWidth;
      const float h = sized ? pictureSizes_[it->second].second : kUnsizedHeight;
      const float pixels = screen.scale * screen.pixelRatio;
      const int step =
          rasterStepFor(w, h, std::abs(f[5]) * pixels, std::abs(f[6]) * pixels, kLargestRaster);
      f[12] = static_cast<float>(step);
      f[13] = static_cast<float>(rasterSide(w, step));
      f[14] = static_cast<float>(rasterSide(h, step));
    } else if (d.text.empty() || !(size > 0)) {
      f[5] = f[6] = 0;  // nothing to draw
    } else {
      const SetText& s = set(d, size, metrics);
      std::string lines;
      for (const std::string& l : s.lines) (lines += l) += '\n';
      f[2] = static_cast<float>(s.size);
      f[5] = static_cast<float>(s.width);
      f[6] = static_cast<float>(s.height);
      f[12] = nameIndex(lines);
      f[13] = static_cast<float>(s.lineOffset(0));
      f[14] = static_cast<float>(s.lineStep);
      f[15] = outlined(d.color) ? static_cast<float>(outlineReach(s.size, pixel)) : 0.f;
      f[16] = static_cast<float>(s.size * (kGlyphReach + kOutlineShare) + pixel);
      f[17] = alignCode(s.align);
      f[18] = s.fits ? 1.f : 0.f;
    }
    f += kFields;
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
