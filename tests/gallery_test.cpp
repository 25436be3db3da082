// The ending gallery: a titled grid with a frame for every ending, empty until the ending is
// reached, the all-endings picture in a frame of its own; a reached ending opens large in the
// viewer over the gallery.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "game/frontend/EndingViewer.h"
#include "game/scenes.h"
#include "game/session.h"

namespace {

struct Box {
  float left, right, bottom, top;
  bool overlaps(const Box& o) const {
    return left < o.right && o.left < right && bottom < o.top && o.bottom < top;
  }
  bool inside(const Box& o) const {
    return left >= o.left && right <= o.right && bottom >= o.bottom && top <= o.top;
  }
};

Box boxOf(const hw::SceneObject& o) {
  const hw::Vec3 at = o.worldPosition();
  return {at.x - o.size.x / 2, at.x + o.size.x / 2, at.y - o.size.y / 2, at.y + o.size.y / 2};
}

// The gallery's pictures in reading order: levels 2 to 12, then all of them together.
std::vector<std::string> endings() {
  std::vector<std::string> names;
  for (int n = 2; n <= 12; ++n) names.push_back("EndImg" + std::to_string(n));
  names.push_back("EndImgAll");
  return names;
}

class GalleryTest : public ::testing::Test {
 protected:
  // A saved game at `level`, the gallery opened as a player opens it and given the second
  // in which the all-endings picture comes at level 12.
  void openAt(int level) {
    store.setInt("afterTuto", 1);
    store.setInt("Level", level);
    engine.loadScene(game::kMainScene);
    engine.runFrame(kFrame);
    tapOn(get("BtnOpenEndingImage"));
    for (int i = 0; i < 90; ++i) engine.runFrame(kFrame);
    ASSERT_TRUE(get("EndingImage").activeSelf());
  }
  // A missing object fails the test where it is asked for, not with a crash later.
  hw::SceneObject& get(const char* name) {
    hw::SceneObject* o = engine.scene()->find(name);
    if (!o) throw std::runtime_error(std::string("no object ") + name);
    return *o;
  }
  hw::SceneObject& get(const std::string& name) { return get(name.c_str()); }
  void tapOn(const hw::SceneObject& o) {
    const hw::Vec3 p = o.worldPosition();
    engine.pointer(hw::PointerAction::Down, {p.x, p.y});
    engine.runFrame(kFrame);
    engine.pointer(hw::PointerAction::Up, {p.x, p.y});
    engine.runFrame(kFrame);
  }
  // The picture the player sees on top at the centre of `o`.
  std::string topPictureAt(const hw::SceneObject& o) const {
    const hw::Vec3 p = o.worldPosition();
    std::string top;
    for (const hw::DrawItem& d : engine.drawList())
      if (d.kind == hw::DrawItem::Kind::Image && d.color.a > 0 &&
          std::abs(p.x - d.position.x) <= std::abs(d.size.x) / 2 &&
          std::abs(p.y - d.position.y) <= std::abs(d.size.y) / 2)
        top = d.sprite;
    return top;
  }

  static constexpr double kFrame = 1.0 / 60;
  hw::MemoryPreferenceStore store;
  game::Session session{store, {.firstScene = std::nullopt}};
  hw::Engine& engine = session.engine();
};

// Which endings are shown stays the stage's business; whatever it shows is seen whole, and
// every ending it does not show leaves an empty frame in its place rather than bare panel.
TEST_F(GalleryTest, EveryEndingShowsInItsFrameOrLeavesTheFrameEmpty) {
  for (int level : {1, 5, 11, 12}) {
    SCOPED_TRACE("level " + std::to_string(level));
    openAt(level);
    std::set<std::string> pictures;
    for (const std::string& name : endings()) pictures.insert(get(name).image()->sprite);
    int shown = 0;
    for (const std::string& name : endings()) {
      const hw::SceneObject& ending = get(name);
      const std::string top = topPictureAt(ending);
      if (ending.activeSelf()) {
        ++shown;
        EXPECT_EQ(top, ending.image()->sprite) << name << " is covered";
      } else {
        EXPECT_FALSE(pictures.count(top)) << name << "'s place shows " << top;
        EXPECT_NE(top, get("GalleryPanel").image()->sprite) << name << " has no frame";
      }
    }
    EXPECT_EQ(shown, level == 12 ? 11 : std::min(level, 11) - 1);
  }
}

TEST_F(GalleryTest, TheGridLiesOnThePanelUnderItsTitleAndClearOfTheCloseButton) {
  openAt(12);
  const Box panel = boxOf(get("GalleryPanel"));
  const hw::SceneObject& title = get("GalleryTitle");
  ASSERT_NE(title.label(), nullptr);
  EXPECT_FALSE(title.label()->text().empty());
  EXPECT_TRUE(boxOf(title).inside(panel));
  const Box close = boxOf(get("BtnCloseEndingImage"));
  std::vector<Box> placed;
  for (const std::string& name : endings()) {
    SCOPED_TRACE(name);
    const Box b = boxOf(get(name));
    EXPECT_TRUE(b.inside(panel));
    EXPECT_LE(b.top, boxOf(title).bottom);
    EXPECT_FALSE(b.overlaps(close));
    for (const Box& other : placed) EXPECT_FALSE(b.overlaps(other));
    placed.push_back(b);
  }
}

TEST_F(GalleryTest, AReachedEndingOpensLargeOverTheGalleryUntilItsCloseButton) {
  openAt(12);
  const Box panel = boxOf(get("GalleryPanel"));
  for (const char* name : {"EndImg3", "EndImg11", "EndImgAll"}) {
    SCOPED_TRACE(name);
    const hw::SceneObject& thumb = get(name);
    ASSERT_TRUE(thumb.activeSelf());
    tapOn(thumb);
    ASSERT_TRUE(get("ViewerPopup").activeSelf());
    const hw::SceneObject& large = get("ViewerPicture");
    EXPECT_EQ(large.image()->sprite, thumb.image()->sprite);
    EXPECT_NEAR(large.size.x / large.size.y, thumb.size.x / thumb.size.y, 0.01);
    EXPECT_GE(large.size.x, 3 * thumb.size.x);
    EXPECT_TRUE(boxOf(large).inside(panel));
    EXPECT_EQ(topPictureAt(large), thumb.image()->sprite);
    tapOn(get("BtnCloseViewer"));
    EXPECT_FALSE(get("ViewerPopup").activeSelf());
    EXPECT_TRUE(get("EndingImage").activeSelf());
  }
}

TEST_F(GalleryTest, AnEndingNotReachedDoesNotOpen) {
  openAt(5);
  for (const char* name : {"EndImg6", "EndImg12", "EndImgAll"}) {
    tapOn(get(name));
    EXPECT_FALSE(get("ViewerPopup").activeSelf()) << name;
  }
}

TEST_F(GalleryTest, BackClosesTheViewerBeforeTheGallery) {
  openAt(5);
  tapOn(get("EndImg4"));
  ASSERT_TRUE(get("ViewerPopup").activeSelf());
  session.back();
  EXPECT_FALSE(get("ViewerPopup").activeSelf());
  EXPECT_TRUE(get("EndingImage").activeSelf());
  session.back();
  EXPECT_FALSE(get("EndingImage").activeSelf());
  EXPECT_EQ(engine.scene()->index(), game::kMainScene);
}

TEST(FitInside, KeepsTheShapeAndFillsOneSideOfTheRoom) {
  struct Case {
    hw::Vec2 shape, room, fitted;
  };
  for (Case c : {Case{{200, 140}, {880, 500}, {500.0f * 200 / 140, 500}},
                 Case{{640, 360}, {880, 500}, {880, 495}}, Case{{100, 100}, {300, 600}, {300, 300}},
                 Case{{0, 140}, {880, 500}, {0, 0}}}) {
    const hw::Vec2 got = game::fitInside(c.shape, c.room);
    EXPECT_NEAR(got.x, c.fitted.x, 0.01) << c.shape.x << " x " << c.shape.y;
    EXPECT_NEAR(got.y, c.fitted.y, 0.01) << c.shape.x << " x " << c.shape.y;
  }
}

}  // namespace
