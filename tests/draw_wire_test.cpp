// The draw list as the web page reads it: numbers in place, names sent once as indices into a
// table that starts afresh when full, drifts finer than a screen can show left out, and every
// item resolved: a text set in its lines, a picture with the raster it is drawn from.
#include "platform/web/draw_wire.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace {

using hw::DrawItem;
using hw::web::DrawWire;

// Half the size for each character, as wide as the page's font is about; counts its calls.
struct Halves final : hw::FontMetrics {
  int calls = 0;
  double width(std::string_view run, const hw::TextStyle&, double size) override {
    ++calls;
    double n = 0;
    for (const char c : run)
      if ((static_cast<unsigned char>(c) & 0xc0) != 0x80) ++n;
    return n * size / 2;
  }
  double lineHeight(const hw::TextStyle&, double size) override { return size * 1.25; }
};

// Packs `items` on a screen at the canvas's own size.
void pack(DrawWire& wire, const std::vector<DrawItem>& items, float scale = 1) {
  Halves metrics;
  wire.pack(items, metrics, {scale, 1});
}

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

// The entry `index` of the wire's table.
std::string name(const DrawWire& wire, float index) {
  std::string all = wire.namesFrom(static_cast<size_t>(index));
  return all.substr(0, all.find('\x1e'));
}

TEST(DrawWire, ItemsGoAsNumbersAndEachNameOnce) {
  DrawWire wire;
  pack(wire,
       {picture("tree", 100), words("120 hearts"), picture("tree", 300, DrawItem::Look::Pressed),
        picture("dog", 50, DrawItem::Look::Disabled)});
  const auto& n = wire.numbers();
  ASSERT_EQ(n.size(), DrawWire::kHead + 4 * DrawWire::kFields);
  EXPECT_EQ(n[0], 4);  // items
  EXPECT_EQ(n[1], 4);  // names: tree, the words, their lines, dog
  EXPECT_EQ(n[2], 0);  // the first table
  // A picture of no known size is taken as the canvas's: shown 64 x 32 of 1280 x 720 it is
  // rasterised at 2^(-17/4) (68 x 38 pixels).
  EXPECT_EQ(item(wire, 0), (std::vector<float>{0, 0, 0, 100, 200, -64, 32, 15, 1, 0.5f, 0.25f,
                                               0.75f, -17, 68, 38, 0, 0, 0, 0}));
  // "120 hearts" at 28, 14 a character: 140 wide, one line in its box 300 wide.
  EXPECT_THAT(item(wire, 1),
              testing::Pointwise(testing::FloatEq(),
                                 std::vector<float>{1, 1, 28, 640, 360, 140, 35, 0, 1, 1, 1, 1, 2,
                                                    0, 35, 2.24f, 28 * 0.38f + 1, 0, 1}));
  EXPECT_EQ(item(wire, 2)[1], 0) << "the same sprite keeps its index";
  EXPECT_EQ(item(wire, 2)[2], 1) << "pressed";
  EXPECT_EQ(item(wire, 3)[2], 2) << "disabled";
  EXPECT_EQ(wire.namesFrom(0),
            "tree\x1e"
            "120 hearts\x1e"
            "120 hearts\n\x1e"
            "dog\x1e");

  // The page has four names; the next frame adds two, and only they are sent.
  pack(wire, {words("121 hearts"), picture("dog", 50)});
  EXPECT_EQ(wire.numbers()[1], 6);
  EXPECT_EQ(item(wire, 0)[1], 4);
  EXPECT_EQ(item(wire, 1)[1], 3);
  EXPECT_EQ(wire.namesFrom(4),
            "121 hearts\x1e"
            "121 hearts\n\x1e");
  EXPECT_EQ(wire.namesFrom(6), "");

  pack(wire, {});
  EXPECT_EQ(wire.numbers().size(), DrawWire::kHead);
  EXPECT_EQ(wire.numbers()[0], 0);
}

TEST(DrawWire, AFullTableStartsAgainAsANewGeneration) {
  DrawWire wire;
  for (size_t i = 0; i < DrawWire::kMostNames / 2; ++i) pack(wire, {words(std::to_string(i))});
  EXPECT_EQ(wire.names(), DrawWire::kMostNames);
  EXPECT_EQ(wire.numbers()[2], 0);
  pack(wire, {picture("tree", 1), words("7")});
  EXPECT_EQ(wire.numbers()[1], 3) << "a new table holds only this frame's names";
  EXPECT_EQ(wire.numbers()[2], 1);
  EXPECT_EQ(item(wire, 0)[1], 0);
  EXPECT_EQ(item(wire, 1)[1], 1);
  EXPECT_EQ(wire.namesFrom(0),
            "tree\x1e"
            "7\x1e"
            "7\n\x1e");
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
  pack(base, {picture("tree", 100)});
  for (const Case& c : cases) {
    DrawItem d = picture("tree", c.x);
    d.color.a = c.alpha;
    DrawWire wire;
    pack(wire, {d});
    EXPECT_EQ(wire.numbers() == base.numbers(), c.same) << "x " << c.x << " alpha " << c.alpha;
  }
}

TEST(DrawWire, TextsComeSetInLinesThePageOnlyPaints) {
  struct Case {
    std::string text;
    float width, height;
    hw::Color color;
    std::string lines;  // as sent, each ended by LF
    float size, first, gap, outline;
    bool fits;
  } cases[] = {
      // 20 a character at 40: "one two" is 140, too wide for 120.
      {"one two", 120, 0, {0.2f, 0.1f, 0, 1}, "one\ntwo\n", 40, -25, 50, 0, true},
      {"one two", 0, 0, {0.2f, 0.1f, 0, 1}, "one two\n", 40, 0, 50, 0, true},
      // Light words get the outline: 0.08 of their size, at least a pixel.
      {"one", 0, 0, {1, 1, 1, 1}, "one\n", 40, 0, 50, 3.2f, true},
      // Two lines never fit 30 high: 40, 36, 32, 28, 25, 22, 20 (half), and it is left so.
      {"one two", 50, 30, {0, 0, 0, 1}, "one\ntwo\n", 20, -12.5f, 25, 0, false},
      // Japanese breaks between its characters, here into 3 + 2 (never before 。).
      {"ねこがいる。", 70, 0, {0, 0, 0, 1}, "ねこが\nいる。\n", 40, -25, 50, 0, true},
      // Past U+FFFF too.
      {"\U00020000\U00020001",
       30,
       0,
       {0, 0, 0, 1},
       "\U00020000\n\U00020001\n",
       40,
       -25,
       50,
       0,
       true},
  };
  for (const Case& c : cases) {
    DrawItem d = words(c.text);
    d.fontSize = 40;
    d.size = {c.width, c.height};
    d.color = c.color;
    DrawWire wire;
    pack(wire, {d});
    const std::vector<float> f = item(wire, 0);
    EXPECT_EQ(name(wire, f[1]), c.text);
    EXPECT_EQ(name(wire, f[12]), c.lines) << c.text;
    EXPECT_EQ(f[2], c.size) << c.text;
    EXPECT_FLOAT_EQ(f[13], c.first) << c.text;
    EXPECT_FLOAT_EQ(f[14], c.gap) << c.text;
    EXPECT_FLOAT_EQ(f[15], c.outline) << c.text;
    EXPECT_EQ(f[18], c.fits ? 1 : 0) << c.text;
    EXPECT_FLOAT_EQ(f[6],
                    c.gap * static_cast<float>(std::count(c.lines.begin(), c.lines.end(), '\n')))
        << c.text;
  }
}

TEST(DrawWire, ATextIsMeasuredOnceHoweverOftenItIsDrawn) {
  DrawWire wire;
  Halves metrics;
  DrawItem d = words("one two three four");
  wire.pack({d, d}, metrics, {1, 1});
  const int first = metrics.calls;
  EXPECT_GT(first, 0);
  for (int frame = 0; frame < 5; ++frame) wire.pack({d}, metrics, {1, 1});
  EXPECT_EQ(metrics.calls, first);
  d.size.x = 200;  // set again in a new box
  wire.pack({d}, metrics, {1, 1});
  EXPECT_GT(metrics.calls, first);
}

TEST(DrawWire, APictureIsDrawnFromTheRasterStepAboveTheSizeItIsShownOnTheScreen) {
  struct Case {
    float shownW, shownH, scale, ratio;
    float step, rasterW, rasterH;
  } cases[] = {
      {200, 100, 1, 1, 0, 200, 100},     // at its own size
      {200, 100, 1, 2, 4, 400, 200},     // on a screen of two device pixels a CSS pixel
      {200, 100, 0.5f, 1, -4, 100, 50},  // on a screen half the canvas's size
      {220, 40, 1, 1, 1, 238, 119},      // between steps: the one above
      {-200, 100, 1, 1, 0, 200, 100},    // mirrored
  };
  for (const Case& c : cases) {
    DrawWire wire;
    wire.pictureSize("tree", 200, 100);
    DrawItem d = picture("tree", 100);
    d.size = {c.shownW, c.shownH};
    d.color = {1, 1, 1, 1};
    Halves metrics;
    wire.pack({d}, metrics, {c.scale, c.ratio});
    const std::vector<float> f = item(wire, 0);
    EXPECT_EQ(f[12], c.step) << c.shownW << " at " << c.scale << " x " << c.ratio;
    EXPECT_EQ(f[13], c.rasterW) << c.shownW << " at " << c.scale << " x " << c.ratio;
    EXPECT_EQ(f[14], c.rasterH) << c.shownW << " at " << c.scale << " x " << c.ratio;
  }
}

}  // namespace
