#include "platform/sdl/backend.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>

#include "platform/common/file_prefs.h"
#include "platform/sdl/input.h"

namespace hw::sdl {

namespace {

constexpr double kLongestFrame = 0.1;       // seconds; a longer stall is not played as game time
constexpr double kDisplayFrame = 1.0 / 60;  // when the display does not say
constexpr double kImpossiblyQuick = 1.0 / 400;  // faster than any screen refreshes
constexpr int kQuickFramesToDistrust = 30;
constexpr Uint32 kPausedWaitMs = 250;
constexpr int kMinWindowWidth = 320, kMinWindowHeight = 180;
constexpr int kIconSize = 128;
// As the game's popup backdrops and story dimmer (black at 0.6) darken what lies under them.
constexpr Color kDimmedToggle{0.4f, 0.4f, 0.4f, 1};

}  // namespace

Warn warnOrStderr(Warn warn) {
  if (warn) return warn;
  return [](const std::string& line) { std::cerr << "heartwood: " << line << '\n'; };
}

Vec2 toggleCentre(const DesktopOptions& o, const View& view) {
  const Vec2 d = view.shift(Anchor::TopRight);
  return {o.muteButtonCentre.x + d.x, o.muteButtonCentre.y + d.y};
}

std::vector<Bar> focusRing(const FocusBox& box) {
  constexpr float kGap = 6, kDark = 4, kLight = 6;
  constexpr Color kDarkRing{0.18f, 0.1f, 0.14f, 1}, kLightRing{1, 0.93f, 0.5f, 1};
  std::vector<Bar> ring;
  // Four bars a frame, the light one outside the dark one.
  auto frame = [&](float inset, float width, Color color) {
    const float w = box.size.x + 2 * inset, h = box.size.y + 2 * inset;
    const Vec2 c = box.centre;
    for (const auto& [centre, size] :
         {std::pair<Vec2, Vec2>{{c.x, c.y + h / 2 + width / 2}, {w + 2 * width, width}},
          {{c.x, c.y - h / 2 - width / 2}, {w + 2 * width, width}},
          {{c.x - w / 2 - width / 2, c.y}, {width, h}},
          {{c.x + w / 2 + width / 2, c.y}, {width, h}}})
      ring.push_back({centre, size, color});
  };
  frame(kGap, kDark, kDarkRing);
  frame(kGap + kDark, kLight, kLightRing);
  return ring;
}

std::vector<DrawItem> muteToggle(const DesktopOptions& o, const View& view, bool muted,
                                 bool pressed, bool dimmed) {
  const Vec2 c = toggleCentre(o, view);
  if (dimmed && o.gameControlIn &&
      o.gameControlIn(Box::around(c, {o.muteButtonSize, o.muteButtonSize})))
    return {};
  std::vector<DrawItem> toggle = {picture(pressed ? "round_button_pressed" : "round_button", c,
                                          {o.muteButtonSize, o.muteButtonSize}),
                                  picture(muted ? "icon_sound_off" : "icon_sound_on", c,
                                          {o.muteButtonSize * 0.6f, o.muteButtonSize * 0.6f})};
  if (dimmed)
    for (DrawItem& d : toggle) d.color = kDimmedToggle;
  return toggle;
}

DesktopBackend::DesktopBackend(DesktopOptions options)
    : options_(std::move(options)), warn_(warnOrStderr(options_.warn)), audio_(warn_) {}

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

  // The settings first: the sound toggle the first frame shows says whether the sound is off.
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
    painter_->preload(withOwnControls(options_.firstItems(seen), seen, false), seen);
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
  vsync_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC);

  painter_->setRenderer(renderer_);
  if (!painter_->openFont(options_.fontFile, error)) return Opened::Failed;
  retained_ = std::make_unique<RetainedFrame>(renderer_, *painter_);
  // While the first pictures are still being drawn, the time goes on making ready to show them.
  if (painter_->rasterising()) retained_->prime(pixelW_, pixelH_);
  displayFrame_ = kDisplayFrame;
  SDL_DisplayMode mode;
  const int display = SDL_GetWindowDisplayIndex(window_);
  if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 && mode.refresh_rate > 0)
    displayFrame_ = 1.0 / mode.refresh_rate;
  return Opened::Ok;
}

void DesktopBackend::setMuted(bool muted) {
  audio_.setMuted(muted);
  if (settings_) settings_->setInt(kMutedKey, muted ? 1 : 0);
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
    restart_ = true;
    if (exposed_) present(shown_);
    SDL_WaitEventTimeout(nullptr, kPausedWaitMs);
  }
  const double tick = static_cast<double>(SDL_GetPerformanceFrequency());
  Uint64 now = SDL_GetPerformanceCounter();
  if (restart_) {
    restart_ = false;
    frameSeconds = 0;
  } else {
    double elapsed = static_cast<double>(now - lastTick_) / tick;
    // Some drivers (software GL, say) claim vsync and return at once: after a run of such
    // frames, pace them ourselves.
    if (vsync_ && presented_) {
      quickFrames_ = elapsed < kImpossiblyQuick ? quickFrames_ + 1 : 0;
      if (quickFrames_ >= kQuickFramesToDistrust) vsync_ = false;
    }
    // Without vsync, and after a frame that showed nothing (so nothing waited for the
    // display), keep to the display's rate rather than spin: each frame waits for its turn.
    if (!vsync_ || !presented_) {
      const auto period = static_cast<Uint64>(displayFrame_ * tick);
      // Turns follow each other a period apart, so waits cut to whole milliseconds even out.
      Uint64 turn = deadline_ + period;
      if (turn + period < now || turn > lastTick_ + 2 * period) turn = lastTick_ + period;
      deadline_ = turn;
      if (now < turn) {
        SDL_Delay(static_cast<Uint32>(static_cast<double>(turn - now) * 1000 / tick));
        now = SDL_GetPerformanceCounter();
      }
      elapsed = static_cast<double>(now - lastTick_) / tick;
    } else {
      deadline_ = now;
    }
    frameSeconds = std::min(elapsed, kLongestFrame);
    // The notice goes by the clock, not by game time.
    notice_.advance(elapsed);
  }
  lastTick_ = now;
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

std::vector<DrawItem> DesktopBackend::withOwnControls(std::vector<DrawItem> items, const View& seen,
                                                      bool dimmed) const {
  if (options_.looks) options_.looks(items);
  for (DrawItem& d : muteToggle(options_, seen, muted(), toggleHeld_ && toggleHover_, dimmed))
    items.push_back(std::move(d));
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
  // Decided as the picture is drawn, since the player taps what the picture shows.
  const View seen = view();
  toggleLive_ = !options_.gameTakesTapAt || !options_.gameTakesTapAt(toggleCentre(options_, seen));
  const std::vector<DrawItem> all = withOwnControls(items, seen, !toggleLive_);
  const bool changed = retained_->update(all, seen);
  // The focus ring is drawn over the kept picture, as the notice is; it moving is a change.
  std::optional<FocusBox> ring = options_.focusRing ? options_.focusRing() : std::nullopt;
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

bool DesktopBackend::pump(std::vector<PointerEvent>& events) {
  if (settings_) {
    // The game's settings panel may have changed the sound setting.
    if (const bool muted = settings_->getInt(kMutedKey) != 0; muted != audio_.muted())
      audio_.setMuted(muted);
    // A setting the file could not take yet (another copy held it) goes in once it can; the
    // store itself decides when to try again.
    settings_->retry([](std::string_view, int32_t) {});
  }
  SDL_Event e;
  while (!quit_ && SDL_PollEvent(&e)) handle(e, events);
  // The size changes only as SDL handles the window's events: asked once a frame.
  measure();
  return !quit_;
}

void DesktopBackend::handle(const SDL_Event& e, std::vector<PointerEvent>& events) {
  switch (e.type) {
    case SDL_QUIT:
      quit_ = true;
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      minimised_ = true;
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      minimised_ = false;
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      if (retained_) retained_->reset();
      if (painter_) painter_->dropTextures();
      exposed_ = true;
      break;
    case SDL_WINDOWEVENT:
      // Only this window's focus and state pause the game (a message box of ours is another).
      if (e.window.windowID != SDL_GetWindowID(window_)) break;
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
          focused_ = false;
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          focused_ = true;
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
          minimised_ = true;
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
          minimised_ = false;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
          exposed_ = true;
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          exposed_ = true;
          measure();  // for the pointer events after it
          break;
      }
      break;
    case SDL_KEYDOWN:
      if (!e.key.repeat) key(e.key.keysym.sym, e.key.keysym.mod);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID &&
          e.button.windowID == SDL_GetWindowID(window_))
        pointer(e.type == SDL_MOUSEBUTTONDOWN ? PointerAction::Down : PointerAction::Up,
                {static_cast<float>(e.button.x), static_cast<float>(e.button.y)}, events);
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which != SDL_TOUCH_MOUSEID && e.motion.windowID == SDL_GetWindowID(window_))
        pointer(PointerAction::Move,
                {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)}, events);
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Only the first finger down is the pointer, until it lifts.
      if (e.type == SDL_FINGERDOWN && !finger_) finger_ = e.tfinger.fingerId;
      if (!finger_ || *finger_ != e.tfinger.fingerId) break;
      const Vec2 at{e.tfinger.x * static_cast<float>(windowW_),
                    e.tfinger.y * static_cast<float>(windowH_)};
      const PointerAction action = e.type == SDL_FINGERDOWN ? PointerAction::Down
                                   : e.type == SDL_FINGERUP ? PointerAction::Up
                                                            : PointerAction::Move;
      if (e.type == SDL_FINGERUP) finger_.reset();
      pointer(action, at, events);
      break;
    }
  }
}

void DesktopBackend::key(SDL_Keycode key, Uint16 mod) {
  switch (key) {
    case SDLK_TAB:
      if (options_.onFocusKey)
        options_.onFocusKey((mod & KMOD_SHIFT) ? FocusKey::Previous : FocusKey::Next);
      break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
    case SDLK_SPACE:
      if (options_.onFocusKey) options_.onFocusKey(FocusKey::Press);
      break;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
      if (options_.onBack) options_.onBack();
      break;
    case SDLK_m:
      setMuted(!muted());
      break;
    case SDLK_F11:
      SDL_SetWindowFullscreen(window_, fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
      break;
  }
}

bool DesktopBackend::onToggle(Vec2 p) const {
  const float half = options_.muteButtonSize / 2;
  const Vec2 c = toggleCentre(options_, view());
  return std::abs(p.x - c.x) <= half && std::abs(p.y - c.y) <= half;
}

void DesktopBackend::pointer(PointerAction action, Vec2 windowPoint,
                             std::vector<PointerEvent>& events) {
  const Vec2 canvas =
      view().toCanvas(windowToPixels(windowPoint, windowW_, windowH_, pixelW_, pixelH_));

  // A press on the notice closes it, and it and its release stay from the game, as do those
  // of a press on the sound toggle. The notice lies on top, so it is asked first.
  if (action == PointerAction::Down && notice_.hit(canvas)) {
    notice_.dismiss();
    noticeHeld_ = true;
    return;
  }
  if (noticeHeld_) {
    if (action == PointerAction::Up) noticeHeld_ = false;
    return;
  }
  // A press that starts on the sound toggle belongs to it until the release; releasing over
  // the toggle flips it. A dimmed toggle leaves the press to what the game has there.
  if (action == PointerAction::Down && toggleLive_ && onToggle(canvas)) {
    toggleHeld_ = toggleHover_ = true;
    return;
  }
  if (toggleHeld_) {
    toggleHover_ = onToggle(canvas);
    if (action == PointerAction::Up) {
      toggleHeld_ = false;
      if (toggleHover_) setMuted(!muted());
    }
    return;
  }
  // Moves between frames only matter where they end.
  if (action == PointerAction::Move && !events.empty() &&
      events.back().action == PointerAction::Move) {
    events.back().position = canvas;
    return;
  }
  events.push_back({action, canvas});
}

}  // namespace hw::sdl

namespace hw::sdl {

std::unique_ptr<PreferenceStore> openSettings(const std::string& dataDir, NoticeQueue* notices,
                                              const Warn& warn) {
  if (dataDir.empty()) return std::make_unique<MemoryPreferenceStore>();
  const Warn say = warnOrStderr(warn);
  return std::make_unique<FilePreferenceStore>(
      dataDir + "/settings.db",
      [say, notices](const StoreWarning& warning) {
        say(warning.detail);
        if (notices && !warning.player.empty()) notices->push(warning.player);
      },
      StoreHolds::SoundSetting);
}

}  // namespace hw::sdl
