// The window's picture, kept between frames: each frame repaints only the places where the
// draw list changed, and the still pictures at the bottom of the list (the stage's background
// and its stacked level pictures) are composed once into a layer of their own, which those
// places copy from instead of drawing every picture again. A frame that changed nothing paints
// nothing.
#pragma once

#include <SDL.h>

#include <vector>

#include "engine/platform.h"
#include "platform/common/damage.h"
#include "platform/sdl/painter.h"

namespace hw::sdl {

class RetainedFrame {
 public:
  RetainedFrame(SDL_Renderer* renderer, Painter& painter);
  ~RetainedFrame();
  RetainedFrame(const RetainedFrame&) = delete;
  RetainedFrame& operator=(const RetainedFrame&) = delete;

  // Brings the kept picture up to `items` as `box` places them; false when it already shows
  // them. A renderer that cannot draw into a texture keeps nothing: `show` draws the whole
  // list.
  bool update(const std::vector<DrawItem>& items, const View& view);
  // Copies the kept picture into the renderer's own target (the window's back buffer).
  void show();
  // Makes the kept picture for a target of `width` x `height` pixels now, and has the driver
  // get ready to blend a picture into it and to copy it into the window, as the first frame
  // will: the first frame then waits for neither. What it draws is painted over before it shows.
  void prime(int width, int height);
  // The textures are gone or their pixels lost (a device reset): everything is drawn afresh.
  void reset();

  // What the last update did, for tests and measurements.
  size_t composedItems() const { return still_ ? stillItems_.size() : 0; }
  long long lastPainted() const { return painted_; }
  int layerBuilds() const { return layerBuilds_; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  bool makeTargets(int width, int height);
  bool makeLayer();
  void buildLayer(const std::vector<DrawItem>& items, size_t count, const View& view);
  void clear(const PixelRect& r);

  SDL_Renderer* renderer_;
  Painter& painter_;
  bool targets_ = true;  // the renderer can draw into textures
  SDL_Texture* frame_ = nullptr;
  SDL_Texture* still_ = nullptr;
  int width_ = 0, height_ = 0;
  View view_ = fitView(0, 0);  // none yet
  bool whole_ = true;          // the next update repaints everything
  std::vector<DrawItem> shown_;
  std::vector<DrawItem> stillItems_;  // what `still_` holds, composed
  long long painted_ = 0;
  int layerBuilds_ = 0;
};

}  // namespace hw::sdl
