#include "platform/sdl/painter.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <utility>

#include "platform/sdl/svg_source.h"

namespace hw::sdl {

namespace {

constexpr int kMaxTexture = 4096;        // pixels on a side, for any one picture or text
constexpr size_t kCacheSoftLimit = 96;   // textures kept before unused ones are let go
constexpr uint64_t kUnusedFrames = 120;  // how long a texture must be unused to go
// Texels past the last one a picture shows at the window's edge that are rasterised with it:
// filtering reads the neighbours of what it shows.
constexpr int kFilterMargin = 2;

Uint8 channel(float v) {
  return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}

SDL_Texture* upload(SDL_Renderer* renderer, SDL_Surface* surface) {
  SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, surface);
  if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  return t;
}

// `surface` into `ahead`, a texture made for it before it was drawn, when it fits as it is;
// else a texture of its own. `ahead` is used up either way. A surface smaller than the texture
// (`width` x `height`) is the top-left part of its picture, and fills that part of it.
SDL_Texture* uploadInto(SDL_Renderer* renderer, SDL_Texture* ahead, SDL_Surface* surface, int width,
                        int height) {
  if (surface->w != width || surface->h != height) {
    if (surface->w > width || surface->h > height || SDL_MUSTLOCK(surface)) {
      if (ahead) SDL_DestroyTexture(ahead);
      return nullptr;
    }
    // A texture made ahead takes the pixels only in the order it was made for.
    Uint32 format = 0;
    if (ahead && (SDL_QueryTexture(ahead, &format, nullptr, nullptr, nullptr) != 0 ||
                  format != surface->format->format)) {
      SDL_DestroyTexture(ahead);
      ahead = nullptr;
    }
    SDL_Texture* t = ahead ? ahead
                           : SDL_CreateTexture(renderer, surface->format->format,
                                               SDL_TEXTUREACCESS_STATIC, width, height);
    const SDL_Rect part{0, 0, surface->w, surface->h};
    if (t && SDL_UpdateTexture(t, &part, surface->pixels, surface->pitch) != 0) {
      SDL_DestroyTexture(t);
      t = nullptr;
    }
    if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return t;
  }
  if (ahead) {
    int w = 0, h = 0;
    Uint32 format = 0;
    if (SDL_QueryTexture(ahead, &format, nullptr, &w, &h) == 0 && w == surface->w &&
        h == surface->h && format == surface->format->format && !SDL_MUSTLOCK(surface) &&
        SDL_UpdateTexture(ahead, nullptr, surface->pixels, surface->pitch) == 0) {
      SDL_SetTextureBlendMode(ahead, SDL_BLENDMODE_BLEND);
      return ahead;
    }
    SDL_DestroyTexture(ahead);
  }
  return upload(renderer, surface);
}

}  // namespace

DrawItem picture(std::string sprite, Vec2 centre, Vec2 size, Color color, float rotationDegrees) {
  DrawItem d;
  d.sprite = std::move(sprite);
  d.position = {centre.x, centre.y, 0};
  d.size = size;
  d.color = color;
  d.rotationDegrees = rotationDegrees;
  return d;
}

DrawItem words(std::string text, Vec2 centre, float fontSize, float wrapWidth, Color color) {
  DrawItem d;
  d.kind = DrawItem::Kind::Text;
  d.text = std::move(text);
  d.position = {centre.x, centre.y, 0};
  d.size = {wrapWidth, 0};
  d.fontSize = fontSize;
  d.color = color;
  return d;
}

SDL_Surface* readPixels(SDL_Renderer* renderer) {
  int w = 0, h = 0;
  if (!renderer || SDL_GetRendererOutputSize(renderer, &w, &h) != 0) return nullptr;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (s &&
      SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) != 0) {
    SDL_FreeSurface(s);
    return nullptr;
  }
  return s;
}

Painter::Painter(SDL_Renderer* renderer, std::string assetsDir, Warn warn)
    : renderer_(renderer),
      assetsDir_(std::move(assetsDir)),
      warn_(std::move(warn)),
      lettering_(warn_) {}

Painter::~Painter() {
  dropTextures();
}

bool Painter::openFont(const std::string& path, std::string& error) {
  if (!lettering_.open(path, error)) return false;
  dropTexts();
  return true;
}

bool Painter::openCjkFont(const std::string& path, int index, std::string& error) {
  if (!lettering_.openCjk(path, index, error)) return false;
  dropTexts();
  return true;
}

void Painter::dropTexts() {
  for (auto& [key, c] : texts_) SDL_DestroyTexture(c.texture);
  texts_.clear();
}

SetText Painter::setInBox(const std::string& s, float fontSize, Vec2 size, const View& view) {
  const int pixels = static_cast<int>(std::lround(fontSize * view.scale));
  const int wrap = size.x > 0 ? static_cast<int>(std::lround(size.x * view.scale)) : 0;
  return lettering_.set(s, std::min(pixels, kMaxTexture / 4), wrap,
                        size.y > 0 ? size.y * view.scale : 0);
}

std::string Painter::missingGlyphs(const std::string& s) {
  return lettering_.missingGlyphs(s);
}

void Painter::dropTextures() {
  for (auto& [key, c] : pictures_) SDL_DestroyTexture(c.texture);
  for (auto& [key, c] : texts_) SDL_DestroyTexture(c.texture);
  pictures_.clear();
  texts_.clear();
}

void Painter::draw(const std::vector<DrawItem>& items, const View& view) {
  ++frame_;
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderSetClipRect(renderer_, nullptr);
  drawOver(items, view);
  evictUnused();
}

PixelRect Painter::canvasPixels(const View& view) const {
  // Whole pixels inside the canvas, so nothing strays into the bars.
  const ScreenRect canvas = view.canvasOnScreen();
  return {static_cast<int>(std::ceil(canvas.x)), static_cast<int>(std::ceil(canvas.y)),
          static_cast<int>(std::floor(canvas.x + canvas.width)),
          static_cast<int>(std::floor(canvas.y + canvas.height))};
}

void Painter::clipToCanvas(const View& view) {
  const PixelRect r = canvasPixels(view);
  const SDL_Rect clip{r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0};
  SDL_RenderSetClipRect(renderer_, &clip);
}

void Painter::drawIn(const DrawItem* first, const DrawItem* last, const View& view,
                     const PixelRect& clip) {
  // The whole window, as drawOver draws it: the scenery and the heads-up reach past the canvas.
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  const PixelRect r = clip.meet(PixelRect{0, 0, w, h});
  if (view.scale <= 0 || r.empty()) return;
  const SDL_Rect rect{r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0};
  SDL_RenderSetClipRect(renderer_, &rect);
  for (const DrawItem* item = first; item != last; ++item) {
    if (item->color.a <= 0 || !itemBox(*item, view).overlaps(r)) continue;
    if (item->kind == DrawItem::Kind::Image)
      drawImage(*item, view);
    else
      drawText(*item, view);
  }
  SDL_RenderSetClipRect(renderer_, nullptr);
}

PixelRect Painter::itemBox(const DrawItem& item, const View& view) {
  const Vec2 centre = view.toScreen({item.position.x, item.position.y});
  if (item.kind == DrawItem::Kind::Image) {
    if (item.sprite.empty()) return {};
    return turnedBox(centre, {item.size.x * view.scale, item.size.y * view.scale},
                     item.rotationDegrees);
  }
  // Outlined text reaches past its letters by the outline: its outline's picture is the larger.
  const Vec2 size{std::abs(item.size.x), std::abs(item.size.y)};
  const Cached* c = text(item.text, item.fontSize, size, view, textOutline(item, view));
  if (!c) return {};
  return turnedBox(centre, {static_cast<float>(c->width), static_cast<float>(c->height)},
                   item.rotationDegrees);
}

void Painter::endFrame() {
  ++frame_;
  evictUnused();
}

void Painter::drawOver(const std::vector<DrawItem>& items, const View& view) {
  if (view.scale <= 0) return;
  // The whole window: the scenery and the heads-up reach past the canvas.
  for (const DrawItem& item : items) {
    if (item.color.a <= 0) continue;
    if (item.kind == DrawItem::Kind::Image)
      drawImage(item, view);
    else
      drawText(item, view);
  }
  SDL_RenderSetClipRect(renderer_, nullptr);
}

void Painter::fill(Vec2 centre, Vec2 size, Color color, const View& view, bool onCanvas) {
  if (view.scale <= 0 || color.a <= 0) return;
  if (onCanvas) clipToCanvas(view);
  const Vec2 c = view.toScreen(centre);
  const float w = std::abs(size.x) * view.scale, h = std::abs(size.y) * view.scale;
  const SDL_FRect r{c.x - w / 2, c.y - h / 2, w, h};
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, channel(color.r), channel(color.g), channel(color.b),
                         channel(color.a));
  SDL_RenderFillRectF(renderer_, &r);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_RenderSetClipRect(renderer_, nullptr);
}

Vec2 Painter::textSize(const std::string& s, float fontSize, float wrapWidth, const View& view) {
  const Cached* c = text(s, fontSize, {wrapWidth, 0}, view);
  if (!c) return {0, 0};
  return {static_cast<float>(c->width) / view.scale, static_cast<float>(c->height) / view.scale};
}

Painter::Svg* Painter::svg(const std::string& sprite) {
  if (auto it = svgs_.find(sprite); it != svgs_.end()) return &it->second;
  if (missing_.count(sprite)) return nullptr;
  const std::string path = assetsDir_ + "/" + sprite + ".svg";
  std::ifstream file(path, std::ios::binary);
  Svg s;
  if (file) s.bytes.assign(std::istreambuf_iterator<char>(file), {});
  // The picture's size, from its own words; rasterised whole only when it does not say.
  if (!s.bytes.empty() && !svgSize(s.bytes, s.width, s.height)) {
    if (SDL_Surface* natural = rasteriseSvg(s.bytes, 0, 0)) {
      s.width = natural->w;
      s.height = natural->h;
      s.drawn = true;
      SDL_FreeSurface(natural);
    } else {
      s.bytes.clear();
    }
  }
  if (s.bytes.empty()) {
    unreadable(sprite, file ? "cannot read the picture " + path + ": " + IMG_GetError()
                            : "no picture for \"" + sprite + "\" (" + path + ")");
    return nullptr;
  }
  s.croppable = svgCroppable(s.bytes);
  return &svgs_.emplace(sprite, std::move(s)).first->second;
}

void Painter::unreadable(const std::string& sprite, const std::string& why) {
  missing_.insert(sprite);
  svgs_.erase(sprite);
  warn_(why);
}

Painter::Raster Painter::plan(const std::string& sprite, float width, float height) {
  Raster r;
  r.svg = svg(sprite);
  if (!r.svg) return r;
  const Svg* s = r.svg;
  // Rasterise at the next scale step above what is shown, keeping the picture's own shape.
  if (s->width > 0 && s->height > 0) {
    const int step = rasterStepFor(static_cast<float>(s->width), static_cast<float>(s->height),
                                   width, height, kMaxTexture);
    r.w = rasterSide(static_cast<float>(s->width), step);
    r.h = rasterSide(static_cast<float>(s->height), step);
    r.key = sprite + '\n' + std::to_string(step);
  } else {
    r.w = std::min(kMaxTexture, static_cast<int>(std::ceil(stepScale(rasterStep(width)))));
    r.h = std::min(kMaxTexture, static_cast<int>(std::ceil(stepScale(rasterStep(height)))));
    r.key = sprite + '\n' + std::to_string(r.w) + 'x' + std::to_string(r.h);
  }
  return r;
}

void Painter::shown(const DrawItem& item, const View& view, int w, int h, int& needW, int& needH) {
  needW = w;
  needH = h;
  const float dw = item.size.x * view.scale, dh = item.size.y * view.scale;
  if (item.rotationDegrees != 0 || !(dw > 0) || !(dh > 0)) return;
  const Vec2 c = view.toScreen({item.position.x, item.position.y});
  // The window's right and bottom edges: the canvas sits in its middle.
  const ScreenRect canvas = view.canvasOnScreen();
  const float right = canvas.width + 2 * canvas.x, bottom = canvas.height + 2 * canvas.y;
  auto reach = [](float edge, float from, float drawn, int texels) {
    const float t = (edge - from) / drawn * static_cast<float>(texels);
    if (!(t < static_cast<float>(texels))) return texels;
    return std::clamp(static_cast<int>(std::ceil(t)) + kFilterMargin, 1, texels);
  };
  needW = reach(right, c.x - dw / 2, dw, w);
  needH = reach(bottom, c.y - dh / 2, dh, h);
}

RasterJob Painter::jobFor(const std::string& sprite, Raster r, int needW, int needH) const {
  RasterJob j{std::move(r.key), sprite, r.svg->bytes, r.w, r.h, r.w, r.h, r.w, r.h};
  const Svg& s = *r.svg;
  if (!s.croppable || (needW >= r.w && needH >= r.h)) return j;
  const std::optional<SvgPart> part = svgPartFor(s.width, s.height, r.w, r.h, needW, needH);
  if (!part) return j;
  j.bytes = svgCroppedTo(s.bytes, part->unitsW, part->unitsH);
  j.askW = part->askW;
  j.askH = part->askH;
  j.w = part->w;
  j.h = part->h;
  return j;
}

std::vector<RasterJob> Painter::jobsFor(const std::vector<DrawItem>& items, const View& view) {
  std::vector<RasterJob> jobs;
  std::set<std::string> queued;
  if (batch_)
    for (const RasterJob& j : batch_->jobs()) queued.insert(j.key);
  // What each picture needs shown, the most any of its items needs.
  std::map<std::string, std::pair<int, int>> needs;
  std::vector<std::pair<std::string, Raster>> rasters;
  for (const DrawItem& item : items) {
    if (item.kind != DrawItem::Kind::Image || item.sprite.empty() || item.color.a <= 0) continue;
    const float w = std::abs(item.size.x) * view.scale, h = std::abs(item.size.y) * view.scale;
    if (w < 0.5f || h < 0.5f) continue;
    const std::string& sprite = spriteFor(item);
    Raster r = plan(sprite, w, h);
    if (!r.svg) continue;
    int needW = 0, needH = 0;
    shown(item, view, r.w, r.h, needW, needH);
    if (auto it = pictures_.find(r.key); it != pictures_.end()) {
      if (it->second.readyW >= needW && it->second.readyH >= needH) continue;
      // The new part replaces the kept one: it covers what that covered too.
      needW = std::max(needW, it->second.readyW);
      needH = std::max(needH, it->second.readyH);
    }
    if (queued.count(r.key)) continue;
    auto [need, first] = needs.try_emplace(r.key, needW, needH);
    need->second = {std::max(need->second.first, needW), std::max(need->second.second, needH)};
    if (first) rasters.emplace_back(sprite, std::move(r));
  }
  for (auto& [sprite, r] : rasters) {
    const auto [needW, needH] = needs[r.key];
    jobs.push_back(jobFor(sprite, std::move(r), needW, needH));
  }
  // The largest takes longest: started first, it is not left to the end alone.
  std::stable_sort(jobs.begin(), jobs.end(), [](const RasterJob& a, const RasterJob& b) {
    return static_cast<long long>(a.w) * a.h > static_cast<long long>(b.w) * b.h;
  });
  return jobs;
}

void Painter::start(std::vector<RasterJob> jobs, size_t threads) {
  finish();
  batch_ = std::make_unique<RasterBatch>(std::move(jobs), threads);
}

void Painter::finish() {
  if (!batch_) return;
  const std::unique_ptr<RasterBatch> b = std::move(batch_);
  b->finish();
  for (RasterJob& j : b->jobs()) {
    if (!j.surface) continue;  // left to picture(), which says why
    rasterised_ += static_cast<long long>(j.surface->w) * j.surface->h;
    // A part only: the texture is the whole picture's size, the part in its top-left corner.
    const bool part = j.w != j.textureW || j.h != j.textureH;
    const int tw = part ? j.textureW : j.surface->w, th = part ? j.textureH : j.surface->h;
    SDL_Texture* texture =
        renderer_ ? uploadInto(renderer_, std::exchange(j.texture, nullptr), j.surface, tw, th)
                  : nullptr;
    Cached c{texture, tw, th, frame_, j.surface->w, j.surface->h};
    SDL_FreeSurface(std::exchange(j.surface, nullptr));
    if (!c.texture) continue;
    if (auto it = svgs_.find(j.sprite); it != svgs_.end()) it->second.drawn = true;
    if (auto it = pictures_.find(j.key); it != pictures_.end()) {
      SDL_DestroyTexture(it->second.texture);
      it->second = c;
    } else {
      pictures_.emplace(std::move(j.key), c);
    }
  }
}

void Painter::setRenderer(SDL_Renderer* renderer) {
  renderer_ = renderer;
  // Making a large texture takes the driver a while: done while the pictures are drawn, not
  // after. Once they are, making and filling it are the same work either way.
  if (!renderer_ || !rasterising()) return;
  for (RasterJob& j : batch_->jobs())
    j.texture = SDL_CreateTexture(renderer_, kRasterFormat, SDL_TEXTUREACCESS_STATIC, j.textureW,
                                  j.textureH);
}

bool Painter::rasterising() const {
  return batch_ && batch_->busy();
}

void Painter::preload(const std::vector<DrawItem>& items, const View& view) {
  if (view.scale <= 0) return;
  std::vector<RasterJob> jobs = jobsFor(items, view);
  if (!jobs.empty()) start(std::move(jobs), RasterBatch::threadsAvailable());
}

void Painter::prepare(const std::vector<DrawItem>& items, const View& view) {
  // Every picture not yet rasterised at its size, once each, this thread sharing the work.
  finish();
  std::vector<RasterJob> jobs = jobsFor(items, view);
  if (jobs.size() < 2) return;
  start(std::move(jobs), RasterBatch::threadsAvailable() - 1);
  finish();
}

Painter::Cached* Painter::picture(const std::string& sprite, float width, float height,
                                  const DrawItem& item, const View& view) {
  Raster plan = this->plan(sprite, width, height);
  Svg* s = plan.svg;
  if (!s) return nullptr;
  const int w = plan.w, h = plan.h;
  std::string key = std::move(plan.key);
  if (batch_) finish();  // it may hold this one
  if (auto it = pictures_.find(key); it != pictures_.end()) {
    int needW = 0, needH = 0;
    shown(item, view, w, h, needW, needH);
    if (it->second.readyW >= needW && it->second.readyH >= needH) {
      it->second.lastUsed = frame_;
      return &it->second;
    }
    // Only a part of it was rasterised, and now more of it shows: the whole, then.
    SDL_DestroyTexture(it->second.texture);
    pictures_.erase(it);
  }
  SDL_Surface* surface = rasteriseSvg(s->bytes, w, h);
  if (!surface) {
    // A picture that said its size but cannot be drawn is reported as one that cannot be read.
    if (!s->drawn)
      unreadable(sprite, "cannot read the picture " + assetsDir_ + "/" + sprite +
                             ".svg: " + IMG_GetError());
    return nullptr;
  }
  s->drawn = true;
  rasterised_ += static_cast<long long>(surface->w) * surface->h;
  Cached c{upload(renderer_, surface), surface->w, surface->h, frame_, surface->w, surface->h};
  SDL_FreeSurface(surface);
  if (!c.texture) return nullptr;
  return &pictures_.emplace(std::move(key), c).first->second;
}

Painter::Cached* Painter::text(const std::string& text, int pixelSize, int wrapWidth, float height,
                               int outline) {
  std::string key = std::to_string(pixelSize) + ' ' + std::to_string(wrapWidth) + ' ' +
                    std::to_string(std::lround(height)) + ' ' + std::to_string(outline) + '\n' +
                    text;
  if (auto it = texts_.find(key); it != texts_.end()) {
    it->second.lastUsed = frame_;
    return &it->second;
  }
  // Set in lines of our own making, so every language wraps as it should, and smaller where
  // that is what it takes to fit.
  const SetText set = lettering_.set(text, pixelSize, wrapWidth, height);
  // Drawn white; the item's colour tints it as it does a picture.
  SDL_Surface* surface = lettering_.draw(text, set, outline);
  if (!surface) return nullptr;
  Cached c{upload(renderer_, surface), surface->w, surface->h, frame_, surface->w, surface->h};
  SDL_FreeSurface(surface);
  if (!c.texture) return nullptr;
  return &texts_.emplace(std::move(key), c).first->second;
}

const std::string& Painter::spriteFor(const DrawItem& item) {
  if (item.look == DrawItem::Look::Normal) return item.sprite;
  std::string variant =
      item.sprite + (item.look == DrawItem::Look::Pressed ? "_pressed" : "_disabled");
  auto it = looks_.find(variant);
  if (it == looks_.end()) {
    std::error_code ec;
    bool drawn = std::filesystem::exists(assetsDir_ + "/" + variant + ".svg", ec);
    it = looks_.emplace(variant, drawn ? variant : item.sprite).first;
  }
  return it->second;
}

void Painter::drawImage(const DrawItem& item, const View& view) {
  if (item.sprite.empty()) return;
  const float w = std::abs(item.size.x) * view.scale;
  const float h = std::abs(item.size.y) * view.scale;
  if (w < 0.5f || h < 0.5f) return;
  if (Cached* c = picture(spriteFor(item), w, h, item, view))
    blit(*c, view.toScreen({item.position.x, item.position.y}), w, h, item);
}

Painter::Cached* Painter::text(const std::string& s, float fontSize, Vec2 size, const View& view,
                               int outline) {
  if (!lettering_.ready() || s.empty() || view.scale <= 0) return nullptr;
  const int pixels = static_cast<int>(std::lround(fontSize * view.scale));
  if (pixels < 1) return nullptr;
  const int wrap = size.x > 0 ? static_cast<int>(std::lround(size.x * view.scale)) : 0;
  return text(s, std::min(pixels, kMaxTexture / 4), wrap, size.y > 0 ? size.y * view.scale : 0,
              outline);
}

int Painter::textOutline(const DrawItem& item, const View& view) const {
  if (!outlined(item.color)) return 0;
  return static_cast<int>(std::lround(outlineReach(item.fontSize * view.scale, 1)));
}

void Painter::drawText(const DrawItem& item, const View& view) {
  const Vec2 size{std::abs(item.size.x), std::abs(item.size.y)};
  if (const int outline = textOutline(item, view)) {
    if (Cached* c = text(item.text, item.fontSize, size, view, outline)) {
      DrawItem under = item;
      under.color = {kOutline.r, kOutline.g, kOutline.b, item.color.a};
      blit(*c, view.toScreen({item.position.x, item.position.y}), static_cast<float>(c->width),
           static_cast<float>(c->height), under);
    }
  }
  if (Cached* c = text(item.text, item.fontSize, size, view))
    blit(*c, view.toScreen({item.position.x, item.position.y}), static_cast<float>(c->width),
         static_cast<float>(c->height), item);
}

void Painter::blit(Cached& c, Vec2 centre, float width, float height, const DrawItem& item) {
  SDL_SetTextureColorMod(c.texture, channel(item.color.r), channel(item.color.g),
                         channel(item.color.b));
  SDL_SetTextureAlphaMod(c.texture, channel(item.color.a));
  const SDL_FRect dst{centre.x - width / 2, centre.y - height / 2, width, height};
  // A negative size is a mirrored picture.
  int flip = SDL_FLIP_NONE;
  if (item.size.x < 0) flip |= SDL_FLIP_HORIZONTAL;
  if (item.size.y < 0) flip |= SDL_FLIP_VERTICAL;
  // SDL turns clockwise on a screen whose y points down; the canvas turns counter-clockwise.
  SDL_RenderCopyExF(renderer_, c.texture, nullptr, &dst, -item.rotationDegrees, nullptr,
                    static_cast<SDL_RendererFlip>(flip));
}

void Painter::evictUnused() {
  if (cachedTextures() <= kCacheSoftLimit) return;
  for (auto* cache : {&pictures_, &texts_}) {
    std::erase_if(*cache, [&](const auto& entry) {
      if (entry.second.lastUsed + kUnusedFrames >= frame_) return false;
      SDL_DestroyTexture(entry.second.texture);
      return true;
    });
  }
}

}  // namespace hw::sdl
