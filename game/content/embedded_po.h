// The catalogues the build carries (cmake/embed_catalogues.cmake): each PO file of po/ by its
// language code, and the English template under the empty code.
#pragma once

#include <cstddef>
#include <string_view>

namespace game::words {

struct EmbeddedPo {
  std::string_view code;
  std::string_view text;
};
extern const EmbeddedPo kEmbeddedPo[];
extern const size_t kEmbeddedPoCount;

}  // namespace game::words
