// The light burst, the sparkles and the self-fading pictures and texts, watched frame by frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "game/effects/EfRotate.h"
#include "game/effects/SelfFading.h"
#include "game/effects/SparklingEf.h"

namespace {

using hw::Color;
using hw::Scene;
using hw::SceneObject;

// Every colour written to an image or a text label, in order.
class ColourLog : public hw::EventSink {
 public:
  bool wantsDetail() const override { return true; }
  void onEvent(const hw::Event& e) override {
    // The event's text tells the two widgets apart: "label" marks a text label, and any other text
    // is logged as an image.
    if (e.kind == hw::EventKind::Color)
      writes.push_back({e.text == "label", {e.values[0], e.values[1], e.values[2], e.values[3]}});
  }
  std::vector<float> alphas() const {
    std::vector<float> a;
    for (const auto& w : writes) a.push_back(w.colour.a);
    return a;
  }
  struct Write {
    bool label;
    Color colour;
  };
  std::vector<Write> writes;
};

class EffectTest : public ::testing::Test {
 protected:
  EffectTest() { engine.addEventSink(&log); }
  ~EffectTest() override { engine.removeEventSink(&log); }
  // Builders set colours themselves, so the log is emptied after loading; what it holds afterwards
  // was written by the behaviour under test. Tests may call this repeatedly, each call putting a
  // new builder in slot 0.
  void load(std::function<void(Scene&)> build) {
    engine.registerScene(0, std::move(build));
    engine.loadScene(0);
    log.writes.clear();
  }
  void frames(int n, double dt) {
    for (int i = 0; i < n; ++i) engine.runFrame(dt);
  }

  // Declaration order matters: the engine's constructor takes the store, so the store must exist
  // first. The log is destroyed before the engine, hence the fixture's destructor detaches it
  // while both still live.
  hw::MemoryPreferenceStore store;
  hw::Engine engine{store};
  ColourLog log;
};

// --- the light burst

// The angle in degrees still to turn from q to r.
float degreesBetween(hw::Quat q, hw::Quat r) {
  // The dot product is the cosine of half the angle, so 0 gives 180 degrees. Its absolute value is
  // taken because q and -q are the same rotation, and it is capped at 1 because rounding just
  // above that would make acos return NaN.
  float dot = std::abs(q.x * r.x + q.y * r.y + q.z * r.z + q.w * r.w);
  return 2 * std::acos(std::min(dot, 1.0f)) * 180 / 3.14159265f;
}

class LightTest : public EffectTest {
 protected:
  // Clones a light from its template, as the stage controller does, between two frames.
  std::weak_ptr<SceneObject> cloneLight(float alpha) {
    SceneObject* tmpl = nullptr;
    load([&](Scene& s) {
      tmpl = &s.addTemplate("efRotateLight");
      // The tint is deliberately not white, so the later check for white shows that the fade
      // replaces it and takes over only the alpha.
      tmpl->addImage().setColor({0.3f, 0.8f, 1, alpha});
      tmpl->addBehaviour<game::EfRotate>();
    });
    engine.runFrame(1.0 / 60);
    log.writes.clear();
    // A weak pointer lets the tests see the light go without keeping it alive themselves.
    return engine.instantiate(*tmpl, {640, 380, 0}, hw::Quat::identity()).weak();
  }
  const hw::Quat right = hw::Quat::fromEuler(0, 0, -180);
};

TEST_F(LightTest, GrowsEveryFrameFadesAtOneUnitASecondAndDestroysItselfOnTheStepAfter) {
  struct Case {
    double fps;
    float alpha;
  };
  for (Case c : {Case{60, 1}, Case{30, 1}, Case{60, 0.5f}, Case{60, 0}}) {
    const double dt = 1 / c.fps;
    auto light = cloneLight(c.alpha);
    int lived = 0;
    size_t writesBefore = 0;
    // The cap ends the loop if the light never destroys itself; the length check at the end then
    // fails.
    for (; !light.expired() && lived < 1000; ++lived) {
      // Read before the frame runs, so the first pass sees scale 1. Growth is 0.01 a frame
      // whatever the frame rate, unlike the fade, which follows time. The temporary lock is
      // released before the frame, so it can't delay the destruction.
      hw::Vec3 scale = light.lock()->localScale();
      EXPECT_NEAR(scale.x, 1 + 0.01 * lived, 1e-4) << c.fps << " fps, frame " << lived;
      EXPECT_NEAR(scale.y, 1 + 0.01 * lived, 1e-4);
      EXPECT_EQ(scale.z, 1);
      writesBefore = log.writes.size();
      engine.runFrame(dt);
    }
    std::vector<float> a = log.alphas();
    ASSERT_FALSE(a.empty()) << c.fps << " fps from " << c.alpha;
    // Nothing written in the frame it went; the count ran below 0 one step after the last write.
    EXPECT_EQ(writesBefore, a.size()) << c.fps << " fps from " << c.alpha;
    EXPECT_EQ(a.front(), c.alpha);
    for (size_t i = 1; i < a.size(); ++i) EXPECT_NEAR(a[i], a[i - 1] - dt, 1e-5);
    EXPECT_GE(a.back(), 0);
    EXPECT_LT(a.back() - dt, 0);
    for (const auto& w : log.writes) EXPECT_EQ(w.colour, (Color{1, 1, 1, w.colour.a}));
    // One frame's wait before the first write, one write a frame, then the frame it goes in.
    EXPECT_EQ(static_cast<size_t>(lived), a.size() + 2) << c.fps << " fps from " << c.alpha;
  }
}

TEST_F(LightTest, TurnsByFrameTimeTimesThreeOfWhatRemainsAndSnapsAtAThirdOfASecond) {
  auto light = cloneLight(1);
  float remaining = 180;
  for (int i = 0; i < 10; ++i) {
    engine.runFrame(1.0 / 60);
    float now = degreesBetween(light.lock()->localRotation(), right);
    // At 60 fps the share turned is 3/60 = 0.05, leaving 95 percent: 180, 171, 162.45 and so on.
    EXPECT_NEAR(now, remaining * 0.95f, 0.05f) << "frame " << i;
    remaining = now;
  }
  // The angle is measured before each frame, since the light can't be read after the one that
  // destroys it. About 62 turns leave 180 * 0.95^62, roughly 7.5 degrees; one turn more or less
  // shifts that by under half a degree.
  while (!light.expired()) {
    remaining = degreesBetween(light.lock()->localRotation(), right);
    engine.runFrame(1.0 / 60);
  }
  EXPECT_NEAR(180 - remaining, 172.5f, 1.0f) << "turned when it went";

  // Three times these frame times is 1 and 1.5, so the second also checks that the turn stops at
  // the target instead of overshooting. The light outlives this long frame because its fade spends
  // the first one waiting.
  for (double dt : {1.0 / 3, 0.5}) {
    light = cloneLight(1);
    engine.runFrame(dt);
    EXPECT_NEAR(degreesBetween(light.lock()->localRotation(), right), 0, 0.05f) << dt;
  }
}

// --- sparkles

class SparkleTest : public EffectTest {
 protected:
  SceneObject& loadSparkle(uint32_t seed) {
    // Seeding comes before loading so that the starting alpha drawn by the effect repeats for a
    // given seed.
    engine.random().seed(seed);
    load([](Scene& s) {
      SceneObject& o = s.add("Sparkle");
      o.addImage().setColor({1, 0.8f, 0.2f, 1});
      o.addBehaviour<game::SparklingEf>();
    });
    return *engine.scene()->find("Sparkle");
  }
};

TEST_F(SparkleTest, StartsWhiteAtARandomAlphaFromPoint3To1) {
  float low = 1, high = 0;
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    loadSparkle(seed);
    engine.runFrame(0.25);
    ASSERT_FALSE(log.writes.empty());
    Color first = log.writes.front().colour;
    ASSERT_EQ(first, (Color{1, 1, 1, first.a})) << "seed " << seed;
    ASSERT_GE(first.a, 0.3f);
    ASSERT_LE(first.a, 1.0f);
    low = std::min(low, first.a);
    high = std::max(high, first.a);
  }
  // With even draws, each end band holds about 0.03 / 0.7 of them, or some 13 of the 300.
  EXPECT_LT(low, 0.33f);
  EXPECT_GT(high, 0.97f);
}

// Each half starts by writing the alpha the other left, then steps it every frame: down by the
// frame time, up by half of it, turning where the next step would leave 0..1.
TEST_F(SparkleTest, BlinksOutAtOneUnitASecondAndInAtHalfThatWithoutAJump) {
  constexpr float dt = 0.25f;
  loadSparkle(5);
  frames(48, dt);
  std::vector<float> a = log.alphas();
  ASSERT_GT(a.size(), 40u);
  EXPECT_EQ(a[0], a[1]) << "the start step's alpha is where the first fade-out begins";
  bool falling = true;
  int turns = 0;
  for (size_t i = 2; i < a.size(); ++i) {
    ASSERT_GE(a[i], 0) << i;
    ASSERT_LE(a[i], 1) << i;
    const float step = falling ? -dt : dt / 2;
    // Two equal neighbours can only mean a turn, as a step is never 0. Falling from 0.1 would
    // reach -0.15, so 0.1 is written again and the rise goes on to 0.225; at 0.975 the next step
    // would pass 1, so it turns back.
    if (a[i] == a[i - 1]) {
      ASSERT_TRUE(falling ? a[i - 1] + step < 0 : a[i - 1] + step > 1) << "early turn at " << i;
      falling = !falling;
      ++turns;
    } else {
      ASSERT_FLOAT_EQ(a[i], a[i - 1] + step) << i;
    }
  }
  EXPECT_GE(turns, 6);  // 12 s of about 1 s out and 2 s in
  EXPECT_EQ(a.size(), 48u + 1) << "one write every frame, the start step's besides";
}

TEST_F(SparkleTest, HidingEndsTheBlinkForGoodAndKeepsTheLastAlpha) {
  SceneObject& sparkle = loadSparkle(9);
  frames(6, 0.25);
  sparkle.setActive(false);
  float kept = sparkle.image()->color().a;
  log.writes.clear();
  frames(4, 0.25);
  sparkle.setActive(true);
  // Five seconds is longer than either half of a blink, so a blink that resumed would have shown
  // up in the log.
  frames(20, 0.25);
  EXPECT_TRUE(log.writes.empty());
  EXPECT_EQ(sparkle.image()->color().a, kept);
}

// --- self-fading pictures and texts

enum class Widget { Image, Label };
using Attach = void (*)(SceneObject&);
// Turns a behaviour type into a plain function pointer, so the case tables can list types as
// values.
template <class T>
void attach(SceneObject& o) {
  o.addBehaviour<T>();
}

class SelfFadeTest : public EffectTest {
 protected:
  static constexpr Color kTint{0.2f, 0.4f, 0.6f, 0.3f};
  // Steps of 0.25 and 0.125 are exact in binary, which lets the expected alphas be compared for
  // equality.
  static constexpr double kFrame = 0.25;
  // A hidden page element with one tinted widget, in a scene already running at kFrame.
  SceneObject& loadHidden(Attach behaviour, Widget widget) {
    load([=](Scene& s) {
      SceneObject& o = s.add("Page");
      if (widget == Widget::Image)
        o.addImage().setColor(kTint);
      else
        o.addLabel("Once upon a time").setColor(kTint);
      behaviour(o);
      o.setActive(false);
    });
    // The first fade step is taken inside the call that shows the page and already uses a frame
    // time, so frames of kFrame length must have run before it.
    frames(2, kFrame);
    log.writes.clear();
    return *engine.scene()->find("Page");
  }
};

TEST_F(SelfFadeTest, EachShowingFadesFromItsStartValueKeepingTheTint) {
  struct Case {
    const char* name;
    Attach behaviour;
    Widget widget;
    std::vector<float> alphas;
  };
  // Appearing starts at 0 and adds the frame time; disappearing starts at 1 and takes off half of
  // it, hence 8 writes instead of 4. A behaviour whose widget is missing writes nothing.
  const Case cases[] = {
      {"story image", attach<game::StoryImageAppear>, Widget::Image, {0.25f, 0.5f, 0.75f, 1}},
      {"story text", attach<game::StoryTextAppear>, Widget::Label, {0.25f, 0.5f, 0.75f, 1}},
      {"image disappearing",
       attach<game::ImageDissapear>,
       Widget::Image,
       {0.875f, 0.75f, 0.625f, 0.5f, 0.375f, 0.25f, 0.125f, 0}},
      {"story image without an image", attach<game::StoryImageAppear>, Widget::Label, {}},
      {"story text without a label", attach<game::StoryTextAppear>, Widget::Image, {}},
      {"disappearing without an image", attach<game::ImageDissapear>, Widget::Label, {}},
  };
  for (const Case& c : cases) {
    SceneObject& page = loadHidden(c.behaviour, c.widget);
    page.setActive(true);
    ASSERT_EQ(log.alphas().size(), c.alphas.empty() ? 0u : 1u)
        << c.name << ": the first write comes with the showing, before any frame";
    // More frames than the longest fade needs, so a write after its end would be caught.
    frames(12, kFrame);
    EXPECT_EQ(log.alphas(), c.alphas) << c.name;
    for (const auto& w : log.writes) {
      EXPECT_EQ(w.label, c.widget == Widget::Label) << c.name;
      EXPECT_EQ(w.colour, (Color{kTint.r, kTint.g, kTint.b, w.colour.a})) << c.name;
    }
    // Fading out leaves the page active, merely transparent.
    EXPECT_TRUE(page.activeSelf()) << c.name;
  }
}

TEST_F(SelfFadeTest, ShowingAgainRestartsTheFadeInsteadOfGoingOn) {
  struct Case {
    const char* name;
    Attach behaviour;
    std::vector<float> firstShowing, secondShowing;
  };
  const Case cases[] = {
      {"story image", attach<game::StoryImageAppear>, {0.25f, 0.5f}, {0.25f, 0.5f, 0.75f, 1}},
      {"image disappearing", attach<game::ImageDissapear>, {0.875f, 0.75f}, {0.875f, 0.75f}},
  };
  for (const Case& c : cases) {
    SceneObject& page = loadHidden(c.behaviour, Widget::Image);
    page.setActive(true);
    frames(1, kFrame);
    page.setActive(false);
    frames(3, kFrame);
    EXPECT_EQ(log.alphas(), c.firstShowing) << c.name << ": hiding stops the fade";
    log.writes.clear();
    page.setActive(true);
    // One frame fewer than the expected writes, because showing the page makes the first.
    frames(static_cast<int>(c.secondShowing.size()) - 1, kFrame);
    EXPECT_EQ(log.alphas(), c.secondShowing) << c.name;
  }
}

}  // namespace
