/*
 * Runs a small window with an event loop of its own. showMessage opens it, then repeats pump,
 * draw, present and wait until pump returns false; the destructor releases whatever open managed
 * to create, so the early returns need no cleanup. Drawing and hit testing both go through view,
 * read afresh from the renderer each time, so OK is hit where it is drawn. They also share
 * okHeld_: pump sets it and draw shows the button pressed.
 */
#include "platform/sdl/message.h"

#include <cmath>
#include <iostream>
#include <utility>

#include "engine/engine.h"
#include "game/content/words.h"
#include "platform/sdl/input.h"

namespace hw::sdl {

namespace {

// A quarter of the game's window: the message is laid out on the game's canvas and shown at
// half its size.
constexpr int kWidth = 640, kHeight = 360;
constexpr float kTextSize = 40;
// Leaves 50 canvas units on each side inside the popup, which is 1180 wide.
constexpr float kTextWidth = 1080;
constexpr Color kInk{0.4f, 0.333f, 0.267f, 1};
constexpr Uint32 kWaitMs = 250;

// The edges count as inside: x from 490 to 790, y from 110 to 230.
bool onOk(Vec2 p) {
  return std::abs(p.x - MessageWindow::kOkCentre.x) <= MessageWindow::kOkSize.x / 2 &&
         std::abs(p.y - MessageWindow::kOkCentre.y) <= MessageWindow::kOkSize.y / 2;
}

}  // namespace

MessageWindow::MessageWindow(const DesktopOptions& options, std::vector<std::string> lines)
    : options_(options), lines_(std::move(lines)) {}

MessageWindow::~MessageWindow() {
  // The painter was given the renderer, and the renderer draws in the window, so they are released
  // in this order.
  painter_.reset();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

DesktopBackend::Opened MessageWindow::open(std::string& error) {
  using Opened = DesktopBackend::Opened;
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  // Lets the click that brings the window to the front also press OK.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  if (const Opened started = startVideo(error); started != Opened::Ok) return started;
  // Set only after success, so the destructor never quits a video subsystem this object did not
  // start.
  videoStarted_ = true;
  window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             kWidth, kHeight, SDL_WINDOW_ALLOW_HIGHDPI);
  // Counted as no display, so showMessage returns kExitNoDisplay without printing this error.
  if (!window_) {
    error = SDL_GetError();
    return Opened::NoDisplay;
  }
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) {
    error = std::string("cannot draw in the window: ") + SDL_GetError();
    return Opened::Failed;
  }
  painter_ = std::make_unique<Painter>(renderer_, options_.assetsDir, warnOrStderr(options_.warn));
  if (!painter_->openFont(options_.fontFile, error)) return Opened::Failed;
  return Opened::Ok;
}

View MessageWindow::view() const {
  int w = 0, h = 0;
  if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
  return fitView(static_cast<float>(w), static_cast<float>(h));
}

bool MessageWindow::pump() {
  SDL_Event e;
  while (!closed_ && SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        closed_ = true;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) closed_ = true;
        break;
      case SDL_KEYDOWN:
        switch (e.key.keysym.sym) {
          case SDLK_RETURN:
          case SDLK_KP_ENTER:
          case SDLK_ESCAPE:
          case SDLK_AC_BACK:
            closed_ = true;
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (e.button.button != SDL_BUTTON_LEFT) break;
        int ww = 0, wh = 0, pw = 0, ph = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        SDL_GetRendererOutputSize(renderer_, &pw, &ph);
        // On a screen with two pixels to a point, a click at (320, 275) is pixel (640, 550) and
        // canvas (640, 170), the centre of OK, since canvas y runs up.
        const Vec2 at = view().toCanvas(windowToPixels(
            {static_cast<float>(e.button.x), static_cast<float>(e.button.y)}, ww, wh, pw, ph));
        // As a button: pressed and released on OK.
        if (e.type == SDL_MOUSEBUTTONDOWN) {
          okHeld_ = onOk(at);
        } else {
          // A press begun elsewhere left okHeld_ false, so sliding onto OK and letting go does
          // nothing; sliding off before the release cancels the press.
          if (okHeld_ && onOk(at)) closed_ = true;
          okHeld_ = false;
        }
        break;
      }
    }
  }
  return !closed_;
}

void MessageWindow::draw() {
  if (!painter_) return;
  std::string text;
  for (const std::string& line : lines_) text += (text.empty() ? "" : "\n") + line;
  DrawItem ok = picture("button", kOkCentre, kOkSize);
  if (okHeld_) ok.look = DrawItem::Look::Pressed;
  painter_->draw({picture("background", {kCanvasWidth / 2, kCanvasHeight / 2}, {1280, 720}),
                  picture("popup", {640, 380}, {1180, 640}),
                  words(std::move(text), {640, 430}, kTextSize, kTextWidth, kInk), ok,
                  words(std::string(game::words::tr("OK")), kOkCentre, 56, 0, {1, 1, 1, 1})},
                 view());
}

SDL_Surface* MessageWindow::capture() const {
  return readPixels(renderer_);
}

int showMessage(const DesktopOptions& options, const std::vector<std::string>& lines) {
  MessageWindow message(options, lines);
  std::string error;
  switch (message.open(error)) {
    case DesktopBackend::Opened::Ok:
      break;
    case DesktopBackend::Opened::NoDisplay:
      return kExitNoDisplay;
    case DesktopBackend::Opened::Failed:
      std::cerr << "heartwood: " << error << '\n';
      return 1;
  }
  SDL_RaiseWindow(message.window());
  // Drawn again whenever something happens, and now and then: there is nothing to animate.
  while (message.pump()) {
    message.draw();
    SDL_RenderPresent(SDL_GetRenderer(message.window()));
    // Given a null event, SDL leaves what arrived in its queue for the next pump to handle; with
    // nothing waiting, this returns after 250 ms and the window is redrawn.
    SDL_WaitEventTimeout(nullptr, kWaitMs);
  }
  return 0;
}

}  // namespace hw::sdl
