// The window: feeds the engine time and pointer events, draws what it hands back, plays its
// sounds (muted as the settings say), looks after the player's keys (fullscreen, back, the
// sound's M) and shows the player's notices over the game.
#pragma once

#include <SDL.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform.h"
#include "engine/prefs.h"
#include "platform/sdl/audio.h"
#include "platform/sdl/desktop.h"
#include "platform/sdl/driver_load.h"
#include "platform/sdl/focus_ring.h"
#include "platform/sdl/notice.h"
#include "platform/sdl/pacing.h"
#include "platform/sdl/painter.h"
#include "platform/sdl/retained.h"
#include "platform/sdl/settings.h"

namespace hw::sdl {

class DesktopBackend : public SoundPlayer {
 public:
  enum class Opened { Ok, NoDisplay, Failed };

  // `game` answers what only the game knows (its back action, focus, looks); null: nothing.
  explicit DesktopBackend(DesktopOptions options, DesktopGame* game = nullptr);
  ~DesktopBackend() override;
  DesktopBackend(const DesktopBackend&) = delete;
  DesktopBackend& operator=(const DesktopBackend&) = delete;

  // Opens the window, its renderer, the font, the sound and the settings. Anything but Ok comes
  // with the reason in `error`.
  Opened open(std::string& error);

  // --- the loop: nextFrame, the engine's frame, present
  // Fills in the next frame's time and pointer events; false once the player has quit. Waits
  // while the game is paused (window minimised or not focused), so no game time passes then.
  // The frame time is what really passed, at most 0.1 s, and 0 for the first frame after a
  // pause.
  // A frame that presented nothing is paced here to the display's rate, as vsync would.
  bool nextFrame(double& frameSeconds, std::vector<PointerEvent>& events);
  // Draws and shows `items`; a frame that looks as the one shown is neither drawn nor shown.
  void present(const std::vector<DrawItem>& items);
  // The engine's sound player.
  void play(std::string_view clip) override { audio_.play(clip); }

  // --- the parts of a frame
  // Handles every waiting event, adding the game's pointer events; false once the player quit.
  bool pump(std::vector<PointerEvent>& events);
  // Draws the game and any notice into the window's back buffer without showing
  // it. New notices are taken from the options' queue here, so a line that arrived during the
  // game's frame is in the picture of that frame. Only what changed since the last draw is
  // painted; false when nothing did (and then the back buffer is left as it was).
  bool draw(const std::vector<DrawItem>& items);
  // The picture as drawn, as RGBA32 pixels; the caller frees it. Null if it cannot be read.
  SDL_Surface* capture();
  // Whether the last frame was shown (presented), and the kept picture itself.
  bool presented() const { return presented_; }
  const RetainedFrame* retained() const { return retained_.get(); }

  bool paused() const { return minimised_ || !focused_; }
  // As the settings' "muted" said when the last events were pumped.
  bool muted() const { return audio_.muted(); }
  bool fullscreen() const;
  SDL_Window* window() const { return window_; }
  // The window's view of the canvas, which the engine is handed before each frame.
  View view() const;
  const Audio& audio() const { return audio_; }
  const NoticeBoard& notice() const { return notice_; }

 private:
  void handle(const SDL_Event& event, std::vector<PointerEvent>& events);
  // Takes the window's size, in points and in pixels, as SDL has it after its events.
  void measure();
  void key(SDL_Keycode key, Uint16 mod);
  void pointer(PointerAction action, Vec2 windowPoint, std::vector<PointerEvent>& events);
  void showPicture();
  void setIcon();
  // The game's items as the player's looks change them.
  std::vector<DrawItem> withLooks(std::vector<DrawItem> items);

  DesktopOptions options_;
  DesktopGame& game_;
  Warn warn_;
  DriverLoad driver_;
  bool eventsStarted_ = false;
  bool videoStarted_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  int windowW_ = 0, windowH_ = 0;            // the window's size in points, as last measured
  int pixelW_ = 0, pixelH_ = 0;              // and in pixels
  FramePacer pacer_{1000, 1.0 / 60, false};  // made again for the display as the window opens
  std::unique_ptr<Painter> painter_;
  std::unique_ptr<RetainedFrame> retained_;
  bool backBufferDrawn_ = false;  // the back buffer holds the picture, not yet presented
  bool noticeDrawn_ = false;      // the picture shows the notice
  std::optional<FocusBox> ring_;  // the focus ring the picture shows, if any
  bool presented_ = false;        // the last frame was shown
  bool shownOnce_ = false;        // a frame was
  bool afterFirstFrame_ = false;  // the icon set and the sound opened, after the first frame
  Audio audio_;
  std::unique_ptr<PreferenceStore> ownSettings_;
  PreferenceStore* settings_ = nullptr;  // the caller's, or our own

  bool quit_ = false;
  bool focused_ = true;
  bool minimised_ = false;
  bool exposed_ = false;                // the window needs drawing again while paused
  std::optional<SDL_FingerID> finger_;  // the touch that acts as the pointer
  NoticeBoard notice_;
  bool noticeHeld_ = false;      // a press that closed the notice, until its release
  std::vector<DrawItem> shown_;  // the game's last draw list
};

// Starts SDL's video on a display, or says in `error` why there is none (Opened::NoDisplay);
// whoever gets Ok quits the video subsystem when done.
DesktopBackend::Opened startVideo(std::string& error);

}  // namespace hw::sdl
