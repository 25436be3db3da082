// A few words for the player when the game cannot start (it is already open with this saved
// game, say): a small window of its own with the lines and an OK button. It stays until the
// player presses OK, Enter or Esc, or closes it.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/view.h"
#include "platform/sdl/backend.h"
#include "platform/sdl/desktop.h"
#include "platform/sdl/painter.h"

namespace hw::sdl {

class MessageWindow {
 public:
  // The pictures and font come from `options`; `lines` are short, each on a line of its own.
  MessageWindow(const DesktopOptions& options, std::vector<std::string> lines);
  ~MessageWindow();
  MessageWindow(const MessageWindow&) = delete;
  MessageWindow& operator=(const MessageWindow&) = delete;

  DesktopBackend::Opened open(std::string& error);
  // Handles every waiting event; false once the player has closed the message.
  bool pump();
  void draw();
  // What the window shows, as RGBA32 pixels; the caller frees it. Null if it cannot be read.
  SDL_Surface* capture() const;
  SDL_Window* window() const { return window_; }
  View view() const;

  // The OK button, in the canvas units the message is laid out in.
  static constexpr Vec2 kOkCentre{640, 170};
  static constexpr Vec2 kOkSize{300, 120};

 private:
  DesktopOptions options_;
  std::vector<std::string> lines_;
  bool videoStarted_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<Painter> painter_;
  bool closed_ = false;
  bool okHeld_ = false;  // a press that began on OK
};

// Shows the message and waits until the player has read it. Returns 0 then, kExitNoDisplay when
// there is no display (nothing is said: the caller has said it on stderr), 1 on another failure.
int showMessage(const DesktopOptions& options, const std::vector<std::string>& lines);

}  // namespace hw::sdl
