/*
 * Keeps two fonts and picks one from the text alone, so measuring, drawing and the glyph check
 * agree. A text goes through set first, which breaks it into lines and settles a size; draw then
 * renders that result and needs the same text to find the same font. Size and outline are state on
 * the shared font objects, so the size is set just before use and the outline is put back after
 * drawing.
 */
#include "platform/sdl/lettering.h"

#include <string_view>
#include <utility>
#include <vector>

#include "game/content/words.h"
#include "platform/sdl/fonts.h"

namespace hw::sdl {

Lettering::Lettering(Warn warn) : warn_(std::move(warn)) {
  if (TTF_Init() != 0) warn_(std::string("cannot start the text renderer: ") + TTF_GetError());
}

Lettering::~Lettering() {
  if (font_) TTF_CloseFont(font_);
  if (cjkFont_) TTF_CloseFont(cjkFont_);
  TTF_Quit();
}

bool Lettering::open(const std::string& path, std::string& error) {
  TTF_Font* font = TTF_OpenFont(path.c_str(), 32);
  if (!font) {
    error = "cannot open the font " + path + ": " + TTF_GetError();
    return false;
  }
  if (font_) TTF_CloseFont(font_);
  // A later font could be given the freed address, and a stale size here would make sized skip
  // setting it.
  fontPixels_.erase(font_);
  font_ = font;
  fontPixels_[font_] = 32;
  TTF_SetFontWrappedAlign(font_, TTF_WRAPPED_ALIGN_CENTER);
  return true;
}

bool Lettering::openCjk(const std::string& path, int index, std::string& error) {
  TTF_Font* font = TTF_OpenFontIndex(path.c_str(), 32, index);
  if (!font) {
    error = "cannot open the font " + path + ": " + TTF_GetError();
    return false;
  }
  if (cjkFont_) TTF_CloseFont(cjkFont_);
  fontPixels_.erase(cjkFont_);
  cjkFont_ = font;
  // A font named here stops fontFor from searching for another; on the failure above, the earlier
  // font and this flag stay as they were.
  cjkLooked_ = true;
  fontPixels_[cjkFont_] = 32;
  TTF_SetFontWrappedAlign(cjkFont_, TTF_WRAPPED_ALIGN_CENTER);
  return true;
}

TTF_Font* Lettering::fontFor(const std::string& text) {
  if (!hasCjk(text)) return font_;
  if (!cjkLooked_) {
    // Set before the search, so a failed one is neither repeated nor warned of again; such text
    // then falls back to font_.
    cjkLooked_ = true;
    // One font for every language written so, and for the chooser's names of them.
    std::vector<std::string_view> texts;
    for (const game::words::Language& l : game::words::languages()) {
      texts.push_back(l.name);
      if (l.cjk) texts.push_back(game::words::poText(l.code));
    }
    const FontFile file = findCoveringFont(texts);
    std::string error;
    if (file.path.empty())
      warn_("no installed font draws Chinese, Japanese and Korean; install " +
            std::string(kCjkFontPackages));
    else if (!openCjk(file.path, file.index, error))
      warn_(error);
  }
  return cjkFont_ ? cjkFont_ : font_;
}

TTF_Font* Lettering::sized(TTF_Font* font, int pixels) {
  // A font with no entry reads as 0, so its first positive size is set; an unchanged size is
  // skipped, sparing SDL_ttf's cached glyphs.
  int& now = fontPixels_[font];
  if (now != pixels) {
    TTF_SetFontSize(font, pixels);
    now = pixels;
  }
  return font;
}

SetText Lettering::set(const std::string& s, int pixels, int wrap, float height) {
  TTF_Font* font = fontFor(s);
  if (!font) return {};
  // The window's font for this text, measured in pixels.
  struct Measure final : FontMetrics {
    Lettering& lettering;
    TTF_Font* font;
    Measure(Lettering& l, TTF_Font* f) : lettering(l), font(f) {}
    double width(std::string_view run, const TextStyle&, double size) override {
      int w = 0, h = 0;
      // Fractions are cut as in draw, so a size of 23.7 is both measured and drawn at 23.
      TTF_SizeUTF8(lettering.sized(font, static_cast<int>(size)), std::string(run).c_str(), &w, &h);
      return w;
    }
    double lineHeight(const TextStyle&, double size) override {
      return TTF_FontLineSkip(lettering.sized(font, static_cast<int>(size)));
    }
  } measure(*this, font);
  return setText(s, pixels, wrap, height, measure, styleOf(s));
}

SDL_Surface* Lettering::draw(const std::string& text, const SetText& set, int outline) {
  std::string lines;
  for (const std::string& l : set.lines) lines += (lines.empty() ? "" : "\n") + l;
  TTF_Font* font = sized(fontFor(text), static_cast<int>(set.size));
  if (lines.empty() || !font) return nullptr;
  TTF_SetFontOutline(font, outline);
  // The wrap length of 0 breaks only at newlines, which keeps the line breaks set chose.
  SDL_Surface* surface =
      TTF_RenderUTF8_Blended_Wrapped(font, lines.c_str(), SDL_Color{255, 255, 255, 255}, 0);
  // Left on, the outline would widen later measurements and drawings made with this font.
  TTF_SetFontOutline(font, 0);
  return surface;
}

std::string Lettering::missingGlyphs(const std::string& s) {
  TTF_Font* font = fontFor(s);
  std::string missing;
  // The step is the length decodeUtf8 reports for each character; with no font, every character
  // above 0x20 counts as missing.
  for (size_t at = 0, length = 1; at < s.size(); at += length) {
    const char32_t c = decodeUtf8(s, at, length);
    if (c > 0x20 && (!font || !TTF_GlyphIsProvided32(font, c))) missing += s.substr(at, length);
  }
  return missing;
}

}  // namespace hw::sdl
