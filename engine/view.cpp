/*
 * Fits the canvas to a screen and converts points and boxes between the two. fitView computes the
 * scale, matrix and visible and safe boxes once, and the other View methods only read them.
 * canvasOnScreen supplies the margins those boxes start from, while shift and place use the
 * finished boxes to move or stretch anchored objects.
 */
#include "engine/view.h"

#include <algorithm>

namespace hw {

// Negative sizes count by magnitude, keeping left <= right and bottom <= top, which contains
// relies on.
Box Box::around(Vec2 centre, Vec2 size) {
  const float w = (size.x < 0 ? -size.x : size.x) / 2, h = (size.y < 0 ? -size.y : size.y) / 2;
  return {centre.x - w, centre.y - h, centre.x + w, centre.y + h};
}

View fitView(float width, float height, Insets insets, bool turnUpright) {
  View v;
  v.screen = {width, height};
  v.insets = insets;
  v.turned = turnUpright && height > width;
  // The screen as the canvas sees it: turned, its height runs along the canvas's x.
  const float across = v.turned ? height : width, up = v.turned ? width : height;
  // The insets by canvas edge: turned, the screen's top is the canvas's left, its right the
  // canvas's top.
  const Insets edge =
      v.turned ? Insets{insets.top, insets.right, insets.bottom, insets.left} : insets;
  // Returning here avoids dividing by a zero scale below; visible and safe keep their full-canvas
  // defaults.
  if (!(across > 0) || !(up > 0)) {
    v.scale = 0;
    v.toScreenMatrix = {0, 0, 0, 0, 0, 0};
    return v;
  }
  v.scale = std::min(across / kCanvasWidth, up / kCanvasHeight);
  const float s = v.scale;
  // canvasOnScreen reads screen, turned and scale, so all three must be set first.
  const ScreenRect canvas = v.canvasOnScreen();
  // The margins beside the canvas, along the canvas's own x and y.
  const float mx = v.turned ? canvas.y : canvas.x, my = v.turned ? canvas.x : canvas.y;
  // A 1600 x 720 screen has scale 1 and side margins of 160, so visible runs from -160 to 1440
  // across.
  v.visible = {-mx / s, -my / s, kCanvasWidth + mx / s, kCanvasHeight + my / s};
  v.safe = {v.visible.left + edge.left / s, v.visible.bottom + edge.bottom / s,
            v.visible.right - edge.right / s, v.visible.top - edge.top / s};
  // Turned, canvas y drives screen x and canvas x drives screen y: on a 720 x 1280 screen, canvas
  // (0, 720) lands at (720, 0).
  if (v.turned)
    v.toScreenMatrix = {0, s, s, 0, my, mx};
  else
    v.toScreenMatrix = {s, 0, 0, -s, mx, my + kCanvasHeight * s};
  return v;
}

ScreenRect View::canvasOnScreen() const {
  const float across = turned ? screen.y : screen.x, up = turned ? screen.x : screen.y;
  const float w = kCanvasWidth * scale, h = kCanvasHeight * scale;
  const float mx = (across - w) / 2, my = (up - h) / 2;
  return turned ? ScreenRect{my, mx, h, w} : ScreenRect{mx, my, w, h};
}

Vec2 View::toScreen(Vec2 p) const {
  const Affine& m = toScreenMatrix;
  return {m.a * p.x + m.c * p.y + m.e, m.b * p.x + m.d * p.y + m.f};
}

Vec2 View::toCanvas(Vec2 p) const {
  if (!(scale > 0)) return {};
  const Affine& m = toScreenMatrix;
  // This inverts only the two matrix shapes fitView builds, so a change to either must be matched
  // here.
  if (turned) return {(p.y - m.f) / scale, (p.x - m.e) / scale};
  return {(p.x - m.e) / scale, (m.f - p.y) / scale};
}

// Corners appear in both switches and so move on both axes; None and Screen give zero. With no
// margin, a left inset of 44 pixels at scale 1 moves left-anchored objects 44 units inward.
Vec2 View::shift(Anchor anchor) const {
  Vec2 d;
  switch (anchor) {
    case Anchor::Left:
    case Anchor::TopLeft:
    case Anchor::BottomLeft:
      d.x = safe.left;
      break;
    case Anchor::Right:
    case Anchor::TopRight:
    case Anchor::BottomRight:
      d.x = safe.right - kCanvasWidth;
      break;
    default:
      break;
  }
  switch (anchor) {
    case Anchor::Top:
    case Anchor::TopLeft:
    case Anchor::TopRight:
      d.y = safe.top - kCanvasHeight;
      break;
    case Anchor::Bottom:
    case Anchor::BottomLeft:
    case Anchor::BottomRight:
      d.y = safe.bottom;
      break;
    default:
      break;
  }
  return d;
}

Box View::place(Anchor anchor, Box b) const {
  if (anchor == Anchor::Screen) {
    // The canvas edges move out to the screen's, and the rectangle stretches with them.
    const float kx = visible.width() / kCanvasWidth, ky = visible.height() / kCanvasHeight;
    // Stretching uses visible, not safe, so it runs under the insets: with visible from -160 to
    // 1440, kx is 1.25 and a box from 0 to 1280 fills it exactly.
    return {visible.left + b.left * kx, visible.bottom + b.bottom * ky, visible.left + b.right * kx,
            visible.bottom + b.top * ky};
  }
  const Vec2 d = shift(anchor);
  return {b.left + d.x, b.bottom + d.y, b.right + d.x, b.top + d.y};
}

}  // namespace hw
