// Every page of every story up to the level reached opens in the book's reader, whatever the
// count of pages read says; later ones are sealed. Every story page has its slot, the first
// story's too, laid out in reading order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "game/access/access.h"
#include "game/content/text.h"
#include "game/frontend/BookReader.h"
#include "game/scenes.h"
#include "game/session.h"

namespace {

class BookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    restart(5, 3);  // the panels of levels 2, 3 and 4 were read
  }
  // Starts the main scene again on a saved game past the tutorial.
  void restart(int level, int hideNum) {
    store.setInt("afterTuto", 1);
    store.setInt("Level", level);
    store.setInt("HideNum", hideNum);
    engine.loadScene(game::kMainScene);
    engine.runFrame(kFrame);
  }
  hw::SceneObject& get(const char* name) {
    hw::SceneObject* o = engine.scene()->find(name);
    EXPECT_NE(o, nullptr) << name;
    return *o;
  }
  // The book's slots by the page each opens.
  std::map<std::string, hw::SceneObject*> slots() {
    std::map<std::string, hw::SceneObject*> found;
    get("PopupBook").visit([&](hw::SceneObject& o) {
      if (auto* slot = o.find<game::BookSlot>()) {
        EXPECT_TRUE(found.emplace(slot->page, &o).second) << "two slots open " << slot->page;
      }
    });
    return found;
  }
  void tapOn(const char* name) { tapOn(get(name)); }
  void tapOn(const hw::SceneObject& o) {
    hw::Vec3 p = o.worldPosition();
    engine.pointer(hw::PointerAction::Down, {p.x, p.y});
    engine.runFrame(kFrame);
    engine.pointer(hw::PointerAction::Up, {p.x, p.y});
    engine.runFrame(kFrame);
  }

  static constexpr double kFrame = 1.0 / 60;
  hw::MemoryPreferenceStore store;
  game::Session session{store, {.firstScene = std::nullopt}};
  hw::Engine& engine = session.engine();
};

TEST_F(BookTest, AnOpenPageOpensInTheReaderAndASealedOneDoesNot) {
  tapOn("BtnBookClick");
  ASSERT_TRUE(get("PopupBook").activeSelf());
  struct Case {
    const char* slot;
    const char* page;  // nullptr: sealed
  };
  // Level 5 with three pages counted: the level-5 panel was never counted, and opens all the same.
  for (Case c : {Case{"BookPage0", "Stg1Lv2Story"}, Case{"BookPage2", "Stg1Lv4Story"},
                 Case{"BookPage3", "Stg1Lv5Story"}, Case{"BookPage4", nullptr},
                 Case{"BookPage20", nullptr}}) {
    EXPECT_EQ(get(c.slot).image()->sprite, c.page ? "page_slot" : "page_cover") << c.slot;
    tapOn(c.slot);
    EXPECT_EQ(get("ReaderPopup").activeSelf(), c.page != nullptr) << c.slot;
    if (!c.page) continue;
    EXPECT_EQ(get("ReaderTitle").label()->text(), game::content::storyTitle(c.page));
    EXPECT_EQ(get("ReaderText").label()->text(), game::content::storyText(c.page));
    tapOn("BtnCloseReader");
    EXPECT_FALSE(get("ReaderPopup").activeSelf());
  }
  // Closing the book while reading takes the reader with it.
  tapOn("BookPage1");
  tapOn("BtnClosePopup");
  EXPECT_FALSE(get("ReaderPopup").activeInHierarchy());
}

// Saved games whose count fell behind (a story cut short, an imported code) or ran ahead (a
// page turned twice): the book goes by the level alone.
TEST_F(BookTest, TheLevelReachedOpensItsStoriesWhateverTheCount) {
  struct Case {
    int level, hideNum;
    const char* page;
    bool open;
  };
  for (Case c : {Case{11, 15, "StoryLv11Sec", true}, Case{11, 15, "StoryLv11Third", true},
                 Case{11, 15, "Stg1Lv12Story", false}, Case{6, 0, "StoryLv6Sec", true},
                 Case{6, 0, "Stg1Lv7Story", false}, Case{3, 21, "Stg1Lv4Story", false},
                 Case{13, 0, "StoryLv12Fourth", true}, Case{1, 21, "Stg1Lv2Story", false}}) {
    SCOPED_TRACE(std::string(c.page) + " at level " + std::to_string(c.level));
    restart(c.level, c.hideNum);
    tapOn("BtnBookClick");
    hw::SceneObject* slot = slots()[c.page];
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->image()->sprite, c.open ? "page_slot" : "page_cover");
    // The keyboard and a screen reader are offered the open pages only.
    bool offered = false;
    for (const game::access::Control& control : game::access::describe(engine).controls)
      offered |= control.object.lock().get() == slot;
    EXPECT_EQ(offered, c.open);
    tapOn(*slot);
    EXPECT_EQ(get("ReaderPopup").activeSelf(), c.open);
    EXPECT_EQ(store.getInt("HideNum"), c.hideNum) << "the book changed the count";
    session.back();
    session.back();
  }
}

// The game closed after one page of level 11's story: its third page still opens in the book,
// and after level 12 read to its end so does every page, the count being one short for good.
TEST_F(BookTest, AStoryCutShortLeavesNoPageSealed) {
  store.setInt("Heart", 5000);
  restart(10, 14);
  auto* gc = engine.scene()->findBehaviour("GameControl");
  gc->invoke("Upgrade");
  engine.runFrame(3);
  gc->invoke("Lv11SecAppear");
  engine.runFrame(kFrame);
  restart(11, store.getInt("HideNum"));  // closed here, Lv11ThirdAppear never pressed
  gc = engine.scene()->findBehaviour("GameControl");
  tapOn("BtnBookClick");
  tapOn(*slots()["StoryLv11Third"]);
  EXPECT_TRUE(get("ReaderPopup").activeSelf());
  session.back();
  session.back();
  gc->invoke("Upgrade");
  for (const char* turn : {"Lv12SecAppear", "Lv12ThirdAppear", "Lv12FourthAppear"}) {
    engine.runFrame(3);
    gc->invoke(turn);
  }
  ASSERT_EQ(store.getInt("Level"), 12);
  EXPECT_EQ(store.getInt("HideNum"), 20) << "one page short, as the count has it";
  restart(12, store.getInt("HideNum"));
  tapOn("BtnBookClick");
  for (const auto& [page, slot] : slots()) {
    tapOn(*slot);
    EXPECT_TRUE(get("ReaderPopup").activeSelf()) << page << " is sealed";
    tapOn("BtnCloseReader");
  }
}

TEST_F(BookTest, EveryStoryPageHasASlotOfItsOwn) {
  const auto found = slots();
  for (std::string_view page : game::content::storyPages())
    EXPECT_TRUE(found.count(std::string(page))) << page << " has no slot";
  EXPECT_EQ(found.size(), game::content::storyPages().size());
  // The count still covers exactly the 21 pages after the first story.
  for (int i = 0; i <= 21; ++i)
    EXPECT_EQ(engine.scene()->count("hidestory" + std::to_string(i)), i < 21 ? 1 : 0) << i;
}

// Each slot lies on one side of the open book, clear of the spine, the edges and the others;
// the pages follow one another left to right and down, the left side before the right.
TEST_F(BookTest, SlotsLieOnTheBooksSidesInReadingOrder) {
  const auto found = slots();
  const hw::SceneObject& panel = get("BookPanel");
  const hw::Vec3 centre = panel.worldPosition();
  struct Box {
    float left, right, bottom, top;
  };
  std::vector<Box> boxes;
  for (std::string_view page : game::content::storyPages()) {
    auto it = found.find(std::string(page));
    ASSERT_NE(it, found.end()) << page;
    const hw::SceneObject& slot = *it->second;
    const hw::Vec3 at = slot.worldPosition() - centre;
    const Box b{at.x - slot.size.x / 2, at.x + slot.size.x / 2, at.y - slot.size.y / 2,
                at.y + slot.size.y / 2};
    SCOPED_TRACE(std::string(page));
    EXPECT_TRUE(b.right < 0 || b.left > 0) << "across the spine";
    EXPECT_GE(b.left, -panel.size.x / 2);
    EXPECT_LE(b.right, panel.size.x / 2);
    EXPECT_GE(b.bottom, -panel.size.y / 2);
    EXPECT_LE(b.top, panel.size.y / 2);
    for (const Box& o : boxes)
      EXPECT_TRUE(b.left >= o.right || b.right <= o.left || b.bottom >= o.top || b.top <= o.bottom)
          << "overlaps an earlier slot";
    if (!boxes.empty()) {
      const Box& before = boxes.back();
      const bool sameSide = (before.right < 0) == (b.right < 0);
      const bool sameRow = std::abs(before.top - b.top) < 1;
      if (!sameSide) {
        EXPECT_GT(b.left, 0) << "back on the left side";
      } else if (sameRow) {
        EXPECT_GT(b.left, before.left) << "left of the page before it";
      } else {
        EXPECT_LT(b.top, before.top) << "above the page before it";
      }
    }
    boxes.push_back(b);
  }
}

// Each slot is captioned with the level of the page it opens, and the reader shows the page's
// own picture, the one the page itself shows in its story ("story_lv8_3": level 8's third page).
TEST_F(BookTest, EachSlotNamesItsPagesLevelAndShowsItsPicture) {
  restart(12, 21);
  tapOn("BtnBookClick");
  std::set<std::string> pictures;
  for (const auto& [page, slot] : slots()) {
    SCOPED_TRACE(page);
    const hw::SceneObject* art = engine.scene()->find(page)->child("StoryPicture");
    ASSERT_NE(art, nullptr);
    const std::string sprite = art->image()->sprite;
    EXPECT_TRUE(pictures.insert(sprite).second) << sprite << " shows on another page too";
    ASSERT_EQ(sprite.rfind("story_lv", 0), 0u) << sprite;
    EXPECT_EQ(slot->label()->text(), "Lv " + sprite.substr(8, sprite.find('_', 8) - 8));
    tapOn(*slot);
    ASSERT_TRUE(get("ReaderPopup").activeSelf());
    EXPECT_EQ(get("ReaderPicture").image()->sprite, sprite);
    tapOn("BtnCloseReader");
  }
}

// The first story is read before the count begins, so its slot opens by the level: covered on
// a stage at 0, open from level 1 on whatever the count says.
TEST_F(BookTest, TheFirstStorysPageOpensFromLevel1WithoutBeingCounted) {
  struct Case {
    int level, hideNum;
    bool open;
  };
  for (Case c : {Case{0, 0, false}, Case{1, 0, true}, Case{5, 3, true}, Case{12, 21, true}}) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    restart(c.level, c.hideNum);
    tapOn("BtnBookClick");
    ASSERT_TRUE(get("PopupBook").activeSelf());
    hw::SceneObject* first = slots()["Stg1Lv1Story"];
    ASSERT_NE(first, nullptr);
    tapOn(*first);
    EXPECT_EQ(get("ReaderPopup").activeSelf(), c.open);
    if (c.open) {
      EXPECT_EQ(get("ReaderTitle").label()->text(), game::content::storyTitle("Stg1Lv1Story"));
      EXPECT_EQ(get("ReaderPicture").image()->sprite, "story_lv1");
      tapOn("BtnCloseReader");
    }
    EXPECT_EQ(store.getInt("HideNum"), c.hideNum);
    EXPECT_EQ(get("hidestory0").activeSelf(), c.hideNum == 0);
    session.back();
  }
}

TEST_F(BookTest, TheFirstStorysPageOpensAsTheFirstStoryBegins) {
  restart(0, 0);
  auto* gc = engine.scene()->findBehaviour("GameControl");
  hw::SceneObject* first = slots()["Stg1Lv1Story"];
  ASSERT_NE(first, nullptr);
  // With the book open over the stage the level moves on underneath it.
  tapOn("BtnBookClick");
  tapOn(*first);
  EXPECT_FALSE(get("ReaderPopup").activeSelf());
  gc->invoke("StoryLv1Start");
  engine.runFrame(kFrame);
  tapOn(*first);
  EXPECT_TRUE(get("ReaderPopup").activeSelf());
  EXPECT_EQ(store.getInt("Level"), 1);
  EXPECT_EQ(store.getInt("HideNum"), 0);
  EXPECT_TRUE(get("hidestory0").activeSelf());
}

TEST_F(BookTest, AnOpenPopupTakesTheTapsMeantForTheGameBelowIt) {
  auto* gc = engine.scene()->findBehaviour("GameControl");
  for (int i = 0; i < 3; ++i) gc->invoke("HeartPlus200");  // enough for one upgrade
  for (const char* open : {"BtnBookClick", "BtnOpenEndingImage", "BtnOpenPopupRestart"}) {
    tapOn(open);
    tapOn("BtnUpgrade");  // under the popup's backdrop
    EXPECT_EQ(store.getInt("Level"), 5) << "upgraded through the popup of " << open;
    EXPECT_TRUE(get("BtnUpgrade").button()->enabled());
    session.back();
  }
  tapOn("BtnUpgrade");  // with nothing open, the same tap upgrades
  EXPECT_EQ(store.getInt("Level"), 6);
}

}  // namespace
