// The draw list as the web page reads it: numbers in place, names sent once as indices into a
// table that starts afresh when full, and drifts finer than a screen can show left out.
#include "platform/web/draw_wire.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using hw::DrawItem;
using hw::web::DrawWire;

DrawItem picture(std::string sprite, float x, DrawItem::Look look = DrawItem::Look::Normal) {
  DrawItem d;
  d.sprite = std::move(sprite);
  d.position = {x, 200, 0};
  d.size = {-64, 32};
  d.rotationDegrees = 15;
  d.color = {1, 0.5f, 0.25f, 0.75f};
  d.look = look;
  return d;
}

DrawItem words(std::string text) {
  DrawItem d;
  d.kind = DrawItem::Kind::Text;
  d.text = std::move(text);
  d.fontSize = 28;
  d.position = {640, 360, 0};
  d.size = {300, 0};
  return d;
}

std::vector<float> item(const DrawWire& wire, size_t i) {
  const auto& n = wire.numbers();
  const auto* at = n.data() + DrawWire::kHead + i * DrawWire::kFields;
  return {at, at + DrawWire::kFields};
}

TEST(DrawWire, ItemsGoAsNumbersAndEachNameOnce) {
  DrawWire wire;
  wire.pack({picture("tree", 100), words("120 hearts"),
             picture("tree", 300, DrawItem::Look::Pressed),
             picture("dog", 50, DrawItem::Look::Disabled)});
  const auto& n = wire.numbers();
  ASSERT_EQ(n.size(), DrawWire::kHead + 4 * DrawWire::kFields);
  EXPECT_EQ(n[0], 4);  // items
  EXPECT_EQ(n[1], 3);  // names: tree, the words, dog
  EXPECT_EQ(n[2], 0);  // the first table
  EXPECT_EQ(item(wire, 0),
            (std::vector<float>{0, 0, 0, 100, 200, -64, 32, 15, 1, 0.5f, 0.25f, 0.75f}));
  EXPECT_EQ(item(wire, 1), (std::vector<float>{1, 1, 28, 640, 360, 300, 0, 0, 1, 1, 1, 1}));
  EXPECT_EQ(item(wire, 2)[1], 0) << "the same sprite keeps its index";
  EXPECT_EQ(item(wire, 2)[2], 1) << "pressed";
  EXPECT_EQ(item(wire, 3)[2], 2) << "disabled";
  EXPECT_EQ(wire.namesFrom(0),
            "tree\x1e"
            "120 hearts\x1e"
            "dog\x1e");

  // The page has three names; the next frame adds one, and only it is sent.
  wire.pack({words("121 hearts"), picture("dog", 50)});
  EXPECT_EQ(wire.numbers()[1], 4);
  EXPECT_EQ(item(wire, 0)[1], 3);
  EXPECT_EQ(item(wire, 1)[1], 2);
  EXPECT_EQ(wire.namesFrom(3), "121 hearts\x1e");
  EXPECT_EQ(wire.namesFrom(4), "");

  wire.pack({});
  EXPECT_EQ(wire.numbers().size(), DrawWire::kHead);
  EXPECT_EQ(wire.numbers()[0], 0);
}

TEST(DrawWire, AFullTableStartsAgainAsANewGeneration) {
  DrawWire wire;
  for (size_t i = 0; i < DrawWire::kMostNames; ++i) wire.pack({words(std::to_string(i))});
  EXPECT_EQ(wire.names(), DrawWire::kMostNames);
  EXPECT_EQ(wire.numbers()[2], 0);
  wire.pack({picture("tree", 1), words("7")});
  EXPECT_EQ(wire.numbers()[1], 2) << "a new table holds only this frame's names";
  EXPECT_EQ(wire.numbers()[2], 1);
  EXPECT_EQ(item(wire, 0)[1], 0);
  EXPECT_EQ(item(wire, 1)[1], 1);
  EXPECT_EQ(wire.namesFrom(0),
            "tree\x1e"
            "7\x1e");
}

TEST(DrawWire, OnlyADriftAScreenCouldShowChangesTheNumbers) {
  struct Case {
    float x, alpha;
    bool same;
  };
  const Case cases[] = {
      {100.0001f, 0.75f, true},  // a ten-thousandth of a unit
      {100.002f, 0.75f, false},  // two thousandths: past the grid's step
      {100, 0.7500001f, true},   // a colour a ten-millionth off
      {100, 0.750004f, false},   // four millionths off
      {99.9999f, 0.75f, true},   // rounds back onto 100
  };
  DrawWire base;
  base.pack({picture("tree", 100)});
  for (const Case& c : cases) {
    DrawItem d = picture("tree", c.x);
    d.color.a = c.alpha;
    DrawWire wire;
    wire.pack({d});
    EXPECT_EQ(wire.numbers() == base.numbers(), c.same) << "x " << c.x << " alpha " << c.alpha;
  }
}

}  // namespace
