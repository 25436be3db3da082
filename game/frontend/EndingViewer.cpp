/*
 * Copies a tapped thumbnail's picture into the viewer popup, scaled to the room there.
 * `EndingThumb` passes its own object, so both picture and proportions come from the thumbnail.
 */
#include "game/frontend/EndingViewer.h"

#include <algorithm>

#include "engine/scene_object.h"

namespace game {

hw::Vec2 fitInside(hw::Vec2 shape, hw::Vec2 room) {
  // Keeps a zero side out of the divisions below.
  if (shape.x <= 0 || shape.y <= 0) return {};
  // The smaller ratio lets both sides fit: 200 x 100 in 1000 x 600 takes min(5, 6) = 5 and becomes
  // 1000 x 500.
  const float scale = std::min(room.x / shape.x, room.y / shape.y);
  return {shape.x * scale, shape.y * scale};
}

std::span<const hw::Operation<EndingViewer>> EndingViewer::operations() {
  static const hw::Operation<EndingViewer> ops[] = {{"CloseViewer", &EndingViewer::CloseViewer}};
  return ops;
}

void EndingViewer::open(const hw::SceneObject& thumbnail) {
  soundBtntouch->sound()->play();
  ViewerPicture->image()->sprite = thumbnail.image()->sprite;
  ViewerPicture->size = fitInside(thumbnail.size, room);
  Viewer->setActive(true);
}

void EndingViewer::CloseViewer() {
  soundBtntouch->sound()->play();
  Viewer->setActive(false);
}

std::span<const hw::Operation<EndingThumb>> EndingThumb::operations() {
  static const hw::Operation<EndingThumb> ops[] = {{"Open", &EndingThumb::Open}};
  return ops;
}

void EndingThumb::Open() {
  viewer->open(object());
}

}  // namespace game
