// Small builders the scenes are written with: pictures, texts and buttons on the canvas.
#pragma once

#include <string>
#include <string_view>

#include "engine/behaviour.h"
#include "engine/scene_object.h"

namespace hw {
class Scene;
}

namespace game {

inline constexpr hw::Vec3 kCentre{640, 360, 0};
inline constexpr hw::Color kDim{0, 0, 0, 0.6f};
// Words on the light panels and the sky: the art's cocoa brown. Captions on buttons and words
// over a dark backdrop stay white.
inline constexpr hw::Color kInk{0.4f, 0.333f, 0.267f, 1};
inline constexpr hw::Color kWhite{1, 1, 1, 1};
// A button's caption keeps this far from the edges of its face.
inline constexpr float kCaptionMargin = 14;
// Words over a busy picture or the grass (the book's page slots, the developer's marker): a
// deeper cocoa, for contrast.
inline constexpr hw::Color kDeepInk{0.227f, 0.157f, 0.125f, 1};  // #3A2820
// The scenery's pictures reach past the canvas on every side, so a screen of another shape
// (from 4:3 to wider than 21:9) shows more of the clearing instead of bars.
inline constexpr hw::Vec2 kSceneryBleed{2240, 1280};
// A control is never smaller than this across: 44 CSS pixels on a 640 x 360 phone screen.
inline constexpr float kTouchSide = 88;

// A picture; its sprite takes the object's name unless given.
hw::SceneObject& picture(hw::SceneObject& parent, std::string name, hw::Vec3 pos, hw::Vec2 size,
                         bool active, std::string sprite = {});

hw::SceneObject& text(hw::SceneObject& parent, std::string name, hw::Vec3 pos, hw::Vec2 size,
                      std::string value, float fontSize = 32, hw::Color color = kInk);

// Puts words on an object that already has a picture.
hw::TextLabel& caption(hw::SceneObject& o, std::string value, float fontSize,
                       hw::Color color = kInk);

// A wide button with a caption, calling `operation` of `target`.
hw::SceneObject& button(hw::SceneObject& parent, std::string name, hw::Vec3 pos, hw::Vec2 size,
                        std::string caption, hw::Behaviour& target, std::string_view operation,
                        bool active = true);

// A round button showing an icon, `side` units across (96 unless given), calling `operation`
// of `target`.
hw::SceneObject& iconButton(hw::SceneObject& parent, std::string name, hw::Vec3 pos,
                            std::string icon, hw::Behaviour& target, std::string_view operation,
                            bool active = true, float side = 96);

// A picture over the whole canvas that stretches to the whole screen (engine/view.h).
hw::SceneObject& backdrop(hw::SceneObject& parent, std::string name, std::string sprite,
                          bool active = false);

// The scene's "Background": its scenery picture, centred, reaching past the canvas.
hw::SceneObject& scenery(hw::Scene& scene, std::string sprite);

// A popup's backdrop takes the clicks that miss the popup's own buttons.
void blockClicks(hw::SceneObject& o);

// A popup over the whole screen: a dimmed backdrop that takes every click it covers, and the
// popup's own picture `panelName` (`panelSprite`, `panelSize`) in the middle. The popup's
// controls go under the returned object, after the panel. Hidden until shown.
hw::SceneObject& modal(hw::SceneObject& parent, std::string name, std::string panelName,
                       hw::Vec2 panelSize, std::string panelSprite);

}  // namespace game
