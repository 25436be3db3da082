// The window's input as the game takes it (DesktopBackend::pump, defined beside this): SDL's
// mouse and touch events, in window points, as pointer events in canvas units, less those the
// window keeps for itself (a press on the notice); the keys; the window's own events (focus,
// minimised, resized, the renderer's textures lost).
//
// Window points are what mouse events report; on a high-DPI screen the drawable the picture is
// drawn in has more pixels than the window has points, and the window's view of the canvas
// (engine/view.h) is fitted to the drawable.
#pragma once

#include "engine/math.h"

namespace hw::sdl {

// A window point as a drawable pixel, for screens where the two differ.
Vec2 windowToPixels(Vec2 point, int windowWidth, int windowHeight, int pixelWidth, int pixelHeight);

}  // namespace hw::sdl
