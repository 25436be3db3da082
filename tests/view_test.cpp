// The view of the canvas on screens of every shape: where the canvas goes (turned on an upright
// screen), what is visible past it, where the heads-up moves, and that a tap lands on what is
// drawn where it was made.
#include "engine/view.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/engine.h"

namespace {

using hw::Anchor;
using hw::Box;
using hw::Vec2;
using hw::View;

void expectBox(const Box& got, const Box& want, const std::string& what) {
  EXPECT_NEAR(got.left, want.left, 0.01f) << what;
  EXPECT_NEAR(got.bottom, want.bottom, 0.01f) << what;
  EXPECT_NEAR(got.right, want.right, 0.01f) << what;
  EXPECT_NEAR(got.top, want.top, 0.01f) << what;
}

TEST(View, FitsTheCanvasWholeAndShowsWhatLiesPastIt) {
  struct Case {
    const char* name;
    float w, h;
    hw::Insets insets;
    bool turnUpright;
    float scale;
    bool turned;
    Box visible, safe;
  };
  const Case kCases[] = {
      {"the canvas's own shape",
       1280,
       720,
       {},
       false,
       1,
       false,
       {0, 0, 1280, 720},
       {0, 0, 1280, 720}},
      {"16:9 at half size", 640, 360, {}, false, 0.5f, false, {0, 0, 1280, 720}, {0, 0, 1280, 720}},
      {"4:3: more sky and ground",
       1024,
       768,
       {},
       false,
       0.8f,
       false,
       {0, -120, 1280, 840},
       {0, -120, 1280, 840}},
      {"21:9: more to each side",
       2520,
       1080,
       {},
       false,
       1.5f,
       false,
       {-200, 0, 1480, 720},
       {-200, 0, 1480, 720}},
      // A notch on the left and the home bar below, landscape: 60 px and 30 px at 1.5 px a unit.
      {"19.5:9 with insets",
       2340,
       1080,
       {60, 0, 0, 30},
       false,
       1.5f,
       false,
       {-140, 0, 1420, 720},
       {-100, 20, 1420, 720}},
      {"16:9 whose insets reach into the canvas",
       1280,
       720,
       {40, 10, 40, 0},
       false,
       1,
       false,
       {0, 0, 1280, 720},
       {40, 0, 1240, 710}},
      {"upright, not turned: bands above and below",
       720,
       1280,
       {},
       false,
       0.5625f,
       false,
       {0, -777.78f, 1280, 1497.78f},
       {0, -777.78f, 1280, 1497.78f}},
      // 412 x 915 turned is a 915 x 412 landscape: 0.5722 px a unit, 160 units more each side.
      // The screen's top (the status bar) is the canvas's left, its bottom the canvas's right.
      {"upright, turned",
       412,
       915,
       {0, 24, 0, 16},
       true,
       0.57222f,
       true,
       {-159.51f, 0, 1439.51f, 720},
       {-117.57f, 0, 1411.55f, 720}},
      {"wide and turnable stays as it is",
       915,
       412,
       {},
       true,
       0.57222f,
       false,
       {-159.51f, 0, 1439.51f, 720},
       {-159.51f, 0, 1439.51f, 720}},
  };
  for (const Case& c : kCases) {
    const View v = hw::fitView(c.w, c.h, c.insets, c.turnUpright);
    EXPECT_NEAR(v.scale, c.scale, 1e-4f) << c.name;
    EXPECT_EQ(v.turned, c.turned) << c.name;
    expectBox(v.visible, c.visible, std::string(c.name) + ": visible");
    expectBox(v.safe, c.safe, std::string(c.name) + ": safe");
    // The visible box is the whole screen.
    const Vec2 a = v.toScreen({v.visible.left, v.visible.top});
    const Vec2 b = v.toScreen({v.visible.right, v.visible.bottom});
    EXPECT_NEAR(std::min(a.x, b.x), 0, 0.01f) << c.name;
    EXPECT_NEAR(std::min(a.y, b.y), 0, 0.01f) << c.name;
    EXPECT_NEAR(std::max(a.x, b.x), c.w, 0.01f) << c.name;
    EXPECT_NEAR(std::max(a.y, b.y), c.h, 0.01f) << c.name;
  }
}

TEST(View, AnEmptyScreenShowsNothingAndMapsEveryPointToTheOrigin) {
  for (Vec2 size : {Vec2{0, 720}, Vec2{1280, 0}, Vec2{-5, -5}}) {
    const View v = hw::fitView(size.x, size.y);
    EXPECT_EQ(v.scale, 0);
    const Vec2 p = v.toCanvas({100, 100});
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
  }
}

TEST(View, ScreenPointsAndCanvasPointsMapBothWays) {
  struct Case {
    const char* name;
    View view;
    Vec2 canvas, screen;
  };
  const View wide = hw::fitView(2520, 1080);
  const View turned = hw::fitView(412, 915, {}, true);
  const float margin = (915 - 1280 * turned.scale) / 2;  // screen pixels above the canvas
  const Case kCases[] = {
      {"wide: the canvas's top left", wide, {0, 720}, {300, 0}},
      {"wide: past its left edge", wide, {-200, 0}, {0, 1080}},
      {"wide: its middle", wide, {640, 360}, {1260, 540}},
      // Turned a quarter turn clockwise: the canvas's top is the screen's right, its left the
      // screen's top, so a player holding the phone turned to the left sees it upright.
      {"turned: the canvas's top left", turned, {0, 720}, {412, margin}},
      {"turned: its bottom left", turned, {0, 0}, {0, margin}},
      {"turned: its bottom right", turned, {1280, 0}, {0, 915 - margin}},
      {"turned: its middle", turned, {640, 360}, {206, 457.5f}},
  };
  for (const Case& c : kCases) {
    const Vec2 on = c.view.toScreen(c.canvas);
    EXPECT_NEAR(on.x, c.screen.x, 0.05f) << c.name;
    EXPECT_NEAR(on.y, c.screen.y, 0.05f) << c.name;
    const Vec2 back = c.view.toCanvas(c.screen);
    EXPECT_NEAR(back.x, c.canvas.x, 0.05f) << c.name;
    EXPECT_NEAR(back.y, c.canvas.y, 0.05f) << c.name;
  }
}

TEST(View, TheCanvasLiesWholeAndCentredBetweenStrips) {
  struct Case {
    float w, h;
    bool turn;
    hw::ScreenRect expected;
  };
  const Case kCases[] = {
      {1280, 720, false, {0, 0, 1280, 720}},    {1920, 1080, false, {0, 0, 1920, 1080}},
      {1280, 1000, false, {0, 140, 1280, 720}},  // strips above and below
      {2000, 720, false, {360, 0, 1280, 720}},   // strips left and right
      {640, 720, false, {0, 180, 640, 360}},     // smaller than the canvas
      {720, 1280, true, {0, 0, 720, 1280}},      // turned: the canvas's width runs down
      {720, 1500, true, {0, 110, 720, 1280}},   {0, 0, false, {0, 0, 0, 0}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    const View v = hw::fitView(c.w, c.h, {}, c.turn);
    const hw::ScreenRect r = v.canvasOnScreen();
    EXPECT_FLOAT_EQ(r.x, c.expected.x);
    EXPECT_FLOAT_EQ(r.y, c.expected.y);
    EXPECT_FLOAT_EQ(r.width, c.expected.width);
    EXPECT_FLOAT_EQ(r.height, c.expected.height);
    if (v.scale > 0) {
      // Its corners are where the canvas's corners are drawn.
      const Vec2 a = v.toScreen({0, 0}), b = v.toScreen({hw::kCanvasWidth, hw::kCanvasHeight});
      EXPECT_NEAR(std::min(a.x, b.x), r.x, 1e-3);
      EXPECT_NEAR(std::min(a.y, b.y), r.y, 1e-3);
      EXPECT_NEAR(std::max(a.x, b.x), r.x + r.width, 1e-3);
      EXPECT_NEAR(std::max(a.y, b.y), r.y + r.height, 1e-3);
    }
  }
}

TEST(View, TheHeadsUpMovesToTheSafeEdgesAndBackdropsStretchToTheScreen) {
  // 21:9 with a 30-unit notch on the left (45 px) and 4:3: each anchor's shift.
  const View wide = hw::fitView(2520, 1080, {45, 0, 0, 0});
  const View tall = hw::fitView(1024, 768);
  struct Case {
    Anchor anchor;
    Vec2 wide, tall;
  };
  const Case kCases[] = {
      {Anchor::None, {0, 0}, {0, 0}},
      {Anchor::Left, {-170, 0}, {0, 0}},
      {Anchor::Right, {200, 0}, {0, 0}},
      {Anchor::Top, {0, 0}, {0, 120}},
      {Anchor::Bottom, {0, 0}, {0, -120}},
      {Anchor::TopLeft, {-170, 0}, {0, 120}},
      {Anchor::TopRight, {200, 0}, {0, 120}},
      {Anchor::BottomLeft, {-170, 0}, {0, -120}},
      {Anchor::BottomRight, {200, 0}, {0, -120}},
  };
  for (const Case& c : kCases) {
    const int n = static_cast<int>(c.anchor);
    EXPECT_NEAR(wide.shift(c.anchor).x, c.wide.x, 0.01f) << "anchor " << n;
    EXPECT_NEAR(wide.shift(c.anchor).y, c.wide.y, 0.01f) << "anchor " << n;
    EXPECT_NEAR(tall.shift(c.anchor).x, c.tall.x, 0.01f) << "anchor " << n;
    EXPECT_NEAR(tall.shift(c.anchor).y, c.tall.y, 0.01f) << "anchor " << n;
  }
  // A backdrop the canvas's size covers all that is visible, notch and all; a smaller one
  // stretches in proportion.
  expectBox(wide.place(Anchor::Screen, {0, 0, 1280, 720}), wide.visible, "whole backdrop");
  expectBox(tall.place(Anchor::Screen, {0, 360, 640, 720}), {0, 360, 640, 840}, "top left quarter");
}

struct Count : hw::BehaviourOf<Count> {
  static constexpr std::string_view kTypeName = "Count";
  static std::span<const hw::Operation<Count>> operations() {
    static const hw::Operation<Count> ops[] = {{"Hit", &Count::Hit}};
    return ops;
  }
  int* n = nullptr;
  void Hit() { ++*n; }
};

// The engine hit-tests and draws what is anchored where the view puts it.
class Anchored : public ::testing::Test {
 protected:
  Anchored() {
    engine.registerScene(0, [this](hw::Scene& scene) {
      home = &scene.add("Home", {48, 672, 0});
      home->size = {88, 88};
      home->addImage().sprite = "round_button";
      home->addButton();
      home->anchor = Anchor::TopLeft;
      icon = &home->addChild("Icon");
      icon->size = {60, 60};
      icon->addImage().sprite = "icon_home";
      backdrop = &scene.add("Backdrop", {640, 360, 0});
      backdrop->size = {1280, 720};
      backdrop->addImage().sprite = "dim";
      backdrop->addButton();
      backdrop->anchor = Anchor::Screen;
      panel = &backdrop->addChild("Panel");
      panel->size = {400, 300};
      panel->addImage().sprite = "popup";
      backdrop->setActive(false);
    });
    engine.loadScene(0);
  }
  const hw::DrawItem* drawn(const std::string& sprite) {
    items = engine.drawList();
    for (const hw::DrawItem& d : items)
      if (d.sprite == sprite) return &d;
    return nullptr;
  }
  hw::MemoryPreferenceStore store;
  hw::Engine engine{store};
  hw::SceneObject *home = nullptr, *icon = nullptr, *backdrop = nullptr, *panel = nullptr;
  std::vector<hw::DrawItem> items;
};

TEST_F(Anchored, OnTheCanvasOwnShapeNothingMoves) {
  EXPECT_EQ(engine.buttonAt({48, 672}), home);
  const hw::DrawItem* d = drawn("round_button");
  ASSERT_NE(d, nullptr);
  EXPECT_FLOAT_EQ(d->position.x, 48);
  EXPECT_FLOAT_EQ(d->position.y, 672);
}

TEST_F(Anchored, ATapPressesTheHeadsUpWhereItIsDrawnAndABackdropCoversItThere) {
  // 4:3 with a notch on the left: the button goes up to the screen's top, right of the notch.
  engine.setView(hw::fitView(1024, 768, {40, 0, 0, 0}));
  const Vec2 d = engine.view().shift(Anchor::TopLeft);
  ASSERT_NEAR(d.x, 50, 0.01f);
  ASSERT_NEAR(d.y, 120, 0.01f);
  const Vec2 there{48 + d.x, 672 + d.y};
  EXPECT_EQ(engine.buttonAt(there), home);
  EXPECT_EQ(engine.buttonAt({48, 672}), nullptr) << "its canvas place is empty now";
  for (const char* sprite : {"round_button", "icon_home"}) {
    const hw::DrawItem* item = drawn(sprite);
    ASSERT_NE(item, nullptr) << sprite;
    EXPECT_NEAR(item->position.x, there.x, 0.01f) << sprite << " rides along";
    EXPECT_NEAR(item->position.y, there.y, 0.01f) << sprite;
  }
  // A press and release there clicks it through the frame's input step.
  int clicks = 0;
  auto& count = home->addBehaviour<Count>();
  count.n = &clicks;
  home->button()->bind(count, "Hit");
  engine.pointer(hw::PointerAction::Down, there);
  engine.pointer(hw::PointerAction::Up, there);
  engine.runFrame(0.016);
  EXPECT_EQ(clicks, 1);

  backdrop->setActive(true);
  EXPECT_EQ(engine.tapTargetAt(there), backdrop) << "the backdrop reaches the screen's corner";
  EXPECT_EQ(engine.buttonAt(there), backdrop);
  const hw::DrawItem* dim = drawn("dim");
  ASSERT_NE(dim, nullptr);
  EXPECT_NEAR(dim->size.x, engine.view().visible.width(), 0.01f);
  EXPECT_NEAR(dim->size.y, engine.view().visible.height(), 0.01f);
  const hw::DrawItem* popup = drawn("popup");
  ASSERT_NE(popup, nullptr);
  EXPECT_FLOAT_EQ(popup->size.x, 400) << "what lies on a backdrop is not stretched";
  EXPECT_FLOAT_EQ(popup->position.x, 640);
}

}  // namespace
