// What the game hands the page's script as text (platform/web/wire.h): records ended by RS,
// fields by US, numbers as "%.6g"; objects by name, screen boxes in the engine's view, the
// controls a tap presses now and the accessible view.
#include <gtest/gtest.h>

#include <string>

#include "engine/engine.h"
#include "engine/prefs.h"
#include "game/access/access.h"
#include "platform/headless/replay.h"
#include "platform/web/wire.h"

namespace {

// Something for a button to do.
class Nudge : public hw::BehaviourOf<Nudge> {
 public:
  static constexpr std::string_view kTypeName = "Nudge";
  static std::span<const hw::Operation<Nudge>> operations() {
    static const hw::Operation<Nudge> ops[] = {{"Go", &Nudge::go}};
    return ops;
  }
  void go() {}
};

// Fields ended by US, "|" here; records by RS, "/" here: what the script splits on.
std::string shown(std::string wire) {
  for (char& c : wire) {
    if (c == hw::web::kFieldEnd) c = '|';
    if (c == hw::web::kRecordEnd) c = '/';
  }
  return wire;
}

class WebWire : public ::testing::Test {
 protected:
  WebWire() {
    engine.registerScene(0, [](hw::Scene& s) {
      auto& go = s.add("Go", {200, 100, 0});
      go.size = {100, 50};
      go.addButton().bind(go.addBehaviour<Nudge>(), "Go");
      auto& idle = s.add("Idle", {600, 100, 0});  // a button with nothing to do
      idle.size = {100, 50};
      idle.addButton();
      auto& group = s.add("Group", {1000.5f, 20, 0});
      group.addChild("Spot", {1.0f / 3, 300, 0});
      s.add("Spot", {-4, 0.25f, 0}).setActive(false);
      s.add("Spot", {7, 8, 0});
      auto& corner = s.add("Corner", {1200, 680, 0});
      corner.size = {40, 40};
      corner.anchor = hw::Anchor::Right;
    });
    engine.loadScene(0);
  }
  hw::SceneObject& find(std::string_view name) { return *engine.scene()->find(name); }

  hw::MemoryPreferenceStore store;
  hw::Engine engine{store};
  std::string out = "left over";
};

TEST_F(WebWire, ObjectsOfANameInHierarchyOrderWithWhetherTheyAreThere) {
  hw::web::encodeObjects(engine.scene()->root(), "Spot", out);
  EXPECT_EQ(shown(out), "1000.83|320|1|/-4|0.25|0|/7|8|1|/");
  // Between frames, where the page asks, a destroyed object has left already.
  engine.destroy(*headless::namesake(engine.scene()->root(), "Spot", 3));
  hw::web::encodeObjects(engine.scene()->root(), "Spot", out);
  EXPECT_EQ(shown(out), "1000.83|320|1|/-4|0.25|0|/");
  hw::web::encodeObjects(engine.scene()->root(), "Nobody", out);
  EXPECT_EQ(out, "");
}

TEST_F(WebWire, ScreenBoxesAndControlsAreWhereTheViewDrawsThem) {
  struct Case {
    const char* screen;
    hw::View view;
    std::string go, corner, controls;
  };
  const Case cases[] = {
      {"the bare canvas", hw::View{}, "150|595|100|50|/", "1180|20|40|40|/", "Go|150|595|100|50|/"},
      {"twice the canvas", hw::fitView(2560, 1440), "300|1190|200|100|/", "2360|40|80|80|/",
       "Go|300|1190|200|100|/"},
      // As wide again: the canvas sits in the middle, the corner goes to the screen's edge.
      {"a wide screen", hw::fitView(2560, 720), "790|595|100|50|/", "2460|20|40|40|/",
       "Go|790|595|100|50|/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    engine.setView(c.view);
    hw::web::encodeScreenBox(engine, find("Go"), out);
    EXPECT_EQ(shown(out), c.go);
    hw::web::encodeScreenBox(engine, find("Corner"), out);
    EXPECT_EQ(shown(out), c.corner);
    hw::web::encodeControls(engine, out);
    EXPECT_EQ(shown(out), c.controls) << "Idle has nothing to do";
  }
  find("Go").setActive(false);
  hw::web::encodeControls(engine, out);
  EXPECT_EQ(out, "");
}

TEST(WebWireView, TheAccessibleViewIsAHeadThenAControlARecord) {
  game::access::View view;
  view.status = "120 hearts, level 3";
  view.dialog = "Book";
  view.dialogText = "Page 1\nOnce upon a time";
  game::access::Control upgrade, close;
  upgrade.id = 7;
  upgrade.name = "Upgrade";
  upgrade.centre = {1180.5f, 80};
  upgrade.size = {1.0f / 3, 60};
  close.id = 12345678901;
  close.name = "Close";
  close.centre = {640, 360};
  close.size = {64, 64};
  close.inDialog = true;
  view.controls = {upgrade, close};
  std::string out;
  hw::web::encodeView(view, 12345678901, out);
  EXPECT_EQ(shown(out),
            "120 hearts, level 3|Book|Page 1\nOnce upon a time|12345678901|/"
            "7|Upgrade|1180.5|80|0.333333|60|0|/"
            "12345678901|Close|640|360|64|64|1|/");
  hw::web::encodeView({}, 0, out);
  EXPECT_EQ(shown(out), "|||0|/") << "off the stage, nothing open, no focus";
}

}  // namespace
