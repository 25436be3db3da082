// The stage's layout and draw order, on the real scenes: every control is a comfortable touch
// target on the canvas; one tap does one thing (what is drawn on top takes it); nothing covers
// a notice the player must read; the heads-up keeps off the companions' ground.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/advert.h"
#include "engine/engine.h"
#include "game/ads/OverlayAdvert.h"
#include "game/frontend/CornerControls.h"
#include "game/scenes.h"
#include "game/stage/GameControl.h"
#include "tests/canvas_rects.h"
#include "tests/event_lines.h"

namespace {

using hw::SceneObject;
using hw::Vec2;
using testsupport::Rect;

// 88 units are 44 CSS pixels on a small phone's 640 x 360 screen, where the canvas is at half size.
TEST(Layout, EveryButtonIsAtLeast88UnitsAndOnTheCanvas) {
  hw::MemoryPreferenceStore store;
  hw::Engine engine(store);
  game::registerScenes(engine);
  for (int scene : {game::kTitleScene, game::kMainScene}) {
    engine.loadScene(scene);
    int buttons = 0;
    engine.scene()->root().visit([&](hw::SceneObject& o) {
      // Backdrops carry a button with no action only to take the clicks they cover.
      if (!o.button() || o.button()->actions().empty()) return;
      ++buttons;
      const hw::Vec3 at = o.worldPosition(), scale = o.worldScale();
      const float w = std::abs(o.size.x * scale.x), h = std::abs(o.size.y * scale.y);
      EXPECT_GE(w, 88) << o.name() << " in scene " << scene;
      EXPECT_GE(h, 88) << o.name() << " in scene " << scene;
      EXPECT_GE(at.x - w / 2, 0) << o.name();
      EXPECT_LE(at.x + w / 2, hw::kCanvasWidth) << o.name();
      EXPECT_GE(at.y - h / 2, 0) << o.name();
      EXPECT_LE(at.y + h / 2, hw::kCanvasHeight) << o.name();
    });
    EXPECT_GT(buttons, 2) << "scene " << scene;
  }
}

// Where hearts land: their centres anywhere in x 140-1120, y 80-540, each 96 x 96.
constexpr float kHeartMinX = 140, kHeartMaxX = 1120, kHeartMinY = 80, kHeartMaxY = 540;
constexpr float kHeartSide = 96;
// The corner's controls: the sound toggle, and the saved game's menu button the web's scenes
// carry.
const std::string kSound(game::CornerControls::kSoundName);
const std::string kSaveMenu(game::CornerControls::kSaveMenuName);

// The screens of every shape the game fills.
struct Screen {
  const char* name;
  hw::View view;
};
const Screen kScreens[] = {
    {"16:9", hw::fitView(1280, 720)},
    {"4:3", hw::fitView(1024, 768)},
    {"19.5:9 with a notch and a home bar", hw::fitView(2340, 1080, {90, 0, 90, 40})},
    {"21:9", hw::fitView(2520, 1080)},
    {"upright, turned", hw::fitView(412, 915, {0, 24, 0, 16}, true)},
};

// The stage's own controls, those that open or do something with nothing else up.
const char* const kStageControls[] = {"BtnMoveScene",
                                      "BtnBookClick",
                                      "BtnOpenEndingImage",
                                      "BtnOpenPopupRestart",
                                      "BtnClickAddHeartBtn",
                                      "BtnUpgrade",
                                      "ResetDataBtn",
                                      "BtnStoryLv1Start",
                                      "BtnTempHeartNumAdd",
                                      "BtnHeartPlus200",
                                      "BtnTempClearAllData",
                                      "Dog",
                                      "GhostTree"};

// Logs the game writes, to see whether a tap reached the heart field.
struct Logs : testsupport::EventLines {
  void onEvent(const hw::Event& e) override {
    if (e.kind == hw::EventKind::Log) lines.push_back({e.time, e.text});
  }
};

using Saved = std::vector<std::pair<const char*, int32_t>>;

// A game past the tutorial at `level` with `hearts`, its pages read up to there.
Saved at(int32_t level, int32_t hearts = 0) {
  const int32_t pages[] = {0, 0, 1, 2, 3, 4, 6, 7, 12, 13, 14, 17, 21};
  return {{"afterTuto", 1},
          {"Level", level},
          {"Heart", hearts},
          {"HideNum", pages[level]},
          {"Stg1LvNeedsHeart", level * 100}};
}

// The cases' set-ups drive it from outside, so all of it is open to them.
class StageLayout : public ::testing::Test {
 public:
  ~StageLayout() override {
    engine.removeEventSink(&logs);
    engine.setAdvertService(nullptr);
  }

  // The scenes as the web builds them, with every control a player can reach.
  void start(const Saved& saved, game::SceneOptions options = {.developer = true}) {
    options.saveMenu = &menu;
    for (auto& [key, value] : saved) store.setInt(key, value);
    game::registerScenes(engine, options);
    engine.setAdvertService(&adverts);
    engine.addEventSink(&logs);
    engine.loadScene(game::kMainScene);
    frame();
  }
  void frame() { engine.runFrame(kFrame); }
  void wait(double seconds) {
    const double end = engine.time() + seconds;
    while (engine.time() + 1e-9 < end) frame();
  }
  SceneObject& obj(const std::string& name) {
    SceneObject* o = engine.scene()->find(name);
    if (!o) ADD_FAILURE() << "no " << name << " in the scene";
    return o ? *o : engine.scene()->root();
  }
  bool active(const std::string& name) { return obj(name).activeInHierarchy(); }
  // A click on the button itself, wherever it is, as a script's `press`.
  void press(const std::string& name) {
    ASSERT_TRUE(active(name)) << name;
    engine.queueClick(obj(name));
    frame();
  }
  // A finger down in one frame and up in the next, at a canvas point.
  void tap(Vec2 p) {
    engine.pointer(hw::PointerAction::Down, p);
    frame();
    engine.pointer(hw::PointerAction::Up, p);
    frame();
  }
  Vec2 centreOf(const std::string& name) { return Rect::of(obj(name)).centre(); }
  game::GameControl& gc() { return *obj("GameManager").find<game::GameControl>(); }

  // A heart on the field that can still be taken, moved so that its centre is at `centre`.
  SceneObject* heartAt(Vec2 centre) {
    for (auto& h : obj("heartLayer").children())
      if (!h->destroyed() && h->collider() && h->collider()->enabled()) {
        h->setWorldPosition({centre.x, centre.y, 0});
        return h.get();
      }
    ADD_FAILURE() << "no heart to take at " << engine.time();
    return nullptr;
  }

  // Objects in hierarchy order: later ones are drawn over earlier ones.
  int drawIndex(const SceneObject& o) {
    int index = 0, found = -1;
    engine.scene()->root().visit([&](SceneObject& each) {
      if (&each == &o) found = index;
      ++index;
    });
    return found;
  }
  // What is drawn over `o` where it stands: shown objects later in hierarchy order, outside
  // `o` itself, that paint a picture or words or take taps there.
  std::vector<std::string> drawnOver(const SceneObject& o) {
    std::vector<std::string> over;
    const Rect mine = Rect::of(o);
    bool after = false;
    engine.scene()->root().visit([&](SceneObject& each) {
      if (&each == &o) after = true;
      if (!after || !each.activeInHierarchy() || each.destroyed()) return;
      for (const SceneObject* up = &each; up; up = up->parent())
        if (up == &o) return;
      const bool paints = (each.image() && each.image()->enabled()) ||
                          (each.label() && each.label()->enabled()) || each.button();
      if (paints && Rect::of(each).near(mine)) over.push_back(each.name());
    });
    return over;
  }

  static constexpr double kFrame = 1.0 / 60;
  struct : game::SaveMenu {
    void open() override {}
  } menu;
  hw::MemoryPreferenceStore store;
  hw::Engine engine{store};
  hw::LocalAdvert adverts;
  std::optional<game::OverlayAdvert> standIn;  // the desktop's advert, for the cases that play it
  Logs logs;
};

// ---------------------------------------------------------------- a heart on a control

class HeartOnAControl : public StageLayout, public ::testing::WithParamInterface<int32_t> {};

// Wherever a heart can land over one of the stage's controls, the heart is on top: the tap
// takes the heart and presses nothing.
TEST_P(HeartOnAControl, TakesTheTapFromIt) {
  start(at(GetParam()));
  wait(2);  // the dog has come in and its button is live
  int reached = 0;
  for (const char* name : kStageControls) {
    SceneObject& control = obj(name);
    if (!control.activeInHierarchy() || !control.button()->enabled()) continue;
    const Rect box = Rect::of(control);
    // The heart place nearest to the control's middle.
    const Vec2 c = box.centre();
    const Vec2 spot{std::clamp(c.x, kHeartMinX, kHeartMaxX),
                    std::clamp(c.y, kHeartMinY, kHeartMaxY)};
    const Rect both = Rect::around(spot, {kHeartSide, kHeartSide}).meet(box);
    if (both.empty()) continue;
    ++reached;
    SceneObject* heart = heartAt(spot);
    ASSERT_NE(heart, nullptr);
    const SceneObject* top = engine.tapTargetAt(both.centre());
    EXPECT_EQ(top, heart) << "a heart at (" << spot.x << ", " << spot.y << ") over " << name
                          << " loses the tap to " << (top ? top->name() : "nothing");
    EXPECT_EQ(engine.buttonAt(both.centre()), nullptr) << name;
  }
  EXPECT_GT(reached, 0) << "some control lies where hearts land";
}

INSTANTIATE_TEST_SUITE_P(StageLayout, HeartOnAControl, ::testing::Values(0, 5, 12),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

TEST_F(StageLayout, ATapOnAHeartOverTheStoryButtonCollectsItAndBeginsNothing) {
  start(at(0));
  const Rect begin = Rect::of(obj("BtnStoryLv1Start"));
  ASSERT_TRUE(active("BtnStoryLv1Start"));
  const Vec2 spot = begin.centre();
  ASSERT_NE(heartAt(spot), nullptr);
  tap(spot);
  EXPECT_EQ(gc().heartNum, 10);
  EXPECT_EQ(store.getInt("Level"), 0);
  EXPECT_FALSE(active("Stg1Lv1Story"));
}

// ---------------------------------------------------------------- what is open takes the taps

struct Cover {
  const char* name;
  Saved saved;
  std::function<void(StageLayout&)> open;
  const char* backdrop;   // shown while open, under the open thing's own controls
  const char* stillLive;  // the one control of the stage left usable over it, if any
  friend void PrintTo(const Cover& c, std::ostream* os) { *os << c.name; }
};

class OpenOverTheStage : public StageLayout, public ::testing::WithParamInterface<Cover> {};

// While something is up, nothing of the stage under it takes a tap: no control under it is
// pressed, no heart under it is collected (not even a "Hit! : " line), and the corner's
// controls lie under it too.
TEST_P(OpenOverTheStage, TakesEveryTapMeantForTheStage) {
  const Cover& c = GetParam();
  start(c.saved);
  c.open(*this);
  ASSERT_TRUE(active(c.backdrop)) << c.name;
  for (const char* name : kStageControls) {
    if (!active(name)) continue;
    const SceneObject* top = engine.tapTargetAt(centreOf(name));
    if (c.stillLive && std::string(name) == c.stillLive)
      EXPECT_EQ(top, &obj(name)) << name << " is not usable over " << c.name;
    else
      EXPECT_NE(top, &obj(name)) << name << " takes taps over " << c.name;
  }
  for (const std::string& corner : {kSound, kSaveMenu})
    EXPECT_NE(engine.tapTargetAt(centreOf(corner)), &obj(corner))
        << corner << " stays live over " << c.name;

  const Vec2 field{640, 120};  // on the field, on no popup's control
  ASSERT_NE(heartAt(field), nullptr);
  const int32_t hearts = gc().heartNum;
  logs.lines.clear();
  tap(field);
  EXPECT_EQ(gc().heartNum, hearts) << "a heart under " << c.name << " was collected";
  for (auto& line : logs.lines) EXPECT_NE(line.what.rfind("Hit! : ", 0), 0u) << line.what;
  EXPECT_TRUE(active(c.backdrop)) << c.name;
}

const Cover kCovers[] = {
    Cover{"Stage", at(5), [](StageLayout& s) { s.wait(2); }, "Background", nullptr},
    Cover{"Book", at(5), [](StageLayout& s) { s.press("BtnBookClick"); }, "PopupBook", nullptr},
    Cover{"Gallery", at(5), [](StageLayout& s) { s.press("BtnOpenEndingImage"); }, "EndingImage",
          nullptr},
    Cover{"Restart", at(5), [](StageLayout& s) { s.press("BtnOpenPopupRestart"); }, "PopupRestart",
          nullptr},
    Cover{"Tutorial", {}, [](StageLayout&) {}, "TutorialAll", nullptr},
    Cover{"StandInAdvert", at(5),
          [](StageLayout& s) {
            s.engine.setAdvertService(nullptr);
            s.standIn.emplace(s.engine);
            s.engine.setAdvertService(&*s.standIn);
            s.press("BtnClickAddHeartBtn");
            s.frame();
          },
          "AdvertOverlay", nullptr},
    Cover{"Story", at(4, 400),
          [](StageLayout& s) {
            s.press("BtnUpgrade");
            s.wait(1.5);  // the dimmer comes a second after the upgrade
          },
          "StoryImgDim", nullptr},
    Cover{"FirstStory", at(0),
          [](StageLayout& s) {
            s.press("BtnStoryLv1Start");
            s.frame();
          },
          "StoryImgDim", "BtnUpgrade"},
};
// Every cover but the bare stage, which covers nothing.
INSTANTIATE_TEST_SUITE_P(StageLayout, OpenOverTheStage,
                         ::testing::ValuesIn(kCovers + 1, std::end(kCovers)),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- words no control lies on

// Words a player can read now (shown, not under a backdrop drawn over them) that a control
// other than their own lies on, as the screen `view` draws them.
std::vector<std::string> wordsUnderControls(const hw::Engine& engine) {
  struct Drawn {
    const SceneObject* o;
    hw::Box box;
  };
  std::vector<Drawn> words, controls;
  engine.scene()->root().visit([&](SceneObject& o) {
    if (o.destroyed() || !o.activeInHierarchy()) return;
    const hw::Box box = engine.drawnBox(o);
    if (o.label() && o.label()->enabled() && !o.label()->text().empty() &&
        o.label()->color().a > 0) {
      const SceneObject* top = engine.tapTargetAt(box.centre());
      bool own = false;
      for (const SceneObject* up = &o; up; up = up->parent()) own |= up == top;
      // A backdrop drawn over the words dims them: they are not to be read then.
      if (!top || own || !top->button()->actions().empty()) words.push_back({&o, box});
    }
    if (o.button() && o.button()->enabled() && !o.button()->actions().empty() &&
        engine.tapTargetAt(box.centre()) == &o)
      controls.push_back({&o, box});
  });
  std::vector<std::string> under;
  for (const Drawn& w : words) {
    auto meets = [&](const hw::Box& b) {
      return std::min(w.box.right, b.right) > std::max(w.box.left, b.left) &&
             std::min(w.box.top, b.top) > std::max(w.box.bottom, b.bottom);
    };
    for (const Drawn& c : controls) {
      bool own = false;
      for (const SceneObject* up = w.o; up; up = up->parent()) own |= up == c.o;
      if (!own && meets(c.box)) under.push_back(w.o->name() + " under " + c.o->name());
    }
  }
  return under;
}

class WordsClear : public StageLayout, public ::testing::WithParamInterface<Cover> {};

// On the bare stage and under everything that opens over it, on screens of every shape the
// game fills, no control lies on words the player is to read.
TEST_P(WordsClear, NoControlLiesOnWordsOnAnyScreen) {
  const Cover& c = GetParam();
  start(c.saved);
  c.open(*this);
  for (const Screen& screen : kScreens) {
    engine.setView(screen.view);
    EXPECT_THAT(wordsUnderControls(engine), ::testing::IsEmpty())
        << c.name << " on " << screen.name;
  }
}

INSTANTIATE_TEST_SUITE_P(StageLayout, WordsClear, ::testing::ValuesIn(kCovers),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Layout, NoControlLiesOnTheTitlesWords) {
  hw::MemoryPreferenceStore store;
  hw::Engine engine(store);
  game::registerScenes(engine);
  engine.loadScene(game::kTitleScene);
  engine.runFrame(0);
  for (bool info : {false, true}) {
    if (info) engine.scene()->find("InfoPopup")->setActive(true);
    for (const hw::View& view :
         {hw::fitView(1280, 720), hw::fitView(1024, 768), hw::fitView(2520, 1080)}) {
      engine.setView(view);
      EXPECT_THAT(wordsUnderControls(engine), ::testing::IsEmpty())
          << (info ? "info popup" : "title");
    }
  }
}

// ---------------------------------------------------------------- the first story

// The first story asks for the first upgrade, so its button stays usable: drawn over the
// dimmer, off the story's panel, and a tap on it upgrades at once.
TEST_F(StageLayout, DuringTheFirstStoryTheUpgradeButtonIsOverTheDimmerAndOffThePanel) {
  start(at(0, 100));
  press("BtnStoryLv1Start");
  frame();
  ASSERT_TRUE(active("StoryImgDim"));
  ASSERT_TRUE(active("Stg1Lv1Story"));
  EXPECT_GT(drawIndex(obj("BtnUpgrade")), drawIndex(obj("StoryImgDim")));
  EXPECT_FALSE(Rect::of(obj("Stg1Lv1Story")).near(Rect::of(obj("BtnUpgrade"))))
      << "panel " << Rect::of(obj("Stg1Lv1Story")) << ", button " << Rect::of(obj("BtnUpgrade"));
  EXPECT_EQ(drawnOver(obj("BtnUpgrade")), std::vector<std::string>{});
  tap(centreOf("BtnUpgrade"));
  EXPECT_EQ(store.getInt("Level"), 2);
}

// ---------------------------------------------------------------- notices

struct Notice {
  const char* name;
  Saved saved;
  std::function<void(StageLayout&)> bringUp;
  const char* notice;
  friend void PrintTo(const Notice& n, std::ostream* os) { *os << n.name; }
};

class NoticeShown : public StageLayout, public ::testing::WithParamInterface<Notice> {};

// A notice is there to be read: while it shows, nothing is drawn over any part of it.
TEST_P(NoticeShown, HasNothingOverIt) {
  const Notice& n = GetParam();
  start(n.saved);
  n.bringUp(*this);
  ASSERT_TRUE(active(n.notice)) << n.name;
  // A heart as close to it as hearts come.
  const Vec2 c = centreOf(n.notice);
  ASSERT_NE(
      heartAt({std::clamp(c.x, kHeartMinX, kHeartMaxX), std::clamp(c.y, kHeartMinY, kHeartMaxY)}),
      nullptr);
  EXPECT_EQ(drawnOver(obj(n.notice)), std::vector<std::string>{}) << n.name;
}

// Nor does a control of the corner lie over it, on a screen of any shape: the corner keeps to
// the screen's top right corner, the notice to the top.
TEST_P(NoticeShown, NoCornerControlLiesOverItOnAnyScreen) {
  const Notice& n = GetParam();
  start(n.saved);
  n.bringUp(*this);
  ASSERT_TRUE(active(n.notice)) << n.name;
  for (const Screen& screen : kScreens) {
    engine.setView(screen.view);
    const hw::Box notice = engine.drawnBox(obj(n.notice));
    for (const std::string& corner : {kSound, kSaveMenu}) {
      const hw::Box c = engine.drawnBox(obj(corner));
      EXPECT_FALSE(std::min(c.right, notice.right) > std::max(c.left, notice.left) &&
                   std::min(c.top, notice.top) > std::max(c.bottom, notice.bottom))
          << corner << " over " << n.name << " on " << screen.name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    StageLayout, NoticeShown,
    ::testing::Values(Notice{"TooFewHearts", at(3, 10),
                             [](StageLayout& s) { s.press("BtnUpgrade"); }, "TxtNeedMoreHearts"},
                      Notice{"TooFewHeartsForTheAdvert", at(3, 10),
                             [](StageLayout& s) { s.press("BtnUpgrade"); }, "FreeIcon"},
                      Notice{"TooFewHeartsInTheFirstStory", at(0),
                             [](StageLayout& s) {
                               s.press("BtnStoryLv1Start");
                               s.frame();
                               s.press("BtnUpgrade");
                             },
                             "TxtNeedMoreHearts"},
                      // Level 2's story comes 2 s after the upgrade, the others' after 1 s; the
                      // notice stays 3 s.
                      Notice{"Level2ReachedUnderItsStory", at(1, 100),
                             [](StageLayout& s) {
                               s.press("BtnUpgrade");
                               s.wait(2.5);
                             },
                             "txtLvAlarm"},
                      Notice{"Level6ReachedUnderItsStory", at(5, 500),
                             [](StageLayout& s) {
                               s.press("BtnUpgrade");
                               s.wait(1.5);
                             },
                             "txtLvAlarm"},
                      Notice{"Level12Reached", at(11, 1100),
                             [](StageLayout& s) {
                               s.press("BtnUpgrade");
                               s.wait(1.5);
                             },
                             "txtLvAlarm"},
                      Notice{"StageComplete", at(12), [](StageLayout&) {}, "DoneAlarm"},
                      Notice{"AdvertWatched", at(3),
                             [](StageLayout& s) {
                               s.press("BtnClickAddHeartBtn");
                               s.frame();
                             },
                             "AlertPopup"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the heads-up

// The ground the companions can cover: the dog (160 x 140) at y 180 and the ghost tree
// (200 x 260) at y 240, each anywhere from x 140 to 1159, with the heart marks above them.
struct Ground {
  const char* what;
  Rect area;
};
const Ground kDogGround[] = {
    {"the dog", {140 - 80, 180 - 70, 1159 + 80, 180 + 70}},
    {"the dog's +1", {140 - 32, 290 - 32, 1159 + 32, 290 + 32}},
};
const Ground kTreeGround[] = {
    {"the tree", {140 - 100, 240 - 130, 1159 + 100, 240 + 130}},
    {"the tree's +5", {140 - 32, 400 - 32, 1159 + 32, 400 + 32}},
};

// Everything of the heads-up, whether it shows now or only at times.
const char* const kHeadsUp[] = {"BtnMoveScene",
                                "HeartIcon",
                                "heartNumTxt",
                                "stageLvTxt",
                                "BtnBookClick",
                                "BtnOpenEndingImage",
                                "BtnOpenPopupRestart",
                                "BtnClickAddHeartBtn",
                                "BtnUpgrade",
                                "ResetDataBtn",
                                "FreeIcon",
                                "TxtNeedMoreHearts",
                                "txtLvAlarm",
                                "DoneAlarm",
                                "BtnTempHeartNumAdd",
                                "BtnHeartPlus200",
                                "BtnTempClearAllData",
                                "DeveloperMode",
                                "CornerSound",
                                "CornerSaveMenu"};

// Every part of the object that is drawn: itself and what it carries, such as a caption or a
// button's icon.
std::vector<std::pair<std::string, Rect>> drawnParts(SceneObject& o) {
  std::vector<std::pair<std::string, Rect>> parts;
  o.visit([&](SceneObject& part) {
    if (part.image() || part.label() || part.button())
      parts.push_back({part.name(), Rect::of(part)});
  });
  return parts;
}

TEST_F(StageLayout, TheHeadsUpKeepsOffTheCompanionsGroundAndTheCorner) {
  start(at(0));
  auto keepsOff = [&](const std::string& name, std::initializer_list<const Ground*> grounds) {
    for (auto& [part, box] : drawnParts(obj(name))) {
      for (const Ground* g : grounds)
        EXPECT_FALSE(box.near(g->area))
            << name << " (" << part << ") " << box << " lies on " << g->what << " " << g->area;
      for (const std::string& corner : {kSound, kSaveMenu}) {
        if (name == corner) continue;
        EXPECT_FALSE(box.near(Rect::of(obj(corner))))
            << name << " (" << part << ") covers " << corner;
      }
    }
  };
  for (const char* name : kHeadsUp)
    keepsOff(name, {&kDogGround[0], &kDogGround[1], &kTreeGround[0], &kTreeGround[1]});
  // The tree comes at level 9; the way into the first story shows only at level 0.
  keepsOff("BtnStoryLv1Start", {&kDogGround[0], &kDogGround[1]});
  // On the bare stage the corner's controls take their own taps.
  for (const std::string& corner : {kSound, kSaveMenu})
    EXPECT_EQ(engine.tapTargetAt(centreOf(corner)), &obj(corner));
}

}  // namespace
