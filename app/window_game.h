// The game as the window plays it, the one object main hands the window front end: the
// session's back action, the keyboard's focus over its controls (Tab, Shift+Tab, Enter, Space,
// and the ring the window draws), the player's looks from the window's own settings, and the
// record of the play when one is kept (--record, --trace).
#pragma once

#include <optional>
#include <vector>

#include "app/play_record.h"
#include "engine/prefs.h"
#include "game/access/access.h"
#include "game/session.h"
#include "platform/sdl/desktop.h"

namespace app {

class WindowGame : public hw::sdl::DesktopGame {
 public:
  // `settings` are the window's own (where the looks are kept); `record` may be null. All three
  // outlive this.
  WindowGame(game::Session& session, const hw::PreferenceStore& settings,
             PlayRecord* record = nullptr);

  game::access::KeyboardAccess& keys() { return keys_; }

  void back() override;
  void focusKey(hw::sdl::FocusKey key) override;
  void soundKey() override;
  std::optional<hw::sdl::FocusBox> focusRing() override;
  void looks(std::vector<hw::DrawItem>& items) override;
  void beforeFrame(const std::vector<hw::PointerEvent>& events, double seconds) override;
  void afterFrame() override;

 private:
  game::Session& session_;
  const hw::PreferenceStore& settings_;
  PlayRecord* record_;
  game::access::KeyboardAccess keys_;
};

}  // namespace app
