// The places two draw lists paint differently: what a front end repaints between frames.
#include "platform/common/damage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using hw::DrawItem;
using hw::PixelRect;

// x and y are the picture's centre and size is its full side, so pic("a", 10, 10, 4) covers 8 to
// 12 both ways.
DrawItem pic(std::string sprite, float x, float y, float size, float alpha = 1) {
  DrawItem d;
  d.sprite = std::move(sprite);
  d.position = {x, y, 0};
  d.size = {size, size};
  d.color = {1, 1, 1, alpha};
  return d;
}

// Pixels as canvas units, no margin, so the expected places read plainly.
PixelRect box(const DrawItem& d) {
  return hw::turnedBox({d.position.x, d.position.y}, d.size, d.rotationDegrees, 0);
}

TEST(ChangedPlaces, AreWhereItemsCameWentOrChanged) {
  // The background fills the whole 100 by 100 screen and never changes in the cases, so reporting
  // it would show up at once as a full-screen place. The three small pictures lie apart, so each
  // gives a place of its own.
  const std::vector<DrawItem> base = {pic("bg", 50, 50, 100), pic("a", 10, 10, 4),
                                      pic("b", 30, 30, 4), pic("c", 70, 70, 4)};
  // Each case edits its own copy of base, so no case sees another's change.
  auto with = [&](auto change) {
    std::vector<DrawItem> v = base;
    change(v);
    return v;
  };
  struct Case {
    const char* what;
    std::vector<DrawItem> after;
    std::vector<PixelRect> expected;
  };
  // The insertion and removal cases shift the later items by one index. Comparing the lists index
  // by index would report those too; the expected places hold only the item that came or went.
  const Case kCases[] = {
      {"nothing changed", base, {}},
      {"one moved: where it was and where it is",
       with([](auto& v) { v[2].position.x = 60; }),
       {{28, 28, 32, 32}, {58, 28, 62, 32}}},
      {"only its alpha", with([](auto& v) { v[1].color.a = 0.5f; }), {{8, 8, 12, 12}}},
      {"its look", with([](auto& v) { v[3].look = DrawItem::Look::Pressed; }), {{68, 68, 72, 72}}},
      {"one came in the middle, the rest kept",
       with([](auto& v) { v.insert(v.begin() + 2, pic("new", 90, 10, 4)); }),
       {{88, 8, 92, 12}}},
      {"one went", with([](auto& v) { v.erase(v.begin() + 1); }), {{8, 8, 12, 12}}},
      {"faded out to nothing: where it was",
       with([](auto& v) { v[3].color.a = 0; }),
       {{68, 68, 72, 72}}},
      {"two that overlap are one place",
       with([](auto& v) {
         // a now covers 28,29 to 32,33 and b, which changes alpha, 28,28 to 32,32; joined they
         // make 28,28 to 32,33. The place a left is far off and stays separate.
         v[1].position = {30, 31, 0};
         v[2].color.a = 0.2f;
       }),
       {{8, 8, 12, 12}, {28, 28, 32, 33}}},
      // b stays put; a went from under it to over it, so only where a lies can differ.
      {"the order of two swapped", with([](auto& v) { std::swap(v[1], v[2]); }), {{8, 8, 12, 12}}},
      {"clipped to the screen",
       with([](auto& v) {
         // At 99 the picture would reach from 97 to 101; the screen's edge cuts it to 100.
         v[3].position = {99, 99, 0};
       }),
       {{68, 68, 72, 72}, {97, 97, 100, 100}}},
  };
  for (const Case& c : kCases) {
    std::vector<PixelRect> got = hw::changedPlaces(base, c.after, box, {0, 0, 100, 100});
    // The order of the returned places is not part of what is tested, so they are sorted by left
    // edge, the order the expected lists are written in.
    std::sort(got.begin(), got.end(),
              [](const PixelRect& a, const PixelRect& b) { return a.x0 < b.x0; });
    EXPECT_EQ(got, c.expected) << c.what;
  }
}

TEST(ChangedPlaces, ManyScatteredChangesBecomeOnePlaceHoldingThemAll) {
  std::vector<DrawItem> before, after;
  for (int i = 0; i < 40; ++i) {
    // Ten columns by four rows, i / 10 being whole-number division. Centres run from 5,5 to 95,65
    // and each dot reaches 1 further, which gives the joined place 4,4 to 96,66.
    before.push_back(pic("dot", 5.0f + 10 * (i % 10), 5.0f + 20 * (i / 10), 2));
    after.push_back(before.back());
    after.back().color.a = 0.5f;
  }
  const std::vector<PixelRect> got = hw::changedPlaces(before, after, box, {0, 0, 100, 100});
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], (PixelRect{4, 4, 96, 66}));
}

TEST(TurnedBox, HoldsTheTurnedPictureAndItsMargin) {
  // Half of 20 by 10 is 10 and 5, plus the margin of 2: 50 - 12 = 38 and 50 - 7 = 43. In the next
  // check a mirrored picture's negative width counts by its size, and the right angle swaps the
  // two sides.
  EXPECT_EQ(hw::turnedBox({50, 50}, {20, 10}, 0, 2), (PixelRect{38, 43, 62, 57}));
  EXPECT_EQ(hw::turnedBox({50, 50}, {-20, 10}, 90, 0), (PixelRect{45, 40, 55, 60}));
  // A quarter of a right angle: half-diagonals of cos + sin.
  const PixelRect r = hw::turnedBox({0, 0}, {10, 10}, 45, 0);
  // 5 * cos 45 + 5 * sin 45 is about 7.07, taken outward to 8; rounding to the nearest pixel would
  // give 7 and cut off the corners.
  EXPECT_EQ(r, (PixelRect{-8, -8, 8, 8}));
}

TEST(StillLead, IsTheLeadingRunOfLargePicturesThatStayedTheSame) {
  // top is as large as stage but lies above the small spark, where the run has already stopped, so
  // no case expects more than 2.
  const std::vector<DrawItem> before = {pic("bg", 50, 50, 100), pic("stage", 50, 50, 60),
                                        pic("spark", 10, 10, 4), pic("top", 50, 50, 60)};
  struct Case {
    const char* what;
    int changed;  // index whose alpha changes in `after`, or -1
    size_t expected;
  };
  const Case kCases[] = {
      {"both pictures, stopping at the small one", -1, 2},
      {"a changing picture ends the run", 1, 1},
      {"the small one changing changes nothing", 2, 2},
      {"a change at the bottom: none", 0, 0},
  };
  for (const Case& c : kCases) {
    std::vector<DrawItem> after = before;
    // -1 leaves the lists equal; cast to size_t it would index far outside the vector.
    if (c.changed >= 0) after[static_cast<size_t>(c.changed)].color.a = 0.5f;
    EXPECT_EQ(hw::stillLead(before, after, box, 100), c.expected) << c.what;
  }
  // The cached pictures must match the list from its bottom, all of them. In the second check bg
  // matches but spark meets stage, and the answer is 0, not 1.
  EXPECT_EQ(hw::cachedLead({before[0], before[1]}, before), 2u);
  EXPECT_EQ(hw::cachedLead({before[0], before[2]}, before), 0u) << "not the bottom of the list";
}

}  // namespace
