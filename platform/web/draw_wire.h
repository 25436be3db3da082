// The draw list as the page reads it each frame: numbers it views straight in the module's
// memory, no text to write or parse. Names (a picture's sprite, a text's words) go as indices
// into a table the page keeps; the page asks for the names it lacks (DrawWire::namesFrom) only
// when the table has grown.
//
// numbers() is a head of three, then twelve for each item:
//   count   items that follow
//   names   entries in the table once the page has the new ones
//   table   the table's generation: a new generation starts again from an empty table (the
//           table is started afresh once it holds kMostNames, so a long game's changing
//           words do not pile up)
// and per item
//   kind    0 picture, 1 text
//   name    index into the table
//   extra   a picture's look (0 normal, 1 pressed, 2 disabled); a text's font size
//   x y     centre, canvas units, origin bottom-left, y up (places, sizes and colours rounded
//           to fine grids: see draw_wire.cpp)
//   w h     size, canvas units (negative: mirrored); a text wraps at w when w > 0
//   rot     degrees, counter-clockwise
//   r g b a colour, 0..1
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform.h"

namespace hw::web {

class DrawWire {
 public:
  static constexpr size_t kHead = 3;
  static constexpr size_t kFields = 12;
  static constexpr size_t kMostNames = 4096;

  // Packs `items` in place of the last list.
  void pack(const std::vector<DrawItem>& items);
  const std::vector<float>& numbers() const { return numbers_; }
  // The table's entries from index `from` on, each ended by RS (0x1e); "" when it has no more.
  std::string namesFrom(size_t from) const;
  size_t names() const { return names_.size(); }

 private:
  float nameIndex(std::string_view name);

  std::vector<float> numbers_;
  std::vector<std::string> names_;
  std::map<std::string, uint32_t, std::less<>> index_;
  uint32_t generation_ = 0;
};

}  // namespace hw::web
