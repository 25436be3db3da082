// The draw list as the page reads it each frame: numbers it views straight in the module's
// memory, no text to write or parse, every item resolved so that the page only paints it. A
// text comes set in its lines (engine/text_setting.h, measured through the page's canvas), a
// picture with the raster it is drawn from. Names (a picture's sprite, a text's words and its
// lines) go as indices into a table the page keeps; the page asks for the names it lacks
// (DrawWire::namesFrom) only when the table has grown.
//
// numbers() is a head of three, then kFields for each item:
//   count   items that follow
//   names   entries in the table once the page has the new ones
//   table   the table's generation: a new generation starts again from an empty table (the
//           table is started afresh once it holds kMostNames, so a long game's changing
//           words do not pile up)
// and per item
//   0  kind    0 picture, 1 text
//   1  name    index into the table: the sprite, or the text as the game wrote it
//   2  extra   a picture's look (0 normal, 1 pressed, 2 disabled); the size a text is set at
//   3  x y     centre, canvas units, origin bottom-left, y up (places, sizes and colours
//              rounded to fine grids: see draw_wire.cpp)
//   5  w h     a picture's size, canvas units (negative: mirrored); the width and height a
//              text's lines take
//   7  rot     degrees, counter-clockwise
//   8  r g b a colour, 0..1
//   a picture then has
//   12 step    the raster step it is drawn from (engine/text_setting.h), when drawn white
//   13 rw rh   that raster's size in pixels
//   a text
//   12 lines   index into the table: its lines, each ended by LF
//   13 first   where the middle of its first line lies from the text's middle, canvas units
//              down the text (line i at first + i × gap)
//   14 gap     from one line's middle to the next
//   15 outline how far its dark outline reaches past its letters, 0 for none (light words)
//   16 ink     how far its letters and outline may reach past w h (for the places it paints)
//   17 align   0 centred; 1 start, 2 end of the line's side
//   18 fits    1 when it fits the box it was given, 0 when shrinking to half did not do it
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform.h"
#include "engine/text_setting.h"

namespace hw::web {

// What the page's screen is, for the numbers that depend on it.
struct PageScreen {
  float scale = 1;       // CSS pixels a canvas unit (the view's scale)
  float pixelRatio = 1;  // device pixels a CSS pixel
};

class DrawWire {
 public:
  static constexpr size_t kHead = 3;
  static constexpr size_t kFields = 19;
  static constexpr size_t kMostNames = 4096;
  static constexpr size_t kMostSet = 400;  // texts kept set, before they are set afresh
  // The size pictures without a size of their own are taken to be (the canvas's, as the page
  // draws them).
  static constexpr float kUnsizedWidth = 1280, kUnsizedHeight = 720;

  // Packs `items` in place of the last list; its texts are measured by `metrics` in canvas
  // units.
  void pack(const std::vector<DrawItem>& items, FontMetrics& metrics, const PageScreen& screen);
  const std::vector<float>& numbers() const { return numbers_; }
  // The table's entries from index `from` on, each ended by RS (0x1e); "" when it has no more.
  std::string namesFrom(size_t from) const;
  size_t names() const { return names_.size(); }

  // A picture's own size, in pixels, as the page loaded it.
  void pictureSize(std::string_view sprite, float width, float height);

 private:
  float nameIndex(std::string_view name);
  const SetText& set(const DrawItem& d, float size, FontMetrics& metrics);

  std::vector<float> numbers_;
  std::vector<std::string> names_;
  std::map<std::string, uint32_t, std::less<>> index_;
  uint32_t generation_ = 0;
  // The same kind of map as the names' (the module's size counts), to places in vectors.
  std::map<std::string, uint32_t, std::less<>> pictureIndex_;
  std::vector<std::pair<float, float>> pictureSizes_;
  std::map<std::string, uint32_t, std::less<>> setIndex_;  // by size, box and text
  std::vector<SetText> set_;
};

}  // namespace hw::web
