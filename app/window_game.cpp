/*
 * Hands each call from the window on to the session, the keyboard focus or the play record, and
 * skips the record when there is none.
 */
#include "app/window_game.h"

#include "game/access/looks.h"

namespace app {

WindowGame::WindowGame(game::Session& session, const hw::PreferenceStore& settings,
                       PlayRecord* record)
    : session_(session), settings_(settings), record_(record), keys_(session.engine()) {
  if (record_) keys_.tell(record_->keys());
}

void WindowGame::back() {
  // Recorded before the session acts on it.
  if (record_) record_->back();
  session_.back();
}

void WindowGame::focusKey(hw::sdl::FocusKey key) {
  switch (key) {
    case hw::sdl::FocusKey::Next:
      keys_.next();
      break;
    case hw::sdl::FocusKey::Previous:
      keys_.previous();
      break;
    case hw::sdl::FocusKey::Press:
      keys_.press();
      break;
  }
}

void WindowGame::soundKey() {
  session_.toggleSound();
}

std::optional<hw::sdl::FocusBox> WindowGame::focusRing() {
  // With nothing focused there is no box to give, so the caller gets nullopt.
  const game::access::Control* c = keys_.focused();
  if (!c) return std::nullopt;
  return hw::sdl::FocusBox{c->centre, c->size};
}

void WindowGame::looks(std::vector<hw::DrawItem>& items) {
  // The looks are read from the settings on every call, so a changed setting shows the next time
  // items are passed in.
  game::applyLooks(items, game::Looks::from(settings_));
}

void WindowGame::beforeFrame(const std::vector<hw::PointerEvent>& events, double seconds) {
  if (record_) record_->frame(events, seconds);
}

void WindowGame::afterFrame() {
  keys_.afterFrame();
}

}  // namespace app
