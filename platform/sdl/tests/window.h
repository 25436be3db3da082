// Shared by the tests that open a real window.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/sdl/backend.h"

namespace hw::sdl::testing {

// Sound goes to SDL's dummy driver; with no display the test is skipped (ctest runs these
// under xvfb-run). The caller returns at once when IsSkipped().
inline void needWindow() {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
    GTEST_SKIP() << "no display; ctest runs these under xvfb-run";
}

// Resizes the window and waits until the X server has done it; then lets the drawable follow
// (it takes the new size at the next swap) and drops what the server said meanwhile (where its
// own pointer is, among others), so a test sees only its own events. False if it never did.
inline bool resizeWindow(DesktopBackend& backend, int w, int h) {
  SDL_SetWindowSize(backend.window(), w, h);
  std::vector<PointerEvent> ignored;
  for (int i = 0; i < 200; ++i) {
    backend.pump(ignored);
    int ww = 0, wh = 0;
    SDL_GetWindowSize(backend.window(), &ww, &wh);
    if (ww == w && wh == h) {
      backend.present({});
      for (int j = 0; j < 5; ++j) {
        SDL_Delay(10);
        backend.pump(ignored);
      }
      return true;
    }
    SDL_Delay(10);
  }
  return false;
}

}  // namespace hw::sdl::testing
