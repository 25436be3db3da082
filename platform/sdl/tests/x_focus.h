// Focus and clicks as the X server delivers them, for the tests of a window that another
// window took the focus from. Kept apart: X11's headers define names (None, Status, Bool)
// that clash with everything else.
#pragma once

#include <SDL.h>

namespace hw::sdl::testing {

// Whether the windows are on an X display these helpers can reach.
bool onX11(SDL_Window* window);
// Gives `window` the input focus and waits until the server has done it.
bool focusOn(SDL_Window* window);
// Moves the pointer over `window`, to window point (x, y), as the player's hand would.
bool pointTo(SDL_Window* window, int x, int y);
// Gives `window` the focus and, at once, a left press and release at window point (x, y), as a
// player's click on a window in the background arrives; both are queued before SDL reads any.
bool focusAndClick(SDL_Window* window, int x, int y);

}  // namespace hw::sdl::testing
