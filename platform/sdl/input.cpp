#include "platform/sdl/input.h"

#include <optional>
#include <string_view>
#include <vector>

#include "platform/sdl/backend.h"

namespace hw::sdl {

namespace {
float ratio(int to, int from) {
  return from > 0 ? static_cast<float>(to) / static_cast<float>(from) : 1.0f;
}
}  // namespace

Vec2 windowToPixels(Vec2 point, int windowWidth, int windowHeight, int pixelWidth,
                    int pixelHeight) {
  return {point.x * ratio(pixelWidth, windowWidth), point.y * ratio(pixelHeight, windowHeight)};
}

// The window's events, as DesktopBackend handles them.

bool DesktopBackend::pump(std::vector<PointerEvent>& events) {
  if (settings_) {
    // The game writes the sound setting (its toggle, its settings panel); the sound follows.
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
      game_.focusKey((mod & KMOD_SHIFT) ? FocusKey::Previous : FocusKey::Next);
      break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
    case SDLK_SPACE:
      game_.focusKey(FocusKey::Press);
      break;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
      game_.back();
      break;
    case SDLK_m:
      game_.soundKey();
      break;
    case SDLK_F11:
      SDL_SetWindowFullscreen(window_, fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
      break;
  }
}

void DesktopBackend::pointer(PointerAction action, Vec2 windowPoint,
                             std::vector<PointerEvent>& events) {
  const Vec2 canvas =
      view().toCanvas(windowToPixels(windowPoint, windowW_, windowH_, pixelW_, pixelH_));

  // A press on the notice closes it, and it and its release stay from the game.
  if (action == PointerAction::Down && notice_.hit(canvas)) {
    notice_.dismiss();
    noticeHeld_ = true;
    return;
  }
  if (noticeHeld_) {
    if (action == PointerAction::Up) noticeHeld_ = false;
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
