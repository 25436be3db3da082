// The heart field in the main scene: when hearts come and go, where they land, what a tap on a
// heart (or on anything else) does, and the fades and removal that follow.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "game/hearts/SpawnManager.h"
#include "game/scenes.h"
#include "game/stage/GameControl.h"
#include "tests/event_lines.h"

namespace game {
// The routine nothing in the game starts; the tests start it here.
class SpawnManagerProbe {
 public:
  static void scaleLarger(SpawnManager& sm, hw::SceneObject& target, float wait) {
    sm.startRoutine(sm.ScaleLargerImage(target.weak(), wait));
  }
};
}  // namespace game

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
// A spot on the field with no button under it, where a test puts the heart it taps.
constexpr hw::Vec3 kSpot{640, 450, 0};

std::string num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// What the heart field does, as "clone heart", "alpha heart 0.75", "log heart +10", ... lines.
// Everything the rest of the scene does on its own (companions, sparkles) is left out.
struct Recorder : testsupport::EventLines {
  bool wantsDetail() const override { return true; }
  void onEvent(const hw::Event& e) override {
    static const std::set<std::string> ours = {"heart", "Txt10plus", "heartNumTxt",
                                               "soundHearttouch"};
    using K = hw::EventKind;
    const bool mine = ours.count(e.name) > 0;
    switch (e.kind) {
      case K::Log:
      case K::Save:
      case K::Clone:
      case K::Destroy:
        return keep(e);
      case K::Text:
      case K::Sound:
      case K::Image:
      case K::Label:
      case K::Collider:
        if (mine) keep(e);
        return;
      default:
        break;
    }
    // Alphas and scales in full, and a tint named as such, unlike the runner's three decimals.
    std::string what;
    if (mine && e.kind == K::Color) {
      const bool white = e.values[0] == 1 && e.values[1] == 1 && e.values[2] == 1;
      what = std::string(e.text == "label" ? "labelalpha " : "alpha ") + e.name + " " +
             (white ? num(e.values[3]) : "tinted");
    } else if (mine && e.kind == K::Scale) {
      what = "scale " + e.name + " " + num(e.values[0]) + " " + num(e.values[1]) + " " +
             num(e.values[2]);
    }
    if (!what.empty()) lines.push_back({e.time, what});
  }
};

class HeartField : public ::testing::Test {
 protected:
  HeartField() {
    game::registerScenes(engine);
    engine.addEventSink(&rec);
  }
  ~HeartField() override { engine.removeEventSink(&rec); }

  // Loads the main scene past its tutorial with `hearts` saved, lets `tweak` change it before
  // anything runs, then runs the first frame (t = 0), in which the first heart comes.
  void start(int32_t hearts = 0, const std::function<void(hw::Scene&)>& tweak = {}) {
    store.setInt("afterTuto", 1);
    store.setInt("Heart", hearts);
    engine.loadScene(game::kMainScene);
    if (tweak) tweak(*engine.scene());
    frame();
  }
  void frame() { engine.runFrame(dt); }
  void runUntil(double t) {
    while (engine.time() + 1e-9 < t) frame();
  }
  // Pointer down in one frame, up in the next; returns the time of the first.
  double tap(hw::Vec3 at) {
    engine.pointer(hw::PointerAction::Down, {at.x, at.y});
    frame();
    const double down = engine.time();
    engine.pointer(hw::PointerAction::Up, {at.x, at.y});
    frame();
    return down;
  }

  game::SpawnManager& spawner() {
    return *engine.scene()->find("SpawnManager")->find<game::SpawnManager>();
  }
  game::GameControl& gc() {
    return *engine.scene()->find("GameManager")->find<game::GameControl>();
  }
  std::vector<hw::SceneObject*> hearts() {
    std::vector<hw::SceneObject*> out;
    for (auto& c : engine.scene()->find("heartLayer")->children())
      if (!c->destroyed()) out.push_back(c.get());
    return out;
  }
  // The oldest heart on the field, moved to kSpot so that a tap there meets it.
  std::shared_ptr<hw::SceneObject> heartAtSpot() {
    auto all = hearts();
    if (all.empty()) {
      ADD_FAILURE() << "no heart on the field at " << engine.time();
      return nullptr;
    }
    all.front()->setWorldPosition(kSpot);
    return all.front()->shared_from_this();
  }

  std::vector<std::string> lines(double from = -1, double to = 1e9) const {
    std::vector<std::string> out;
    for (auto& l : rec.lines)
      if (l.time >= from - 1e-9 && l.time <= to + 1e-9) out.push_back(l.what);
    return out;
  }
  // The lines about one object (their second word), such as "alpha heart 0.5".
  std::vector<std::string> about(const std::string& name, double from, double to) const {
    std::vector<std::string> out;
    for (const std::string& l : lines(from, to)) {
      const size_t a = l.find(' '), b = l.find(' ', a + 1);
      if (a != std::string::npos && l.substr(a + 1, b - a - 1) == name) out.push_back(l);
    }
    return out;
  }
  // (time, number) of the lines that start with `prefix` followed by a number.
  std::vector<std::pair<double, float>> valuesOf(const std::string& prefix, double from,
                                                 double to) const {
    std::vector<std::pair<double, float>> out;
    for (auto& l : rec.lines)
      if (l.time >= from - 1e-9 && l.time <= to + 1e-9 && l.what.rfind(prefix, 0) == 0)
        out.push_back({l.time, std::stof(l.what.substr(prefix.size()))});
    return out;
  }
  std::vector<double> timesOf(const std::string& what) const { return rec.timesOf(what); }
  int32_t pref(const char* key) const { return store.getInt(key); }

  double dt = 1.0 / 60;
  hw::MemoryPreferenceStore store;
  hw::Engine engine{store};
  Recorder rec;
};

using testsupport::TimesNear;

// ---------------------------------------------------------------- when hearts come and go

class SpawnTimes : public HeartField, public ::testing::WithParamInterface<double> {};

TEST_P(SpawnTimes, HeartsComeAtOnceAfterASecondThenEveryTenAndLive4Point1Seconds) {
  dt = GetParam();
  start();
  EXPECT_EQ(hearts().size(), 1u) << "the first heart comes in the start step";
  runUntil(1.5);
  EXPECT_EQ(hearts().size(), 2u) << "the first is still there when the second comes";
  runUntil(4.2);
  EXPECT_EQ(hearts().size(), 1u);
  runUntil(5.2);
  EXPECT_EQ(hearts().size(), 0u);
  runUntil(25);
  const std::vector<double> spawns = {0, 1, 11, 21};
  EXPECT_THAT(timesOf("clone heart"), TimesNear(spawns, dt));
  EXPECT_THAT(timesOf("destroy heart"), TimesNear(std::vector<double>{4.1, 5.1, 15.1}, dt));
  for (hw::SceneObject* h : hearts()) EXPECT_EQ(h->name(), "heart");
}

INSTANTIATE_TEST_SUITE_P(HeartField, SpawnTimes, ::testing::Values(1.0 / 60, 0.1, 0.25, 0.5));

TEST_F(HeartField, WithSpawningOffNoHeartIsEverMade) {
  start(0, [](hw::Scene& s) {
    s.find("SpawnManager")->find<game::SpawnManager>()->enableSpawn = false;
  });
  runUntil(25);
  EXPECT_THAT(timesOf("clone heart"), IsEmpty());
  EXPECT_TRUE(hearts().empty());
}

// ---------------------------------------------------------------- where hearts land

TEST_F(HeartField, HeartsLandWhereTheTwoDrawsSayKeepingTheirPlaceUnderTheLayer) {
  start();
  hw::SceneObject& layer = *engine.scene()->find("heartLayer");
  layer.setLocalPosition({30, -20, 5});  // a layer off the origin must not move its hearts
  engine.random().seed(99);
  hw::Random draws(99);
  float minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
  for (int i = 0; i < 3000; ++i) {
    ASSERT_TRUE(spawner().invoke("SpawnHeart"));
    const float x = draws.range(140.0f, 1120.0f);
    const float y = draws.range(80.0f, 540.0f);
    hw::SceneObject& h = *layer.children().back();
    ASSERT_EQ(h.name(), "heart");
    const hw::Vec3 at = h.worldPosition();
    ASSERT_FLOAT_EQ(at.x, x) << i;
    ASSERT_FLOAT_EQ(at.y, y) << i;
    ASSERT_NEAR(at.z, 0, 1e-4) << i;
    ASSERT_TRUE(x >= 140 && x <= 1120 && y >= 80 && y <= 540) << x << " " << y;
    minX = std::min(minX, x), maxX = std::max(maxX, x);
    minY = std::min(minY, y), maxY = std::max(maxY, y);
  }
  // Many draws reach near both ends of each range.
  EXPECT_LT(minX, 142);
  EXPECT_GT(maxX, 1118);
  EXPECT_LT(minY, 82);
  EXPECT_GT(maxY, 538);
}

TEST_F(HeartField, WithSpawningOffEachCallStillDrawsBothNumbers) {
  start();
  spawner().enableSpawn = false;
  const size_t before = hearts().size();
  engine.random().seed(5);
  for (int i = 0; i < 7; ++i) spawner().invoke("SpawnHeart");
  hw::Random draws(5);
  for (int i = 0; i < 14; ++i) draws.range(0.0f, 1.0f);
  EXPECT_EQ(engine.random().range(0.0f, 1.0f), draws.range(0.0f, 1.0f));
  EXPECT_EQ(hearts().size(), before);
}

// ---------------------------------------------------------------- a heart left alone

struct Life {
  double dt;
  std::vector<std::string> fade;  // the first heart's colour writes and switch-off, in order
  double fadeFrom, offAt, destroyAt;
  friend void PrintTo(const Life& c, std::ostream* os) { *os << "dt " << c.dt; }
};

class HeartLife : public HeartField, public ::testing::WithParamInterface<Life> {};

// From alpha 1 at 2 a second: the alpha 0 is still written and the image goes off a frame later.
TEST_P(HeartLife, ShowsFullFadesFromTwoSecondsGoesOffAndIsRemoved) {
  const Life& c = GetParam();
  dt = c.dt;
  start();
  runUntil(4.5);
  // The second heart starts fading at 3 s; up to then every write is the first heart's.
  EXPECT_THAT(about("heart", 0, 2.99), ElementsAreArray(c.fade));
  EXPECT_THAT(timesOf("alpha heart 1"), TimesNear(std::vector<double>{c.fadeFrom, 3}, dt));
  EXPECT_NEAR(timesOf("image heart off").front(), c.offAt, hw::kTimeTolerance);
  EXPECT_NEAR(timesOf("destroy heart").front(), c.destroyAt, hw::kTimeTolerance);
}

INSTANTIATE_TEST_SUITE_P(
    HeartField, HeartLife,
    ::testing::Values(Life{0.25,
                           {"clone heart", "clone heart", "alpha heart 1", "alpha heart 0.5",
                            "alpha heart 0", "image heart off"},
                           2,
                           2.75,
                           4.25},
                      Life{0.125,
                           {"clone heart", "clone heart", "alpha heart 1", "alpha heart 0.75",
                            "alpha heart 0.5", "alpha heart 0.25", "alpha heart 0",
                            "image heart off"},
                           2,
                           2.625,
                           4.125}));

TEST_F(HeartField, AtSixtyFramesTheImageIsOffAtAboutTwoAndAHalfSeconds) {
  start();
  runUntil(4.5);
  const double off = timesOf("image heart off").front();
  EXPECT_GE(off, 2.5 - hw::kTimeTolerance);
  EXPECT_LE(off, 2.5 + 2 * dt + hw::kTimeTolerance);
  // The alphas of the first fade fall by 2 x frame time a frame and never go below 0.
  const auto alphas = valuesOf("alpha heart ", 2, off);
  ASSERT_GE(alphas.size(), 30u);
  for (size_t i = 1; i < alphas.size(); ++i) {
    EXPECT_NEAR(alphas[i - 1].second - alphas[i].second, 2 * dt, 1e-4) << i;
    EXPECT_GE(alphas[i].second, 0) << i;
  }
}

// ---------------------------------------------------------------- a tap on a heart

struct Pickup {
  const char* name;
  int32_t before, after;
  friend void PrintTo(const Pickup& c, std::ostream* os) { *os << c.name; }
};

class TapOnAHeart : public HeartField, public ::testing::WithParamInterface<Pickup> {};

TEST_P(TapOnAHeart, PaysTenSavesOncePopsAndFadesTheHeartAndItsMark) {
  const Pickup& c = GetParam();
  dt = 0.08;  // 2 x frame time does not divide 1, so the mark's last alpha is not 0
  start(c.before);
  runUntil(0.45);
  auto heart = heartAtSpot();
  hw::SceneObject& mark = *heart->child("Txt10plus");
  ASSERT_FALSE(mark.label()->enabled());
  rec.lines.clear();
  spawner().GameC = nullptr;
  const double tapAt = tap(kSpot);

  const std::string n = std::to_string(c.after);
  EXPECT_THAT(lines(tapAt, tapAt),
              ElementsAre("log Hit! : heart", "sound soundHearttouch", "log save heart : " + n,
                          "save Heart " + n, "log heart +10", "text heartNumTxt " + n,
                          "collider heart off", "label Txt10plus on", "scale heart 1.3 1.3 1"));
  EXPECT_EQ(gc().heartNum, c.after);
  EXPECT_EQ(spawner().GameC, &gc());  // found on "GameManager" at the pickup
  EXPECT_EQ(pref("Heart"), c.after);
  EXPECT_EQ(engine.scene()->find("heartNumTxt")->label()->text(), n);
  EXPECT_EQ(mark.label()->text(), "+10");

  runUntil(4.5);
  EXPECT_THAT(timesOf("save Heart " + n), TimesNear(std::vector<double>{tapAt}, 0));
  // 0.2 s after the tap the heart and its mark fade from their own alpha 1, a frame at a time,
  // until the heart's own fade begins at 2 s.
  const std::vector<float> fall = {1, 0.84f, 0.68f, 0.52f, 0.36f, 0.2f, 0.04f};
  for (const char* which : {"alpha heart ", "labelalpha Txt10plus "}) {
    SCOPED_TRACE(which);
    const auto writes = valuesOf(which, tapAt, 1.9);
    ASSERT_EQ(writes.size(), fall.size());
    for (size_t i = 0; i < fall.size(); ++i) {
      EXPECT_NEAR(writes[i].second, fall[i], 1e-5) << i;
      EXPECT_NEAR(writes[i].first, writes[0].first + dt * static_cast<double>(i),
                  hw::kTimeTolerance)
          << i;
    }
    EXPECT_THAT(std::vector<double>{writes[0].first},
                TimesNear(std::vector<double>{tapAt + 0.2}, dt));
  }
  EXPECT_NEAR(timesOf("image heart off").front(),
              valuesOf("alpha heart ", tapAt, 1.9).back().first + dt, hw::kTimeTolerance);
  // The mark stays on, nearly clear, until the heart goes at 4.1 s after its spawn.
  EXPECT_TRUE(mark.label()->enabled());
  EXPECT_NEAR(mark.label()->color().a, 0.04, 1e-5);
  EXPECT_TRUE(heart->destroyed());
  EXPECT_THAT(timesOf("destroy heart"), TimesNear(std::vector<double>{4.1}, dt));
}

INSTANTIATE_TEST_SUITE_P(HeartField, TapOnAHeart,
                         ::testing::Values(Pickup{"From120", 120, 130},
                                           Pickup{"FromNegative", -15, -5},
                                           // The count sticks at the largest number.
                                           Pickup{"NearTheLimit", kMax - 4, kMax}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HeartField, ATappedHeartCannotBeTappedAgainTheTapReachesWhatLiesBehind) {
  start(0, [](hw::Scene& s) { s.add("Rock", {kSpot.x, kSpot.y, 50}).addCollider({200, 200, 10}); });
  runUntil(0.5);
  heartAtSpot();
  tap(kSpot);
  ASSERT_EQ(gc().heartNum, 10);
  rec.lines.clear();
  tap(kSpot);
  EXPECT_THAT(lines(), ElementsAre("log Hit! : Rock"));
  EXPECT_EQ(gc().heartNum, 10);
  EXPECT_EQ(pref("Heart"), 10);
}

// A heart whose image has faded out still takes a tap until it is removed; nothing of it shows
// again, and the pickup's fade writes the last small alpha once more before switching it off.
TEST_F(HeartField, AFadedHeartStillTakesATap) {
  start(40);
  runUntil(3.0);
  auto heart = heartAtSpot();
  ASSERT_FALSE(heart->image()->enabled());
  const float faded = heart->image()->color().a;
  tap(kSpot);
  EXPECT_EQ(gc().heartNum, 50);
  EXPECT_TRUE(heart->child("Txt10plus")->label()->enabled());
  bool shown = false;
  float mark = 1;
  while (!heart->destroyed()) {
    shown = shown || heart->image()->enabled();
    mark = heart->child("Txt10plus")->label()->color().a;
    frame();
  }
  EXPECT_FALSE(shown);
  EXPECT_FLOAT_EQ(heart->image()->color().a, faded);
  EXPECT_LT(mark, 2 * dt + 1e-5);
}

struct NearRemoval {
  const char* name;
  double tapAt;
  friend void PrintTo(const NearRemoval& c, std::ostream* os) { *os << c.name; }
};

class TapNearRemoval : public HeartField, public ::testing::WithParamInterface<NearRemoval> {};

// The fades of a heart removed under them write nothing more and do not switch anything off.
TEST_P(TapNearRemoval, FadesLeaveARemovedHeartAlone) {
  start();
  runUntil(GetParam().tapAt);
  auto heart = heartAtSpot();
  std::weak_ptr<hw::SceneObject> gone = heart;
  heart.reset();
  tap(kSpot);
  EXPECT_EQ(gc().heartNum, 10);
  runUntil(4.1);
  const double removed = engine.time();
  runUntil(5.0);
  EXPECT_TRUE(gone.expired());
  // The second heart is long faded out and goes only at 5.1 s.
  EXPECT_THAT(lines(removed, 5.0), ElementsAre("destroy heart"));
}

INSTANTIATE_TEST_SUITE_P(HeartField, TapNearRemoval,
                         ::testing::Values(NearRemoval{"MidFade", 3.7},
                                           NearRemoval{"BeforeTheFades", 4.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- taps that pay nothing

struct Miss {
  const char* name;
  hw::Vec3 at;
  std::vector<std::string> expected;
  friend void PrintTo(const Miss& c, std::ostream* os) { *os << c.name; }
};

class TapThatPaysNothing : public HeartField, public ::testing::WithParamInterface<Miss> {};

TEST_P(TapThatPaysNothing, WritesAtMostItsHitLine) {
  start(30, [](hw::Scene& s) {
    s.add("Rock", {300, 650, 0}).addCollider({60, 60, 10});
    // A collider named "heart" on a body of another name: the body's name is the one compared.
    hw::SceneObject& basket = s.add("Basket", {900, 650, 0});
    basket.setBody(true);
    basket.addChild("heart").addCollider({60, 60, 10});
  });
  rec.lines.clear();
  tap(GetParam().at);
  EXPECT_THAT(lines(), ElementsAreArray(GetParam().expected));
  EXPECT_EQ(gc().heartNum, 30);
}

// Above the field's hearts (y at most 540 + 48), so only the test's own colliders are there.
INSTANTIATE_TEST_SUITE_P(
    HeartField, TapThatPaysNothing,
    ::testing::Values(Miss{"EmptySpace", {640, 650, 0}, {}},
                      Miss{"AnotherCollider", {300, 650, 0}, {"log Hit! : Rock"}},
                      Miss{"HeartOnAnotherBody", {900, 650, 0}, {"log Hit! : heart"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A body named "heart" is paid for through the part that was hit, which has no mark to show.
TEST_F(HeartField, ABodyNamedHeartPaysThroughThePartHit) {
  start(0, [](hw::Scene& s) {
    hw::SceneObject& body = s.add("heart", {640, 650, 0});
    body.setBody(true);
    body.addChild("part").addCollider({60, 60, 10});
  });
  rec.lines.clear();
  tap({640, 650, 0});
  EXPECT_EQ(gc().heartNum, 10);
  EXPECT_FALSE(engine.scene()->find("part")->collider()->enabled());
  EXPECT_EQ(lines().front(), "log Hit! : part");
}

// ---------------------------------------------------------------- the routine nothing starts

struct Growth {
  const char* name;
  bool withImage;
  float scale;
  friend void PrintTo(const Growth& c, std::ostream* os) { *os << c.name; }
};

class ScaleLargerImage : public HeartField, public ::testing::WithParamInterface<Growth> {};

// It grows the spawner's own object, not its target, by 1.1 a frame for a second (t = 1, 0.75,
// 0.5, 0.25 and 0 all pass), and only while the target has an image.
TEST_P(ScaleLargerImage, GrowsTheSpawnerWhileTheTargetsImageLasts) {
  dt = 0.25;
  start();
  hw::SceneObject& target = engine.scene()->add("Target", {100, 100, 0});
  if (GetParam().withImage) target.addImage();
  game::SpawnManagerProbe::scaleLarger(spawner(), target, 0.5f);
  runUntil(3);
  EXPECT_NEAR(spawner().object().localScale().x, GetParam().scale, 1e-4);
  EXPECT_NEAR(spawner().object().localScale().y, GetParam().scale, 1e-4);
  EXPECT_FLOAT_EQ(spawner().object().localScale().z, 1);
  EXPECT_FLOAT_EQ(target.localScale().x, 1);
}

INSTANTIATE_TEST_SUITE_P(HeartField, ScaleLargerImage,
                         ::testing::Values(Growth{"WithImage", true, 1 + 5 * 1.1f},
                                           Growth{"WithoutImage", false, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
