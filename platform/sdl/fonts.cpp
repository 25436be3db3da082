#include "platform/sdl/fonts.h"

#include <fontconfig/fontconfig.h>

namespace hw::sdl {

namespace {

// The code points of UTF-8 text, a broken byte skipped.
void addCharacters(FcCharSet* set, std::string_view s) {
  for (size_t at = 0; at < s.size();) {
    FcChar32 c = 0;
    const int length = FcUtf8ToUcs4(reinterpret_cast<const FcChar8*>(s.data() + at), &c,
                                    static_cast<int>(s.size() - at));
    if (length <= 0) {
      ++at;
      continue;
    }
    if (c > 0x20) FcCharSetAddChar(set, c);
    at += static_cast<size_t>(length);
  }
}

}  // namespace

FontFile findCoveringFont(const std::vector<std::string_view>& texts) {
  FontFile found;
  if (!FcInit()) return found;
  FcCharSet* need = FcCharSetCreate();
  for (std::string_view t : texts) addCharacters(need, t);

  // Asked for sans-serif in the way fontconfig ranks fonts, so the system's own choice comes
  // first; the first that covers every character wins.
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
  FcPatternAddCharSet(pattern, FC_CHARSET, need);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcFontSet* fonts = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
  for (int i = 0; fonts && i < fonts->nfont && found.path.empty(); ++i) {
    FcCharSet* has = nullptr;
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &has) != FcResultMatch ||
        FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) != FcResultMatch)
      continue;
    if (!FcCharSetIsSubset(need, has)) continue;
    FcPatternGetInteger(fonts->fonts[i], FC_INDEX, 0, &index);
    found = {reinterpret_cast<const char*>(file), index};
  }
  if (fonts) FcFontSetDestroy(fonts);
  FcPatternDestroy(pattern);
  FcCharSetDestroy(need);
  return found;
}

}  // namespace hw::sdl
