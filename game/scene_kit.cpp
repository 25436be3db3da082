/*
 * Builds the canvas objects that the scenes are assembled from, in layers. The picture builder
 * makes a child object with an image, and the buttons, backdrops, scenery and popups all start
 * from it; words go through the caption builder. Each builder returns a reference to what it made,
 * so callers can go on to bind, anchor or add children. Positions are local to the parent.
 */
#include "game/scene_kit.h"

#include <utility>

#include "engine/engine.h"

namespace game {

hw::SceneObject& picture(hw::SceneObject& parent, std::string name, hw::Vec3 pos, hw::Vec2 size,
                         bool active, std::string sprite) {
  hw::SceneObject& o = parent.addChild(std::move(name), pos);
  o.size = size;
  // The name was moved into the object above, so the fallback reads it back from there.
  o.addImage().sprite = sprite.empty() ? o.name() : std::move(sprite);
  o.setActive(active);
  return o;
}

hw::SceneObject& text(hw::SceneObject& parent, std::string name, hw::Vec3 pos, hw::Vec2 size,
                      std::string value, float fontSize, hw::Color color) {
  hw::SceneObject& o = parent.addChild(std::move(name), pos);
  o.size = size;
  caption(o, std::move(value), fontSize, color);
  return o;
}

hw::TextLabel& caption(hw::SceneObject& o, std::string value, float fontSize, hw::Color color) {
  hw::TextLabel& label = o.addLabel(std::move(value));
  label.fontSize = fontSize;
  label.setColor(color);
  return label;
}

hw::SceneObject& button(hw::SceneObject& parent, std::string name, hw::Vec3 pos, hw::Vec2 size,
                        std::string caption, hw::Behaviour& target, std::string_view operation,
                        bool active) {
  hw::SceneObject& o = picture(parent, std::move(name), pos, size, active, "button");
  // The parameter hides the function of the same name, hence the qualifier.
  game::caption(o, std::move(caption), 30, kWhite).margin = kCaptionMargin;
  o.addButton().bind(target, operation);
  return o;
}

hw::SceneObject& iconButton(hw::SceneObject& parent, std::string name, hw::Vec3 pos,
                            std::string icon, hw::Behaviour& target, std::string_view operation,
                            bool active, float side) {
  hw::SceneObject& o = picture(parent, std::move(name), pos, {side, side}, active, "round_button");
  o.addButton().bind(target, operation);
  // The icon takes two thirds of the face: 64 units on a 96 button.
  const float inner = side * 2 / 3;
  picture(o, "Icon", {}, {inner, inner}, true, std::move(icon));
  return o;
}

hw::SceneObject& backdrop(hw::SceneObject& parent, std::string name, std::string sprite,
                          bool active) {
  hw::SceneObject& o =
      picture(parent, std::move(name), kCentre, {1280, 720}, active, std::move(sprite));
  o.anchor = hw::Anchor::Screen;
  return o;
}

hw::SceneObject& scenery(hw::Scene& scene, std::string sprite) {
  // Centred on x 640, y 360, it spans x -480 to 1760 and y -280 to 1000.
  return picture(scene.root(), "Background", kCentre, kSceneryBleed, true, std::move(sprite));
}

void blockClicks(hw::SceneObject& o) {
  // Bound to no operation, so a click it takes calls nothing.
  o.addButton();
}

hw::SceneObject& modal(hw::SceneObject& parent, std::string name, std::string panelName,
                       hw::Vec2 panelSize, std::string panelSprite) {
  // Starts inactive by the default argument; the panel below is active, so showing the popup shows
  // both.
  hw::SceneObject& popup = backdrop(parent, std::move(name), "dim");
  popup.image()->setColor(kDim);
  blockClicks(popup);
  picture(popup, std::move(panelName), {}, panelSize, true, std::move(panelSprite));
  return popup;
}

}  // namespace game
