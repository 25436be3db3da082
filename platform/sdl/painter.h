// Draws the engine's draw list with an SDL renderer: SVG pictures rasterised at the size they
// are shown (svg_source.h reads them), and texts as the window's fonts set and draw them
// (lettering.h). Both are cached as textures.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform.h"
#include "engine/text_setting.h"
#include "engine/view.h"
#include "platform/common/damage.h"
#include "platform/sdl/desktop.h"
#include "platform/sdl/lettering.h"
#include "platform/sdl/raster_batch.h"

namespace hw::sdl {

// Draw items the front end makes itself (its own controls, a message): a picture and words,
// placed by their centre in canvas units. Words wrap at `wrapWidth` (0: no wrapping).
DrawItem picture(std::string sprite, Vec2 centre, Vec2 size, Color color = {},
                 float rotationDegrees = 0);
DrawItem words(std::string text, Vec2 centre, float fontSize, float wrapWidth = 0,
               Color color = {});

// What `renderer` has drawn so far, as RGBA32 pixels; the caller frees it. Null if it cannot be
// read.
SDL_Surface* readPixels(SDL_Renderer* renderer);

class Painter {
 public:
  // `assetsDir` holds the pictures as <sprite>.svg. `warn` hears of each missing picture once.
  // `renderer` may be null until setRenderer: pictures can be read and rasterised before there
  // is a renderer to draw them with.
  Painter(SDL_Renderer* renderer, std::string assetsDir, Warn warn);
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  // False, with the reason in `error`, if the font cannot be used.
  bool openFont(const std::string& path, std::string& error);
  // Text with Chinese, Japanese or Korean characters is drawn in a system font that has them
  // all (fonts.h), found the first time such a text is drawn; `path` names one instead.
  bool openCjkFont(const std::string& path, int index, std::string& error);

  // Clears the render target to black and draws `items` in order.
  void draw(const std::vector<DrawItem>& items, const View& view);
  // Draws `items` over what the target already shows, past the canvas to the window's edges.
  void drawOver(const std::vector<DrawItem>& items, const View& view);
  // Draws the items of [first, last) that can reach `clip` (pixels), clipped to it and to the
  // target, over what the target already shows.
  void drawIn(const DrawItem* first, const DrawItem* last, const View& view, const PixelRect& clip);
  // Where `item` can touch pixels as it is drawn: its picture's box, or its text's as wrapped.
  PixelRect itemBox(const DrawItem& item, const View& view);
  // Once there is a renderer: while pictures are still being rasterised (preload), their
  // textures are made now, empty, so that the first frame only fills them in.
  void setRenderer(SDL_Renderer* renderer);
  // Whether pictures are still being rasterised on other threads.
  bool rasterising() const;
  // Starts rasterising, on threads of their own, every picture of `items` at the size `box`
  // shows it, and returns at once: a window starts on what its first frame will show while it
  // makes its renderer. What is drawn first takes them when they are done.
  void preload(const std::vector<DrawItem>& items, const View& view);
  // Rasterises, side by side, every picture of `items` not yet rasterised at the size shown,
  // so the first frame (or the first after a resize) does not wait for them one by one.
  void prepare(const std::vector<DrawItem>& items, const View& view);
  // The end of a frame drawn piece by piece: textures long unused may go.
  void endFrame();
  // Blends `color` over a rectangle of the canvas, given by its centre and size in canvas units.
  // `onCanvas`: clipped to the canvas (a notice); else it may reach the window's edges (the focus
  // ring round a control held there).
  void fill(Vec2 centre, Vec2 size, Color color, const View& view, bool onCanvas = true);
  // The size in canvas units of a text item as it is drawn: its text at `fontSize`, wrapped to
  // `wrapWidth` (0 for no wrapping). Zero when it draws nothing.
  Vec2 textSize(const std::string& text, float fontSize, float wrapWidth, const View& view);

  // How a text item is set in its box (`box` its size in canvas units, a zero height no limit)
  // at the view's scale: as drawing sets it, in pixels. Texts shrink to fit, to half
  // their size at most.
  SetText setInBox(const std::string& text, float fontSize, Vec2 size, const View& view);
  // The characters of `text` that the font it is drawn in cannot draw, empty when none.
  std::string missingGlyphs(const std::string& text);

  // After the renderer lost its textures (a device reset), or to free memory.
  void dropTextures();
  size_t cachedTextures() const { return pictures_.size() + texts_.size(); }
  // Texels of pictures rasterised so far, for tests and measurements.
  long long rasterisedTexels() const { return rasterised_; }

 private:
  struct Svg {
    std::string bytes;
    int width = 0, height = 0;  // its own size, 0 if it gives none
    bool drawn = false;         // rasterised once: it can be read
    bool croppable = false;     // its top-left part can be rasterised alone (cropTo)
  };
  struct Cached {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    uint64_t lastUsed = 0;
    // The texels filled, from the top-left corner: all of them, but for a large picture of which
    // only that part could show when it was rasterised.
    int readyW = 0, readyH = 0;
  };

  // Which raster of a picture shows it at `width` x `height` pixels.
  struct Raster {
    Svg* svg = nullptr;
    std::string key;
    int w = 0, h = 0;
  };
  Svg* svg(const std::string& sprite);
  Raster plan(const std::string& sprite, float width, float height);
  // How many texels of a `w` x `h` raster of `item`, from its top-left corner, can show in the
  // window `box` is in: up to the window's right and bottom edges, and a margin for filtering.
  // All of them for a turned or mirrored picture.
  static void shown(const DrawItem& item, const View& view, int w, int h, int& needW, int& needH);
  // The job that rasterises `r` of `sprite`, only as much of it as `needW` x `needH` asks where
  // the picture allows.
  RasterJob jobFor(const std::string& sprite, Raster r, int needW, int needH) const;
  // The pictures of `items` not yet rasterised (nor being) at the size shown, largest first.
  std::vector<RasterJob> jobsFor(const std::vector<DrawItem>& items, const View& view);
  // Starts `jobs` on `threads` threads of their own.
  void start(std::vector<RasterJob> jobs, size_t threads);
  // Waits for the batch under way, if any, and makes textures of what it rasterised.
  void finish();
  void unreadable(const std::string& sprite, const std::string& why);
  // The picture a button shows in its look: "<sprite>_pressed" or "_disabled" where the art has
  // one, else the sprite itself.
  const std::string& spriteFor(const DrawItem& item);
  // `sprite` rasterised for `item` at `width` x `height` pixels as `box` places it, with at least
  // the part that can show ready.
  Cached* picture(const std::string& sprite, float width, float height, const DrawItem& item,
                  const View& view);
  void dropTexts();
  // `outline` pixels: the letters' outline alone, as wide as their fill plus twice that.
  Cached* text(const std::string& text, int pixelSize, int wrapWidth, float height,
               int outline = 0);
  Cached* text(const std::string& text, float fontSize, Vec2 size, const View& view,
               int outline = 0);
  void clipToCanvas(const View& view);
  PixelRect canvasPixels(const View& view) const;
  void drawImage(const DrawItem& item, const View& view);
  // The outline's width in pixels round a light text, 0 for one drawn without.
  int textOutline(const DrawItem& item, const View& view) const;
  void drawText(const DrawItem& item, const View& view);
  void blit(Cached& c, Vec2 centre, float width, float height, const DrawItem& item);
  void evictUnused();

  SDL_Renderer* renderer_;
  std::string assetsDir_;
  Warn warn_;
  Lettering lettering_;
  std::map<std::string, Svg> svgs_;
  std::set<std::string> missing_;
  std::map<std::string, std::string, std::less<>> looks_;  // sprite + look -> picture to draw
  std::map<std::string, Cached> pictures_;                 // by sprite and scale step
  std::map<std::string, Cached> texts_;                    // by text, size and box
  std::unique_ptr<RasterBatch> batch_;                     // rasterising, not yet uploaded
  uint64_t frame_ = 0;
  long long rasterised_ = 0;
};

}  // namespace hw::sdl
