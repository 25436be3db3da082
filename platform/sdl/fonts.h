// Finding a system font for the writing the game's own font lacks: Chinese, Japanese and
// Korean. Asked of fontconfig, which knows every font installed; a font counts only if it draws
// every character the given texts need.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace hw::sdl {

struct FontFile {
  std::string path;  // empty when none was found
  int index = 0;     // the face within a collection (.ttc)
};

// The Debian packages that bring such a font, the first the one to name.
inline constexpr std::string_view kCjkFontPackages =
    "fonts-noto-cjk (or the smaller fonts-wqy-microhei)";

// A font that draws every character of `texts`; none when no installed font does.
FontFile findCoveringFont(const std::vector<std::string_view>& texts);

}  // namespace hw::sdl
