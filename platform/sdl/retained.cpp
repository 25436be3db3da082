#include "platform/sdl/retained.h"

namespace hw::sdl {

namespace {

// A still picture is composed into the layer only when it is at least this share of the
// canvas: the stage's pictures are, sparkles and buttons are not.
constexpr int kStillShare = 16;

// Views fitted to the same screen are the same.
bool sameView(const View& a, const View& b) {
  return a.screen.x == b.screen.x && a.screen.y == b.screen.y && a.scale == b.scale &&
         a.turned == b.turned && a.insets == b.insets;
}

}  // namespace

RetainedFrame::RetainedFrame(SDL_Renderer* renderer, Painter& painter)
    : renderer_(renderer), painter_(painter) {
  targets_ = SDL_RenderTargetSupported(renderer_) == SDL_TRUE;
}

RetainedFrame::~RetainedFrame() {
  if (frame_) SDL_DestroyTexture(frame_);
  if (still_) SDL_DestroyTexture(still_);
}

void RetainedFrame::reset() {
  if (frame_) SDL_DestroyTexture(frame_);
  if (still_) SDL_DestroyTexture(still_);
  frame_ = still_ = nullptr;
  width_ = height_ = 0;
  stillItems_.clear();
  whole_ = true;
}

bool RetainedFrame::makeTargets(int width, int height) {
  reset();
  auto target = [&] {
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_TARGET, width, height);
    if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
    return t;
  };
  // The still layer is made when there first is something to compose.
  frame_ = target();
  if (!frame_) {
    reset();
    targets_ = false;
    return false;
  }
  width_ = width;
  height_ = height;
  return true;
}

void RetainedFrame::prime(int width, int height) {
  if (!targets_ || width <= 0 || height <= 0 || (width == width_ && height == height_)) return;
  if (!makeTargets(width, height)) return;
  // A small picture in the SVG loader's pixels, of a size that is no power of two, as most
  // pictures' are: drawn as they are, with the same filtering and blending.
  constexpr int kSide = 3;
  const Uint32 clear[kSide * kSide] = {};
  SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC,
                                     kSide, kSide);
  if (!t) return;
  SDL_UpdateTexture(t, nullptr, clear, kSide * static_cast<int>(sizeof(Uint32)));
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  const SDL_Rect corner{0, 0, kSide, kSide};
  SDL_SetRenderTarget(renderer_, frame_);
  SDL_RenderCopy(renderer_, t, nullptr, &corner);
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_RenderCopy(renderer_, frame_, &corner, &corner);
  SDL_RenderFlush(renderer_);
  SDL_DestroyTexture(t);
}

bool RetainedFrame::makeLayer() {
  if (still_) return true;
  still_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width_,
                             height_);
  if (still_) SDL_SetTextureBlendMode(still_, SDL_BLENDMODE_NONE);
  return still_ != nullptr;
}

void RetainedFrame::clear(const PixelRect& r) {
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  if (r.x0 <= 0 && r.y0 <= 0 && r.x1 >= width_ && r.y1 >= height_) {
    // The whole target: a plain clear, the same pixels with less work for a software renderer.
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_RenderClear(renderer_);
    return;
  }
  const SDL_Rect rect{r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0};
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_RenderFillRect(renderer_, &rect);
}

void RetainedFrame::buildLayer(const std::vector<DrawItem>& items, size_t count, const View& view) {
  SDL_SetRenderTarget(renderer_, still_);
  const PixelRect all{0, 0, width_, height_};
  clear(all);
  painter_.drawIn(items.data(), items.data() + count, view, all);
  stillItems_.assign(items.begin(), items.begin() + static_cast<long>(count));
  painted_ += all.area();
  ++layerBuilds_;
}

bool RetainedFrame::update(const std::vector<DrawItem>& items, const View& view) {
  int w = 0, h = 0;
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  painted_ = 0;
  const PixelRect screen{0, 0, w, h};
  if (!sameView(view, view_)) whole_ = true;
  const ItemBounds bounds = [&](const DrawItem& d) { return painter_.itemBox(d, view); };
  if (whole_) painter_.prepare(items, view);

  if (!targets_ || ((w != width_ || h != height_) && !makeTargets(w, h))) {
    // Nothing kept: a change means drawing everything again, as it is shown.
    if (!whole_ && changedPlaces(shown_, items, bounds, screen).empty()) return false;
    shown_ = items;
    view_ = view;
    whole_ = false;
    painted_ = screen.area();
    return true;
  }

  const std::vector<PixelRect> places =
      whole_ ? std::vector<PixelRect>{screen} : changedPlaces(shown_, items, bounds, screen);
  if (places.empty()) return false;

  // The composed layer serves while it is still the bottom of the list; a longer still run,
  // or a new one after a change, is composed afresh.
  size_t lead = whole_ ? 0 : cachedLead(stillItems_, items);
  if (!whole_) {
    const ScreenRect canvas = view.canvasOnScreen();
    const long long minArea = static_cast<long long>(canvas.width * canvas.height) / kStillShare;
    const size_t still = stillLead(shown_, items, bounds, minArea);
    if (still > lead && makeLayer()) {
      buildLayer(items, still, view);
      lead = still;
    }
  } else {
    stillItems_.clear();
  }

  SDL_SetRenderTarget(renderer_, frame_);
  for (const PixelRect& r : places) {
    if (lead > 0) {
      const SDL_Rect rect{r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0};
      SDL_RenderCopy(renderer_, still_, &rect, &rect);
    } else {
      clear(r);
    }
    painter_.drawIn(items.data() + lead, items.data() + items.size(), view, r);
  }
  painted_ += paintedPixels(places, items, lead, bounds);
  SDL_SetRenderTarget(renderer_, nullptr);
  painter_.endFrame();
  shown_ = items;
  view_ = view;
  whole_ = false;
  return true;
}

void RetainedFrame::show() {
  SDL_SetRenderTarget(renderer_, nullptr);
  if (!frame_) {
    // Nothing kept: the whole list is drawn into the back buffer.
    painter_.draw(shown_, view_);
    return;
  }
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_RenderCopy(renderer_, frame_, nullptr, nullptr);
}

}  // namespace hw::sdl
