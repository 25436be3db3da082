// Looking at an ending again: a thumbnail of the gallery opens its picture large in the viewer,
// which lies over the gallery until its own close button (or the back action) closes it.
// Only a thumbnail that is shown can be tapped, so an ending not yet reached never opens.
#pragma once

#include <span>
#include <string_view>

#include "engine/behaviour.h"
#include "engine/math.h"

namespace hw {
class SceneObject;
}

namespace game {

// The largest size of `shape`'s proportions that fits in `room`; nothing for an empty shape.
hw::Vec2 fitInside(hw::Vec2 shape, hw::Vec2 room);

class EndingViewer : public hw::BehaviourOf<EndingViewer> {
 public:
  static constexpr std::string_view kTypeName = "EndingViewer";
  static std::span<const hw::Operation<EndingViewer>> operations();

  hw::SceneObject* Viewer = nullptr;         // the viewing popup, hidden while closed
  hw::SceneObject* ViewerPicture = nullptr;  // the ending, as large as `room` allows
  hw::SceneObject* soundBtntouch = nullptr;
  hw::Vec2 room;

  // Shows the picture of `thumbnail` in its own proportions.
  void open(const hw::SceneObject& thumbnail);
  void CloseViewer();
};

// On a thumbnail: a tap opens the thumbnail's own picture in the viewer.
class EndingThumb : public hw::BehaviourOf<EndingThumb> {
 public:
  static constexpr std::string_view kTypeName = "EndingThumb";
  static std::span<const hw::Operation<EndingThumb>> operations();

  EndingViewer* viewer = nullptr;

  void Open();
};

}  // namespace game
