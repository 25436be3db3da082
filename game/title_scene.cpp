#include "game/title_scene.h"

#include <string>
#include <string_view>
#include <utility>

#include "engine/engine.h"
#include "game/frontend/Main.h"

namespace game {

namespace {

using hw::SceneObject;
using hw::Vec2;
using hw::Vec3;

// A captioned button calling `operation` of `main`.
SceneObject& button(SceneObject& parent, std::string name, Vec3 pos, Vec2 size, std::string caption,
                    Main& main, std::string_view operation) {
  SceneObject& o = parent.addChild(std::move(name), pos);
  o.size = size;
  o.addImage().sprite = "button";
  o.addLabel(std::move(caption)).fontSize = 40;
  o.addButton().bind(main, operation);
  return o;
}

}  // namespace

// Title and play button down the middle, the info button in the top-right corner clear of the
// popup, and the popup over everything with a backdrop that takes the clicks it covers.
void buildTitleScene(hw::Scene& scene) {
  SceneObject& root = scene.root();

  SceneObject& manager = scene.add("TitleManager");
  Main& main = manager.addBehaviour<Main>();
  SceneObject& sound = manager.addChild("soundBtntouch");
  sound.addSound("btntouch");
  main.soundBtntouch = &sound;

  SceneObject& background = scene.add("Background", {640, 360, 0});
  background.size = {1280, 720};
  background.addImage().sprite = "title";

  SceneObject& title = scene.add("TitleTxt", {640, 470, 0});
  title.size = {900, 180};
  title.addLabel("Heartwood").fontSize = 110;

  main.BtnPlay = &button(root, "BtnPlay", {640, 190, 0}, {320, 120}, "Play", main, "MoveScene");
  button(root, "BtnOpenInfoPopup", {1200, 640, 0}, {96, 96}, "i", main, "OpenInfoPopup");

  SceneObject& popup = scene.add("InfoPopup", {640, 360, 0});
  popup.size = {1280, 720};
  popup.addImage().setColor({0, 0, 0, 0.6f});
  popup.addButton();
  SceneObject& panel = popup.addChild("InfoPanel");
  panel.size = {760, 460};
  panel.addImage().sprite = "popup";
  SceneObject& info = popup.addChild("InfoTxt", {0, 20, 0});
  info.size = {640, 320};
  info.addLabel(
          "Tap the hearts before they fade and spend them to raise the stage.\n"
          "Every level opens a new story and adds an ending to the book.\n"
          "The dog and the ghost tree bring hearts too.")
      .fontSize = 30;
  main.CloseBtn = &button(popup, "CloseBtn", {320, 170, 0}, {80, 80}, "X", main, "ClosePopup");
  popup.setActive(false);
  main.InfoPopup = &popup;
}

}  // namespace game
