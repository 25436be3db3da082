#include "platform/sdl/backend.h"

#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>

namespace hw::sdl {

namespace {

constexpr double kLongestFrame = 0.1;       // seconds; a longer stall is not played as game time
constexpr double kDisplayFrame = 1.0 / 60;  // when the display does not say
constexpr Uint32 kPausedWaitMs = 250;
constexpr int kMinWindowWidth = 320, kMinWindowHeight = 180;
constexpr int kIconSize = 128;

}  // namespace

namespace {
DesktopGame nothingMore;
}  // namespace

DesktopBackend::DesktopBackend(DesktopOptions options, DesktopGame* game)
    : options_(std::move(options)),
      game_(game ? *game : nothingMore),
      warn_(warnOrStderr(options_.warn)),
      audio_(warn_) {}

DesktopBackend::~DesktopBackend() {
  retained_.reset();
  painter_.reset();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (eventsStarted_) SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

DesktopBackend::Opened startVideo(std::string& error) {
  using Opened = DesktopBackend::Opened;
#if defined(__linux__) && !defined(__ANDROID__)
  // Without these SDL would try the console's graphics device, and then settle for drawing
  // into memory where no one sees it.
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") &&
      !std::getenv("SDL_VIDEODRIVER")) {
    error = "neither DISPLAY nor WAYLAND_DISPLAY is set";
    return Opened::NoDisplay;
  }
#endif
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = SDL_GetError();
    return Opened::NoDisplay;
  }
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if ((driver == "offscreen" || driver == "dummy") && !(asked && driver == asked)) {
    error = "SDL found only its " + driver + " video driver";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return Opened::NoDisplay;
  }
  return Opened::Ok;
}

DesktopBackend::Opened DesktopBackend::open(std::string& error) {
  // Touches are the pointer in their own right; SDL's mouse copies of them would double them.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  // The click that brings the window to the front is the player's first tap, not a gesture
  // to the window manager: without this SDL drops it.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // The graphics driver loads while the video system starts. SDL's events, which load what
  // they need at once, start first: the video's start then loads nothing more.
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  const std::string_view asked = driver ? driver : "";
  if ((std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) && asked != "offscreen" &&
      asked != "dummy" && !eventsStarted_ && SDL_InitSubSystem(SDL_INIT_EVENTS) == 0) {
    eventsStarted_ = true;
    driver_.start();
  }
  if (const Opened started = startVideo(error); started != Opened::Ok) return started;
  videoStarted_ = true;

  // The design size, or as much of it as fits the screen, keeping its shape.
  int w = 1280, h = 720;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
    const float fit = std::min({1.0f, 0.9f * static_cast<float>(usable.w) / 1280.0f,
                                0.9f * static_cast<float>(usable.h) / 720.0f});
    w = std::max(kMinWindowWidth, static_cast<int>(1280 * fit));
    h = std::max(kMinWindowHeight, static_cast<int>(720 * fit));
  }
  window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             w, h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) {
    error = SDL_GetError();
    return Opened::NoDisplay;
  }
  SDL_SetWindowMinimumSize(window_, kMinWindowWidth, kMinWindowHeight);

  // The settings first: they say whether the sound is off.
  if (options_.settings) {
    settings_ = options_.settings;
  } else {
    ownSettings_ = openSettings(options_.dataDir, options_.notices, warn_);
    settings_ = ownSettings_.get();
  }
  audio_.setMuted(settings_->getInt(kMutedKey) != 0);

  // The first frame's pictures are rasterised on other threads while this one makes the
  // renderer, which takes about as long.
  painter_ = std::make_unique<Painter>(nullptr, options_.assetsDir, warn_);
  if (options_.firstItems) {
    int pw = 0, ph = 0;
    SDL_GetWindowSizeInPixels(window_, &pw, &ph);
    const View seen = fitView(static_cast<float>(pw), static_cast<float>(ph));
    painter_->preload(withLooks(options_.firstItems(seen)), seen);
  }

  driver_.wait();
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) {
    error = std::string("cannot draw in the window: ") + SDL_GetError();
    return Opened::Failed;
  }
  measure();
  SDL_RendererInfo info;
  const bool vsync =
      SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC);

  painter_->setRenderer(renderer_);
  if (!painter_->openFont(options_.fontFile, error)) return Opened::Failed;
  retained_ = std::make_unique<RetainedFrame>(renderer_, *painter_);
  // While the first pictures are still being drawn, the time goes on making ready to show them.
  if (painter_->rasterising()) retained_->prime(pixelW_, pixelH_);
  double displayFrame = kDisplayFrame;
  SDL_DisplayMode mode;
  const int display = SDL_GetWindowDisplayIndex(window_);
  if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 && mode.refresh_rate > 0)
    displayFrame = 1.0 / mode.refresh_rate;
  pacer_ = FramePacer(SDL_GetPerformanceFrequency(), displayFrame, vsync);
  return Opened::Ok;
}

bool DesktopBackend::fullscreen() const {
  return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

View DesktopBackend::view() const {
  return fitView(static_cast<float>(pixelW_), static_cast<float>(pixelH_));
}

void DesktopBackend::measure() {
  windowW_ = windowH_ = pixelW_ = pixelH_ = 0;
  if (window_) SDL_GetWindowSize(window_, &windowW_, &windowH_);
  if (renderer_) SDL_GetRendererOutputSize(renderer_, &pixelW_, &pixelH_);
}

bool DesktopBackend::nextFrame(double& frameSeconds, std::vector<PointerEvent>& events) {
  events.clear();
  // Neither the icon nor the sound is in the window's picture: they wait until the first frame
  // has been shown (a sound asked for sooner opens the sound then).
  if (shownOnce_ && !afterFirstFrame_) {
    afterFirstFrame_ = true;
    setIcon();
    audio_.open();
  }
  for (;;) {
    if (!pump(events)) return false;
    if (!paused()) break;
    // Game time stands still; the window is kept drawn and the loop sleeps until something
    // happens.
    pacer_.restart();
    if (exposed_) present(shown_);
    SDL_WaitEventTimeout(nullptr, kPausedWaitMs);
  }
  const bool fresh = pacer_.restarting();
  Uint64 now = SDL_GetPerformanceCounter();
  if (const Uint64 turn = pacer_.turn(now, presented_); turn > now) {
    SDL_Delay(pacer_.millisecondsTo(turn, now));
    now = SDL_GetPerformanceCounter();
  }
  const double elapsed = pacer_.begin(now);
  frameSeconds = std::min(elapsed, kLongestFrame);
  // The notice goes by the clock, not by game time.
  if (!fresh) notice_.advance(elapsed);
  return true;
}

void DesktopBackend::present(const std::vector<DrawItem>& items) {
  if (&items != &shown_) shown_ = items;
  const bool exposed = exposed_;
  exposed_ = false;
  if (!draw(shown_) && !exposed) {
    presented_ = false;
    return;
  }
  if (!backBufferDrawn_) showPicture();
  SDL_RenderPresent(renderer_);
  backBufferDrawn_ = false;
  presented_ = shownOnce_ = true;
}

void DesktopBackend::setIcon() {
  const std::string icon = options_.assetsDir + "/app_icon.svg";
  if (SDL_RWops* src = SDL_RWFromFile(icon.c_str(), "rb")) {
    if (SDL_Surface* s = IMG_LoadSizedSVG_RW(src, kIconSize, kIconSize)) {
      SDL_SetWindowIcon(window_, s);
      SDL_FreeSurface(s);
    }
    SDL_RWclose(src);
  }
}

std::vector<DrawItem> DesktopBackend::withLooks(std::vector<DrawItem> items) {
  game_.looks(items);
  return items;
}

void DesktopBackend::showPicture() {
  retained_->show();
  if (ring_)
    for (const Bar& bar : focusRing(*ring_))
      painter_->fill(bar.centre, bar.size, bar.color, view(), false);
  notice_.draw(*painter_, view());
  backBufferDrawn_ = true;
}

bool DesktopBackend::draw(const std::vector<DrawItem>& items) {
  if (!painter_) return false;
  const View seen = view();
  const std::vector<DrawItem> all = withLooks(items);
  const bool changed = retained_->update(all, seen);
  // The focus ring is drawn over the kept picture, as the notice is; it moving is a change.
  std::optional<FocusBox> ring = game_.focusRing();
  const bool ringMoved = ring != ring_;
  ring_ = ring;
  notice_.collect(options_.notices);
  // While the notice shows it is drawn over every frame; once it went, its place is painted.
  const bool notice = notice_.showing();
  const bool show = changed || notice || noticeDrawn_ || ringMoved;
  noticeDrawn_ = notice;
  if (show) showPicture();
  return show;
}

SDL_Surface* DesktopBackend::capture() {
  if (!backBufferDrawn_ && retained_) showPicture();
  return readPixels(renderer_);
}

}  // namespace hw::sdl
