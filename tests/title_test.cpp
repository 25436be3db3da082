// The title scene: its buttons, where they sit, and the three button actions of Main.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "game/frontend/Main.h"
#include "game/title_scene.h"
#include "platform/headless/trace.h"

namespace {

using hw::SceneObject;

// Sounds, shows and hides, and scene loads, in order.
class TitleLog : public hw::EventSink {
 public:
  // Drops every other kind of event, so a test can compare the whole list without naming unrelated
  // ones.
  void onEvent(const hw::Event& e) override {
    using K = hw::EventKind;
    if (e.kind == K::Sound || e.kind == K::Active || e.kind == K::Scene)
      lines.push_back(headless::eventLine(e));
  }
  std::vector<std::string> lines;
};

class TitleTest : public ::testing::Test {
 protected:
  // Scene 1 holds just a marker object, enough to tell that it was loaded without building the
  // real main scene. One frame runs before each test body starts.
  TitleTest() {
    engine.registerScene(0, [](hw::Scene& s) { game::buildTitleScene(s); });
    engine.registerScene(1, [](hw::Scene& s) { s.add("MainSceneMarker"); });
    engine.addEventSink(&log);
    engine.loadScene(0);
    engine.runFrame(1.0 / 60);
  }
  // Members are destroyed in reverse order, the log before the engine, so the engine has to let go
  // of the log here while both still exist.
  ~TitleTest() override { engine.removeEventSink(&log); }
  // Throws instead of returning null, so a missing object ends the test with its name rather than
  // a crash.
  SceneObject& object(const std::string& name) {
    SceneObject* o = engine.scene()->find(name);
    if (!o) throw std::runtime_error("the title scene has no " + name);
    return *o;
  }
  // Needs a loaded scene that has a Main: the title does, scene 1 does not. The result belongs to
  // the current scene, so fetch it again after a load.
  game::Main& main() { return *static_cast<game::Main*>(engine.scene()->findBehaviour("Main")); }

  hw::MemoryPreferenceStore store;
  // Declared after the store it is built on, so the store outlives it.
  hw::Engine engine{store};
  TitleLog log;
};

TEST_F(TitleTest, ButtonsCallMainAndSitOnTheCanvasWhereATapReachesThem) {
  ASSERT_NE(engine.scene()->findBehaviour("Main"), nullptr);
  EXPECT_FALSE(object("InfoPopup").activeSelf()) << "the popup starts hidden";
  EXPECT_EQ(object("CloseBtn").parent(), &object("InfoPopup"));
  EXPECT_EQ(main().InfoPopup, &object("InfoPopup"));
  ASSERT_NE(main().soundBtntouch, nullptr);
  EXPECT_EQ(main().soundBtntouch->name(), "soundBtntouch");
  EXPECT_NE(main().soundBtntouch->sound(), nullptr);

  struct Case {
    const char* button;
    const char* operation;
    bool inPopup;
  };
  for (Case c :
       {Case{"BtnPlay", "MoveScene", false}, Case{"BtnOpenInfoPopup", "OpenInfoPopup", false},
        Case{"CloseBtn", "ClosePopup", true}}) {
    // CloseBtn is a child of the popup and can be reached only while that is shown; the other two
    // buttons are covered by it, so each case sets the state it needs.
    object("InfoPopup").setActive(c.inPopup);
    SceneObject& b = object(c.button);
    ASSERT_NE(b.button(), nullptr) << c.button;
    ASSERT_EQ(b.button()->actions().size(), 1u) << c.button;
    EXPECT_EQ(b.button()->actions()[0].target, &main()) << c.button;
    EXPECT_EQ(b.button()->actions()[0].operation, c.operation) << c.button;
    EXPECT_GE(b.size.x, 64) << c.button;
    EXPECT_GE(b.size.y, 64) << c.button;
    hw::Vec3 p = b.worldPosition();
    // The position is the button's centre, so half the size goes to each side: a button 64 wide
    // fits at x = 32 (0 to 64) but not at x = 31, where it would start at -1.
    EXPECT_TRUE(p.x - b.size.x / 2 >= 0 && p.x + b.size.x / 2 <= hw::kCanvasWidth &&
                p.y - b.size.y / 2 >= 0 && p.y + b.size.y / 2 <= hw::kCanvasHeight)
        << c.button << " leaves the canvas";
    EXPECT_EQ(engine.buttonAt({p.x, p.y}), &b) << c.button << " is covered";
  }
  // The open popup keeps taps away from the title's own buttons.
  object("InfoPopup").setActive(true);
  for (const char* covered : {"BtnPlay", "BtnOpenInfoPopup"}) {
    hw::Vec3 p = object(covered).worldPosition();
    EXPECT_NE(engine.buttonAt({p.x, p.y}), &object(covered)) << covered;
  }
}

TEST_F(TitleTest, EachActionPlaysTheButtonSoundOnceAndThenDoesItsOneThing) {
  enum class After { PopupShown, PopupHidden, MainScene };
  struct Case {
    const char* operation;
    bool popupShown;
    std::vector<std::string> expected;
    After after;
  };
  // Each action runs from both popup states and must log the same lines, so opening an open popup
  // still logs its "show".
  const Case cases[] = {
      {"OpenInfoPopup", false, {"sound soundBtntouch", "show InfoPopup"}, After::PopupShown},
      {"OpenInfoPopup", true, {"sound soundBtntouch", "show InfoPopup"}, After::PopupShown},
      {"ClosePopup", true, {"sound soundBtntouch", "hide InfoPopup"}, After::PopupHidden},
      {"ClosePopup", false, {"sound soundBtntouch", "hide InfoPopup"}, After::PopupHidden},
      {"MoveScene", false, {"sound soundBtntouch", "scene 1"}, After::MainScene},
      {"MoveScene", true, {"sound soundBtntouch", "scene 1"}, After::MainScene},
  };
  for (const Case& c : cases) {
    // A fresh title for each case, since MoveScene leaves the engine in scene 1, where there is no
    // popup or Main.
    engine.loadScene(0);
    object("InfoPopup").setActive(c.popupShown);
    engine.runFrame(1.0 / 60);
    // Cleared only after the load, the popup's setup and a frame, so the lines compared below come
    // from the action alone.
    log.lines.clear();
    ASSERT_TRUE(main().invoke(c.operation));
    engine.runFrame(1.0 / 60);
    // Compares the full list in order: a second sound, a missing line or a sound after the popup
    // change all fail.
    EXPECT_EQ(log.lines, c.expected) << c.operation << " with the popup shown: " << c.popupShown;
    if (c.after == After::MainScene) {
      EXPECT_EQ(engine.scene()->index(), 1);
      EXPECT_NE(engine.scene()->find("MainSceneMarker"), nullptr);
    } else {
      EXPECT_EQ(engine.scene()->index(), 0) << c.operation;
      EXPECT_EQ(object("InfoPopup").activeSelf(), c.after == After::PopupShown) << c.operation;
    }
  }
}

}  // namespace
