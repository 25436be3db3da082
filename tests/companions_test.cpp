// The dog's and the ghost tree's appearance cycles: phases, button windows, where they move to,
// when the tree's cycle begins, and a companion whose picture has gone.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "game/companions/AppearDog.h"
#include "game/companions/AppearTree.h"

namespace {

using hw::Scene;
using hw::SceneObject;

constexpr double kFrame = 0.25;  // every alpha step is exact in binary at this frame time

// What the cycle does to the companion and its picture, as "<time> <what>" lines.
class CycleLog : public hw::EventSink {
 public:
  explicit CycleLog(const hw::Engine& engine) : engine_(engine) {}
  bool wantsDetail() const override { return true; }
  void onEvent(const hw::Event& e) override {
    std::string what;
    if (e.kind == hw::EventKind::Color && e.name == "Image") {
      const float* v = e.values;
      what = v[0] == 1 && v[1] == 1 && v[2] == 1 ? "alpha " + num(v[3]) : "tinted";
    } else if (e.kind == hw::EventKind::Image && e.name == "Image") {
      what = e.flag ? "image on" : "image off";
    } else if (e.kind == hw::EventKind::Button) {
      what = e.flag ? "button on" : "button off";
    } else if (e.kind == hw::EventKind::Position && e.name == "Companion") {
      what = "move";
    }
    if (!what.empty()) lines.push_back(num(engine_.time() - origin, "%.2f") + " " + what);
  }
  std::vector<std::string> lines;
  double origin = 0;  // game time of the scene's first frame

 private:
  static std::string num(double v, const char* format = "%g") {
    char buf[32];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
  }
  const hw::Engine& engine_;
};

using Attach = void (*)(SceneObject&);
void attachDog(SceneObject& o) {
  o.addBehaviour<game::AppearDog>();
}
void attachTree(SceneObject& o) {
  o.addBehaviour<game::AppearTree>();
}

class CompanionTest : public ::testing::Test {
 protected:
  CompanionTest() { engine.addEventSink(&log); }
  ~CompanionTest() override { engine.removeEventSink(&log); }

  // A companion as the scenes make it: its button still disabled and its picture on but
  // transparent, so the first rise is seen.
  SceneObject& load(Attach attach, bool active = true) {
    engine.registerScene(0, [attach, active](Scene& s) {
      SceneObject& c = s.add("Companion", {500, 300, -7});
      c.size = {140, 140};
      c.addButton().setEnabled(false);
      c.addChild("Image").addImage().setColor({1, 1, 1, 0});
      attach(c);
      c.setActive(active);
    });
    engine.loadScene(0);
    log.lines.clear();
    log.origin = engine.frameCount() == 0 ? 0 : engine.time() + kFrame;
    return *engine.scene()->find("Companion");
  }
  // Runs frames up to scene time t.
  void runUntil(double t) {
    do engine.runFrame(kFrame);
    while (engine.time() - log.origin < t - 1e-9);
  }

  hw::MemoryPreferenceStore store;
  hw::Engine engine{store};
  CycleLog log{engine};
};

TEST_F(CompanionTest, CyclesMoveFadeAndOpenTheButtonOnlyWhileFullyShown) {
  struct Case {
    const char* name;
    Attach attach;
    double until;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"dog",
       attachDog,
       8.5,
       {"0.00 move", "0.25 alpha 0", "0.50 alpha 0.75", "0.75 button on", "0.75 image on",
        "0.75 alpha 1",
        // shown for 6 s, then about half a second of fading, a fall to exactly 0 still written
        "6.75 alpha 1", "7.00 alpha 0.5", "7.25 alpha 0", "7.50 button off", "7.50 image off",
        "7.50 move",
        // no wait when hidden; it rises unseen from where it fell
        "7.75 alpha 0", "8.00 alpha 0.75", "8.25 button on", "8.25 image on", "8.25 alpha 1"}},
      {"tree",
       attachTree,
       14.5,
       {"0.00 move", "0.25 alpha 0", "0.50 alpha 0.5", "0.75 alpha 1", "1.00 button on",
        "1.00 image on", "1.00 alpha 1", "6.00 alpha 1", "6.25 alpha 0.75", "6.50 alpha 0.5",
        "6.75 alpha 0.25", "7.00 alpha 0",
        // the tree jumps to its next place as it vanishes and waits there hidden for 6 s
        "7.25 button off", "7.25 image off", "7.25 move", "13.25 alpha 0", "13.50 alpha 0.5",
        "13.75 alpha 1", "14.00 button on", "14.00 image on", "14.00 alpha 1"}},
  };
  for (const Case& c : cases) {
    load(c.attach);
    runUntil(c.until);
    EXPECT_EQ(log.lines, c.expected) << c.name;
  }
}

TEST_F(CompanionTest, MoveTakesAWholeXFrom140To1159AtTheCompanionsHeightKeepingZ) {
  struct Case {
    const char* name;
    Attach attach;
    float y;
  };
  for (Case c : {Case{"dog", attachDog, 180}, Case{"tree", attachTree, 240}}) {
    SceneObject& o = load(c.attach);
    engine.random().seed(11);
    int low = 10000, high = -1;
    for (int i = 0; i < 20000; ++i) {
      ASSERT_TRUE(o.behaviours().front()->invoke("Move"));
      hw::Vec3 p = o.worldPosition();
      ASSERT_EQ(p.x, static_cast<float>(static_cast<int>(p.x))) << c.name;
      ASSERT_EQ(p.y, c.y) << c.name;
      ASSERT_EQ(p.z, -7) << c.name;
      low = std::min(low, static_cast<int>(p.x));
      high = std::max(high, static_cast<int>(p.x));
    }
    EXPECT_EQ(low, 140) << c.name;
    EXPECT_EQ(high, 1159) << c.name;
  }
}

TEST_F(CompanionTest, AHiddenTreeWaitsAndBeginsItsCycleWhenShown) {
  SceneObject& tree = load(attachTree, false);
  runUntil(10);
  EXPECT_TRUE(log.lines.empty());
  tree.setActive(true);
  runUntil(10.75);
  EXPECT_EQ(log.lines,
            (std::vector<std::string>{"10.25 move", "10.50 alpha 0", "10.75 alpha 0.5"}));
}

TEST_F(CompanionTest, ACompanionWhosePictureIsGoneKeepsItsCycleAndButtonWindow) {
  SceneObject& dog = load(attachDog);
  runUntil(3);
  engine.destroy(*dog.child("Image"));
  log.lines.clear();
  runUntil(9);
  // No colour writes and no picture switched; the timing is the same as with the picture.
  EXPECT_EQ(log.lines,
            (std::vector<std::string>{"7.50 button off", "7.50 move", "8.25 button on"}));
}

// The dog looks its picture up before its shown wait, the tree only once it has faded: a
// picture swapped in during the wait is the one the tree switches off, but not the dog.
TEST_F(CompanionTest, ThePictureSwitchedOffIsTheOneFoundBeforeTheWaitForTheDogAfterForTheTree) {
  struct Case {
    const char* name;
    Attach attach;
    double faded;
    bool newPictureOff;
  };
  for (Case c : {Case{"dog", attachDog, 7.5, false}, Case{"tree", attachTree, 7.25, true}}) {
    SceneObject& o = load(c.attach);
    runUntil(3);
    o.child("Image")->setName("OldImage");
    o.addChild("Image").addImage();
    runUntil(c.faded);
    EXPECT_EQ(o.child("Image")->image()->enabled(), !c.newPictureOff) << c.name;
    EXPECT_EQ(o.child("OldImage")->image()->enabled(), c.newPictureOff) << c.name;
    EXPECT_FALSE(o.button()->enabled()) << c.name;
  }
}

}  // namespace
