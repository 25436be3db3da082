// The window's fonts: the game's own, and for Chinese, Japanese and Korean a system font that
// has them all (fonts.h), found the first time such a text is set. They answer the engine's
// FontMetrics in screen pixels, so texts are set by the one rule (engine/text_setting.h), and
// draw the lines set, white, for the painter to tint and cache.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <map>
#include <string>

#include "engine/text_setting.h"
#include "platform/sdl/desktop.h"

namespace hw::sdl {

class Lettering {
 public:
  // `warn` hears when no installed font draws Chinese, Japanese and Korean.
  explicit Lettering(Warn warn);
  ~Lettering();
  Lettering(const Lettering&) = delete;
  Lettering& operator=(const Lettering&) = delete;

  // False, with the reason in `error`, if the font cannot be used.
  bool open(const std::string& path, std::string& error);
  // The font for Chinese, Japanese and Korean, named rather than looked for.
  bool openCjk(const std::string& path, int index, std::string& error);
  bool ready() const { return font_ != nullptr; }

  // `text` set at `pixels`, or smaller, in a box `wrap` x `height` pixels (0: no limit).
  SetText set(const std::string& text, int pixels, int wrap, float height);
  // The lines of `set`, centred one under the other in white; with `outline` pixels, the
  // letters' outline alone, as wide as their fill plus twice that. Null when nothing shows.
  // The caller frees it.
  SDL_Surface* draw(const std::string& text, const SetText& set, int outline);
  // The characters of `text` that the font it is drawn in cannot draw, empty when none.
  std::string missingGlyphs(const std::string& text);

 private:
  TTF_Font* fontFor(const std::string& text);
  TTF_Font* sized(TTF_Font* font, int pixels);

  Warn warn_;
  TTF_Font* font_ = nullptr;
  TTF_Font* cjkFont_ = nullptr;
  bool cjkLooked_ = false;
  std::map<TTF_Font*, int> fontPixels_;  // the size each font is set to now
};

}  // namespace hw::sdl
