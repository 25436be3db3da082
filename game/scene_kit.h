// Small builders the scenes are written with: pictures, texts and buttons on the canvas.
#pragma once

#include <string>
#include <string_view>

#include "engine/behaviour.h"
#include "engine/scene_object.h"

namespace game {

inline constexpr hw::Vec3 kCentre{640, 360, 0};
inline constexpr hw::Color kDim{0, 0, 0, 0.6f};

// A picture; its sprite takes the object's name unless given.
hw::SceneObject& picture(hw::SceneObject& parent, std::string name, hw::Vec3 pos, hw::Vec2 size,
                         bool active, std::string sprite = {});

hw::SceneObject& text(hw::SceneObject& parent, std::string name, hw::Vec3 pos, hw::Vec2 size,
                      std::string value, float fontSize = 32);

// A wide button with a caption, calling `operation` of `target`.
hw::SceneObject& button(hw::SceneObject& parent, std::string name, hw::Vec3 pos, hw::Vec2 size,
                        std::string caption, hw::Behaviour& target, std::string_view operation,
                        bool active = true);

// A round 96 x 96 button showing an icon, calling `operation` of `target`.
hw::SceneObject& iconButton(hw::SceneObject& parent, std::string name, hw::Vec3 pos,
                            std::string icon, hw::Behaviour& target, std::string_view operation,
                            bool active = true);

// A popup's backdrop takes the clicks that miss the popup's own buttons.
void blockClicks(hw::SceneObject& o);

}  // namespace game
