// The engine's contract: hook order, routine timing, what ends a routine, destruction in the
// middle of a frame, repeated calls, the ray cast and button hit-testing.
#include "engine/engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using hw::Engine;
using hw::Routine;
using hw::Scene;
using hw::SceneObject;

std::vector<std::string> journal;

// Writes every hook and operation into the journal as "<object>.<what>".
class Probe : public hw::BehaviourOf<Probe> {
 public:
  static constexpr std::string_view kTypeName = "Probe";
  static std::span<const hw::Operation<Probe>> operations() {
    static const hw::Operation<Probe> ops[] = {{"Ping", &Probe::Ping}};
    return ops;
  }
  void start() override { note("start"); }
  void onEnable() override { note("enable"); }
  void update() override { note("frame"); }
  void Ping() { note("ping@" + std::to_string(engine().frameCount())); }

  Routine waitThenNote(double seconds, std::string what) {
    note(what + ".begin");
    co_await hw::waitSeconds(seconds);
    note(what + ".end@" + std::to_string(engine().frameCount()));
  }
  Routine everyFrame(int frames) {
    for (int i = 0; i < frames; ++i) {
      note("tick@" + std::to_string(engine().frameCount()));
      co_await hw::nextFrame();
    }
  }

 private:
  void note(const std::string& what) { journal.push_back(object().name() + "." + what); }
};

// A probe whose frame step starts a zero wait: the routine phase of the same frame must skip it.
struct Starter : hw::BehaviourOf<Starter> {
  static constexpr std::string_view kTypeName = "Starter";
  Probe* probe = nullptr;
  void update() override {
    if (engine().frameCount() == 2) probe->startRoutine(probe->waitThenNote(0, "zero"));
  }
};

struct SelfHider : hw::BehaviourOf<SelfHider> {
  static constexpr std::string_view kTypeName = "SelfHider";
  int steps = 0;
  Routine run() {
    co_await hw::nextFrame();
    object().setActive(false);
    ++steps;  // the step in progress finishes
    co_await hw::nextFrame();
    ++steps;  // never reached
  }
};

// Each killer destroys the object after it, and one of them destroys itself.
struct Killer : hw::BehaviourOf<Killer> {
  static constexpr std::string_view kTypeName = "Killer";
  SceneObject* victim = nullptr;
  void update() override {
    journal.push_back(object().name());
    if (victim) engine().destroy(*victim);
    victim = nullptr;
  }
};

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override { journal.clear(); }
  // Loads a scene built by `build` and forgets what loading wrote.
  Scene& load(std::function<void(Scene&)> build) {
    engine.registerScene(0, std::move(build));
    engine.loadScene(0);
    return *engine.scene();
  }
  void frames(int n, double dt = 1.0 / 60) {
    for (int i = 0; i < n; ++i) engine.runFrame(dt);
  }
  Probe& probeOn(const char* name) { return *engine.scene()->find(name)->find<Probe>(); }
  bool journalHas(const std::string& s) const {
    return std::find(journal.begin(), journal.end(), s) != journal.end();
  }

  hw::MemoryPreferenceStore store;
  Engine engine{store};
};

TEST_F(EngineTest, HooksRunInTheirOrderAndOnlyWhileActive) {
  load([](Scene& s) {
    s.add("a").addBehaviour<Probe>();
    SceneObject& hidden = s.add("b");
    hidden.addBehaviour<Probe>();
    hidden.setActive(false);
  });
  EXPECT_EQ(journal, (std::vector<std::string>{"a.enable"}));
  frames(2);
  EXPECT_EQ(journal, (std::vector<std::string>{"a.enable", "a.start", "a.frame", "a.frame"}));

  journal.clear();
  engine.scene()->find("b")->setActive(true);  // enable step at once, start in the next frame
  EXPECT_EQ(journal, (std::vector<std::string>{"b.enable"}));
  frames(1);
  EXPECT_EQ(journal, (std::vector<std::string>{"b.enable", "b.start", "a.frame", "b.frame"}));

  journal.clear();
  engine.scene()->find("b")->setActive(false);
  engine.scene()->find("b")->setActive(true);  // enables again, never starts again
  frames(1);
  EXPECT_EQ(journal, (std::vector<std::string>{"b.enable", "a.frame", "b.frame"}));
}

TEST_F(EngineTest, ABehaviourAddedDuringPlayStartsInTheNextFrame) {
  load([](Scene& s) { s.add("a"); });
  frames(3);  // nothing left to start: the start pass has gone quiet
  engine.scene()->find("a")->addBehaviour<Probe>();
  frames(1);
  EXPECT_EQ(journal, (std::vector<std::string>{"a.start", "a.frame"}));
}

TEST_F(EngineTest, ActivatingAParentEnablesTheChildrenThatAreActiveThemselves) {
  load([](Scene& s) {
    SceneObject& p = s.add("p");
    p.addChild("c1").addBehaviour<Probe>();
    SceneObject& c2 = p.addChild("c2");
    c2.addBehaviour<Probe>();
    c2.setActive(false);
    p.setActive(false);
  });
  engine.scene()->find("p")->setActive(true);
  EXPECT_EQ(journal, (std::vector<std::string>{"c1.enable"}));
  EXPECT_FALSE(engine.scene()->find("c2")->activeInHierarchy());
  EXPECT_TRUE(engine.scene()->find("c2")->parent()->activeInHierarchy());
}

TEST_F(EngineTest, WaitsResumeInTheFirstLaterFrameAtOrPastTheirTime) {
  load([](Scene& s) { s.add("a").addBehaviour<Probe>(); });
  frames(1);  // frame 1 at t = 0
  struct Case {
    double fps, seconds;
    uint64_t framesLater;
  };
  // 0.2 s at 50 fps is exactly ten frames even though 0.02 is not exact in binary.
  for (Case c : {Case{50, 0.2, 10}, Case{60, 1.0, 60}, Case{60, 0.0, 1}, Case{10, 0.25, 3},
                 Case{50, 4.1, 205}}) {
    journal.clear();
    uint64_t begun = engine.frameCount();
    probeOn("a").startRoutine(probeOn("a").waitThenNote(c.seconds, "w"));
    ASSERT_EQ(journal.back(), "a.w.begin") << "the first step runs inside the start call";
    std::string expected = "a.w.end@" + std::to_string(begun + c.framesLater);
    for (int i = 0; i < 400 && !journalHas(expected); ++i) {
      engine.runFrame(1.0 / c.fps);
      ASSERT_FALSE(journal.back().rfind("a.w.end", 0) == 0 && journal.back() != expected)
          << c.seconds << " s at " << c.fps << " fps ended as " << journal.back();
    }
    EXPECT_TRUE(journalHas(expected)) << c.seconds << " s at " << c.fps << " fps";
  }
}

TEST_F(EngineTest, AWaitBegunInsideAFrameNeverEndsInThatFrame) {
  load([](Scene& s) {
    Probe& p = s.add("a").addBehaviour<Probe>();
    s.add("s").addBehaviour<Starter>().probe = &p;
  });
  frames(3);
  EXPECT_TRUE(journalHas("a.zero.end@3"));
  EXPECT_FALSE(journalHas("a.zero.end@2"));
}

TEST_F(EngineTest, RoutinesEndForGoodWhenTheirObjectIsDeactivatedDestroyedOrTheSceneChanges) {
  enum class Ender { Deactivate, DeactivateParent, Destroy, SceneChange };
  for (Ender how :
       {Ender::Deactivate, Ender::DeactivateParent, Ender::Destroy, Ender::SceneChange}) {
    SCOPED_TRACE(static_cast<int>(how));
    journal.clear();
    // "c" goes with "a"; "b", beside them, keeps its routine unless the scene changes.
    load([](Scene& s) {
      SceneObject& a = s.add("p").addChild("a");
      a.addBehaviour<Probe>();
      a.addChild("c").addBehaviour<Probe>();
      s.add("b").addBehaviour<Probe>();
    });
    frames(1);
    for (const char* name : {"a", "c", "b"})
      probeOn(name).startRoutine(probeOn(name).everyFrame(100));
    frames(2);
    size_t ticks = journal.size();
    SceneObject* a = engine.scene()->find("a");
    switch (how) {
      case Ender::Deactivate:
        a->setActive(false);
        break;
      case Ender::DeactivateParent:
        a->parent()->setActive(false);
        break;
      case Ender::Destroy:
        engine.destroy(*a);
        break;
      case Ender::SceneChange:
        engine.loadScene(0);
        break;
    }
    const bool bStays = how != Ender::SceneChange;
    EXPECT_EQ(engine.liveRoutines(), bStays ? 1u : 0u);
    if (how == Ender::Deactivate) a->setActive(true);
    if (how == Ender::DeactivateParent) a->parent()->setActive(true);
    journal.clear();
    frames(3);
    size_t bTicks = 0;
    for (auto& line : journal) {
      if (line.find("tick") == std::string::npos) continue;
      EXPECT_TRUE(line.starts_with("b.")) << line;
      ++bTicks;
    }
    EXPECT_EQ(bTicks, bStays ? 3u : 0u);
    EXPECT_GT(ticks, 6u);
  }
}

TEST_F(EngineTest, ARoutineMayDeactivateItsOwnObjectAndFinishesOnlyItsCurrentStep) {
  load([](Scene& s) { s.add("h").addBehaviour<SelfHider>(); });
  auto* h = engine.scene()->find("h")->find<SelfHider>();
  h->startRoutine(h->run());
  frames(4);
  EXPECT_EQ(h->steps, 1);
  EXPECT_EQ(engine.liveRoutines(), 0u);
}

TEST_F(EngineTest, DestroyingObjectsDuringTheFrameStepsIsSafe) {
  load([](Scene& s) {
    std::vector<Killer*> k;
    for (int i = 0; i < 6; ++i) k.push_back(&s.add("k" + std::to_string(i)).addBehaviour<Killer>());
    k[0]->victim = &k[1]->object();
    k[2]->victim = &k[2]->object();
    k[3]->victim = &k[3]->object().parent()->children()[5]->addChild("grandchild");
    k[4]->victim = &k[5]->object();
  });
  std::weak_ptr<SceneObject> k1 = engine.scene()->find("k1")->weak();
  frames(2);
  EXPECT_TRUE(k1.expired());
  for (const char* gone : {"k1", "k2", "k5", "grandchild"})
    EXPECT_EQ(engine.scene()->count(gone), 0) << gone;
  // Destroyed objects take no further frame steps, even later in the same frame.
  EXPECT_EQ(journal, (std::vector<std::string>{"k0", "k2", "k3", "k4", "k0", "k3", "k4"}));
}

TEST_F(EngineTest, RepeatedCallsFireAfterTheirDelayThenEveryPeriodUntilTheirObjectGoes) {
  load([](Scene& s) { s.add("a").addBehaviour<Probe>(); });
  frames(1);  // t = 0
  probeOn("a").repeat("Ping", 1.0, 10.0);
  journal.clear();
  frames(60 * 25, 1.0 / 60);  // up to t = 25
  std::vector<std::string> pings;
  for (auto& l : journal)
    if (l.find("ping") != std::string::npos) pings.push_back(l);
  // t = 1, 11 and 21 are frames 61, 661 and 1261.
  EXPECT_EQ(pings, (std::vector<std::string>{"a.ping@61", "a.ping@661", "a.ping@1261"}));

  engine.scene()->find("a")->setActive(false);  // a hidden object keeps its repeated calls
  journal.clear();
  frames(600);
  EXPECT_TRUE(journalHas("a.ping@1861"));
  engine.destroy(*engine.scene()->find("a"));
  journal.clear();
  frames(700);
  EXPECT_TRUE(journal.empty());
}

TEST_F(EngineTest, TheRayCastFindsTheNearestEnabledColliderAndReportsItsBody) {
  load([](Scene& s) {
    s.add("far", {100, 100, 50}).addCollider({40, 40, 10});
    s.add("near", {100, 100, 0}).addCollider({40, 40, 10});
    SceneObject& body = s.add("body", {400, 100, 0});
    body.setBody(true);
    body.addChild("part").addCollider({20, 20, 20});
    SceneObject& off = s.add("off", {700, 100, -50});
    off.addCollider({40, 40, 10}).setEnabled(false);
    s.add("behind", {700, 100, 0}).addCollider({40, 40, 10});
    SceneObject& hidden = s.add("hidden", {900, 100, -50});
    hidden.addCollider({40, 40, 10});
    hidden.setActive(false);
  });
  struct Case {
    float x, y;
    const char* collider;
    const char* reported;
  };
  for (Case c : {Case{100, 100, "near", "near"}, Case{119, 81, "near", "near"},
                 Case{121, 100, nullptr, nullptr}, Case{405, 95, "part", "body"},
                 Case{700, 100, "behind", "behind"}, Case{900, 100, nullptr, nullptr}}) {
    auto hit = engine.raycast({c.x, c.y});
    if (!c.collider) {
      EXPECT_FALSE(hit) << c.x << "," << c.y;
      continue;
    }
    ASSERT_TRUE(hit) << c.x << "," << c.y;
    EXPECT_EQ(hit->collider->name(), c.collider);
    EXPECT_EQ(hit->reported->name(), c.reported);
  }
  engine.scene()->find("near")->collider()->setEnabled(false);
  EXPECT_EQ(engine.raycast({100, 100})->collider->name(), "far");
}

// A 100 x 100 button at (x, 100) whose click writes "<name>.ping@<frame>" into the journal.
SceneObject& pingButton(Scene& s, const char* name, float x) {
  SceneObject& o = s.add(name, {x, 100, 0});
  o.size = {100, 100};
  o.addButton().bind(o.addBehaviour<Probe>(), "Ping");
  return o;
}

TEST_F(EngineTest, APressAndReleaseClicksTheTopMostActiveEnabledButton) {
  load([](Scene& s) {
    auto button = [&](const char* name, float x) -> SceneObject& { return pingButton(s, name, x); };
    button("under", 100);
    button("over", 150);  // later sibling: on top where they overlap
    button("disabled", 400).button()->setEnabled(false);
    button("below-disabled", 400).setAsFirstSibling();
    button("hidden", 700).setActive(false);
  });
  frames(1);
  struct Case {
    float x;
    const char* clicked;  // nullptr: nothing
  };
  for (Case c : {Case{60, "under"}, Case{140, "over"}, Case{400, "below-disabled"},
                 Case{700, nullptr}, Case{1000, nullptr}}) {
    journal.clear();
    engine.pointer(hw::PointerAction::Down, {c.x, 100});
    frames(1);
    EXPECT_TRUE(engine.pointerWentDown());
    engine.pointer(hw::PointerAction::Up, {c.x, 100});
    frames(1);
    EXPECT_FALSE(engine.pointerWentDown());
    std::vector<std::string> pings;
    for (auto& l : journal)
      if (l.find(".ping") != std::string::npos) pings.push_back(l.substr(0, l.find('.')));
    if (c.clicked)
      EXPECT_EQ(pings, std::vector<std::string>{c.clicked}) << c.x;
    else
      EXPECT_TRUE(pings.empty()) << c.x;
  }
  // Released somewhere else: no click.
  journal.clear();
  engine.pointer(hw::PointerAction::Down, {60, 100});
  engine.pointer(hw::PointerAction::Up, {1000, 100});
  frames(1);
  EXPECT_TRUE(journal.empty() || journal.back().find("ping") == std::string::npos);
}

// What is drawn on top takes the tap: a collider over a button takes it from the button, a
// button over a collider hides the collider from the ray, and a popup's bare backdrop covers
// both.
TEST_F(EngineTest, WhatIsDrawnOnTopTakesTheTap) {
  load([](Scene& s) {
    auto button = [&](const char* name, float x) -> SceneObject& { return pingButton(s, name, x); };
    auto collider = [&](const char* name, float x) -> SceneObject& {
      SceneObject& o = s.add(name, {x, 100, 0});
      o.addCollider({100, 100, 10});
      return o;
    };
    button("underHeart", 100);
    collider("heartOver", 100);
    collider("heartUnder", 400);
    button("overHeart", 400);
    collider("heartUnderOff", 700);
    button("offOverHeart", 700).button()->setEnabled(false);
    button("buttonUnderPopup", 1000);
    collider("heartUnderPopup", 1000);
    s.add("backdrop", {1000, 100, 0}).size = {200, 200};
    s.find("backdrop")->addButton();
  });
  frames(1);
  struct Case {
    float x;
    const char* top;       // what takes the tap
    const char* button;    // the button it clicks, if any
    const char* collider;  // what the ray hits, if anything
  };
  for (Case c :
       {Case{100, "heartOver", nullptr, "heartOver"}, Case{400, "overHeart", "overHeart", nullptr},
        Case{700, "heartUnderOff", nullptr, "heartUnderOff"},
        Case{1000, "backdrop", "backdrop", nullptr}}) {
    SceneObject* top = engine.tapTargetAt({c.x, 100});
    ASSERT_TRUE(top) << c.x;
    EXPECT_EQ(top->name(), c.top);
    SceneObject* b = engine.buttonAt({c.x, 100});
    EXPECT_EQ(b ? b->name() : "", c.button ? c.button : "") << c.x;
    auto hit = engine.raycast({c.x, 100});
    EXPECT_EQ(hit ? hit->collider->name() : "", c.collider ? c.collider : "") << c.x;
  }
  // Buttons with something to do are drawn there whether a tap reaches them or not; the
  // backdrop, which only blocks, is not one.
  const struct {
    hw::Box box;
    bool button;
  } boxes[] = {{hw::Box::around({400, 100}, {10, 10}), true},
               {hw::Box::around({460, 160}, {30, 30}), true},    // a corner over its corner
               {hw::Box::around({470, 100}, {30, 30}), false},   // beside it
               {hw::Box::around({100, 100}, {50, 50}), true},    // under a heart
               {hw::Box::around({700, 100}, {50, 50}), true},    // disabled
               {hw::Box::around({1000, 100}, {50, 50}), true},   // under the backdrop
               {hw::Box::around({1080, 185}, {20, 20}), false},  // the backdrop alone
               {hw::Box::around({250, 400}, {50, 50}), false}};  // nothing
  for (const auto& b : boxes)
    EXPECT_EQ(engine.buttonIn(b.box), b.button) << b.box.left << "," << b.box.bottom;

  journal.clear();
  engine.pointer(hw::PointerAction::Down, {100, 100});
  engine.pointer(hw::PointerAction::Up, {100, 100});
  frames(1);
  EXPECT_TRUE(journal.empty() || journal.back().find("ping") == std::string::npos);
}

// A press that slides in the frame it happens counts where it went down.
TEST_F(EngineTest, APressCountsWhereItWentDown) {
  load([](Scene&) {});
  frames(1);
  engine.pointer(hw::PointerAction::Down, {100, 100});
  engine.pointer(hw::PointerAction::Move, {300, 300});
  frames(1);
  EXPECT_TRUE(engine.pointerWentDown());
  EXPECT_FLOAT_EQ(engine.pointerPosition().x, 100);
  EXPECT_FLOAT_EQ(engine.pointerPosition().y, 100);
  engine.pointer(hw::PointerAction::Move, {500, 400});
  frames(1);
  EXPECT_FALSE(engine.pointerWentDown());
  EXPECT_FLOAT_EQ(engine.pointerPosition().x, 500);
}

// A quick tap that lands in a scene's very first frame must find the scene started.
TEST_F(EngineTest, ATapInTheFirstFrameOfASceneReachesAStartedBehaviour) {
  load([](Scene& s) {
    SceneObject& o = s.add("a", {100, 100, 0});
    o.size = {100, 100};
    o.addButton().bind(o.addBehaviour<Probe>(), "Ping");
  });
  engine.pointer(hw::PointerAction::Down, {100, 100});
  engine.pointer(hw::PointerAction::Up, {100, 100});
  frames(1);
  EXPECT_EQ(journal, (std::vector<std::string>{"a.enable", "a.start", "a.ping@1", "a.frame"}));
}

TEST_F(EngineTest, ClonesCopyTheTemplateTreeAndReparentingKeepsTheWorldPlacement) {
  SceneObject* tmpl = nullptr;
  load([&](Scene& s) {
    tmpl = &s.addTemplate("heart");
    tmpl->addImage().setColor({1, 0, 0, 1});
    tmpl->addChild("Txt10plus", {0, 30, 0}).addLabel("+10");
    tmpl->addBehaviour<Probe>();
    SceneObject& layer = s.add("layer", {100, 50, 0});
    layer.setLocalScale({2, 2, 1});
    layer.setLocalRotation(hw::Quat::fromEuler(0, 0, 90));
    layer.addChild("older");
  });
  Scene& s = *engine.scene();
  EXPECT_EQ(s.find("heart"), nullptr) << "a template is not part of the scene";
  frames(1);
  journal.clear();

  SceneObject& c = engine.instantiate(*tmpl, {300, 200, 0}, hw::Quat::identity());
  EXPECT_EQ(journal, (std::vector<std::string>{"heart.enable"}));
  c.setParent(s.find("layer"));
  c.setAsFirstSibling();
  EXPECT_EQ(s.find("layer")->children().front().get(), &c);
  EXPECT_NEAR(c.worldPosition().x, 300, 1e-3);
  EXPECT_NEAR(c.worldPosition().y, 200, 1e-3);
  EXPECT_NEAR(c.worldScale().x, 1, 1e-5);
  EXPECT_NEAR(c.worldRotation().zDegrees(), 0, 1e-3);
  EXPECT_NEAR(c.localScale().x, 0.5, 1e-5);
  // The copy is its own: changing it leaves the template alone, and it runs its hooks.
  ASSERT_NE(c.child("Txt10plus"), nullptr);
  EXPECT_EQ(c.child("Txt10plus")->label()->text(), "+10");
  c.image()->setColor({1, 1, 1, 0.5f});
  EXPECT_EQ(tmpl->image()->color().a, 1);
  frames(1);
  EXPECT_EQ(journal, (std::vector<std::string>{"heart.enable", "heart.start", "heart.frame"}));
  EXPECT_EQ(s.count("heart"), 1);
}

TEST(RotationTest, EulerAndSpericalInterpolation) {
  using hw::Quat;
  Quat half = Quat::fromEuler(0, 0, -180);
  EXPECT_NEAR(std::abs(half.z), 1, 1e-6);
  EXPECT_NEAR(Quat::fromEuler(0, 0, 90).zDegrees(), 90, 1e-3);
  struct Case {
    float t, degrees;
  };
  // Clamped to 0..1; from identity a quarter of the way to 90 degrees is 22.5.
  for (Case c : {Case{-1, 0}, Case{0, 0}, Case{0.25f, 22.5f}, Case{1, 90}, Case{3, 90}})
    EXPECT_NEAR(Quat::slerp(Quat::identity(), Quat::fromEuler(0, 0, 90), c.t).zDegrees(), c.degrees,
                1e-3)
        << c.t;
  hw::Vec3 v = Quat::fromEuler(0, 0, 90).rotate({1, 0, 0});
  EXPECT_NEAR(v.x, 0, 1e-6);
  EXPECT_NEAR(v.y, 1, 1e-6);
}

TEST(RandomTest, RangesKeepTheirEndsAndASeedRepeatsTheDraws) {
  hw::Random r(7);
  bool sawLow = false, sawTop = false;
  for (int i = 0; i < 20000; ++i) {
    int n = r.range(140, 143);
    ASSERT_GE(n, 140);
    ASSERT_LT(n, 143);
    sawLow |= n == 140;
    sawTop |= n == 142;
    float f = r.range(140.0f, 1120.0f);
    ASSERT_GE(f, 140.0f);
    ASSERT_LE(f, 1120.0f);
  }
  EXPECT_TRUE(sawLow && sawTop);
  hw::Random a(42), b(42);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(a.range(0.0f, 1.0f), b.range(0.0f, 1.0f));
}

}  // namespace

namespace {

TEST_F(EngineTest, TheDrawListHoldsWhatIsShownInDrawOrderWithButtonLooks) {
  load([](Scene& s) {
    SceneObject& back = s.add("back", {640, 360, 0});
    back.size = {1280, 720};
    back.addImage().sprite = "background";
    SceneObject& panel = s.add("panel", {100, 100, 0});
    panel.setLocalScale({2, 2, 1});
    panel.size = {50, 20};
    panel.addImage().sprite = "popup";
    panel.addLabel("Hello").fontSize = 10;
    SceneObject& off = panel.addChild("off");
    off.addImage().sprite = "never";
    off.image()->setEnabled(false);
    SceneObject& hidden = s.add("hidden");
    hidden.addImage().sprite = "hidden";
    hidden.setActive(false);
    SceneObject& b = s.add("b", {600, 100, 0});
    b.size = {100, 100};
    b.addImage().sprite = "button";
    b.addButton();
    SceneObject& d = s.add("d", {900, 100, 0});
    d.addImage().sprite = "button";
    d.addButton().setEnabled(false);
  });
  engine.pointer(hw::PointerAction::Down, {600, 100});
  frames(1);
  auto items = engine.drawList();
  std::vector<std::string> what;
  for (auto& i : items) what.push_back(i.kind == hw::DrawItem::Kind::Image ? i.sprite : i.text);
  EXPECT_EQ(what, (std::vector<std::string>{"background", "popup", "Hello", "button", "button"}));
  EXPECT_FLOAT_EQ(items[1].size.x, 100);  // scaled by the object's world scale
  EXPECT_FLOAT_EQ(items[2].fontSize, 20);
  EXPECT_EQ(items[3].look, hw::DrawItem::Look::Pressed);
  EXPECT_EQ(items[4].look, hw::DrawItem::Look::Disabled);
  engine.pointer(hw::PointerAction::Up, {600, 100});
  frames(1);
  EXPECT_EQ(engine.drawList()[3].look, hw::DrawItem::Look::Normal);
}

}  // namespace

TEST_F(EngineTest, ManyLeavingInOneFrameKeepTheOrderOfWhatStays) {
  constexpr int kCount = 300;
  load([](Scene& s) {
    SceneObject& layer = s.add("layer");
    for (int i = 0; i < kCount; ++i) {
      // Every fifth is a "twin", so the first twin in hierarchy order moves as twins go.
      SceneObject& o = layer.addChild(i % 5 == 0 ? "twin" : "c" + std::to_string(i));
      o.addBehaviour<Probe>();
      o.addChild("under" + std::to_string(i));
    }
  });
  frames(1);
  SceneObject& layer = *engine.scene()->find("layer");
  std::vector<SceneObject*> all;
  for (auto& c : layer.children()) all.push_back(c.get());
  // Routines start in reverse hierarchy order; they must resume in that order, not the tree's.
  for (int i = kCount - 1; i >= 0; --i) {
    Probe* p = all[static_cast<size_t>(i)]->find<Probe>();
    p->startRoutine(p->everyFrame(1000));
  }
  // Two of every three leave in one frame: some whole, some by their child first, then
  // themselves; one leaves only by its child; one stays but loses its routines for a while.
  for (int i = 0; i < kCount; ++i) {
    SceneObject* o = all[static_cast<size_t>(i)];
    if (i % 3 == 1) engine.destroy(*o);
    if (i % 3 == 2) {
      engine.destroy(*o->children()[0]);
      engine.destroy(*o);
    }
  }
  engine.destroy(*all[0]->children()[0]);
  all[3]->setActive(false);
  all[3]->setActive(true);
  all[3]->find<Probe>()->startRoutine(all[3]->find<Probe>()->everyFrame(1000));
  journal.clear();
  frames(1);

  std::vector<std::string> stays, ticks;
  for (int i = 0; i < kCount; i += 3) stays.push_back(all[static_cast<size_t>(i)]->name());
  for (int i = kCount - 1; i >= 0; i -= 1)
    if (i % 3 == 0 && i != 3) ticks.push_back(all[static_cast<size_t>(i)]->name() + ".tick@2");
  ticks.push_back(all[3]->name() + ".tick@2");
  std::vector<std::string> left;
  for (auto& c : layer.children()) left.push_back(c->name());
  EXPECT_EQ(left, stays);
  EXPECT_TRUE(all[0]->children().empty());
  EXPECT_EQ(all[6]->children().size(), 1u);
  std::vector<std::string> resumed;
  for (auto& line : journal)
    if (line.find(".tick@") != std::string::npos) resumed.push_back(line);
  EXPECT_EQ(resumed, ticks);
  EXPECT_EQ(engine.liveRoutines(), ticks.size());
  // The first twin left is the first in hierarchy order: index 0 goes on living, 5 left.
  EXPECT_EQ(engine.scene()->find("twin"), all[0]);
  EXPECT_EQ(engine.scene()->count("twin"),
            static_cast<int>(std::count(stays.begin(), stays.end(), "twin")));
}

// Destroys its list, in its order, in its first frame step.
struct Culler : hw::BehaviourOf<Culler> {
  static constexpr std::string_view kTypeName = "Culler";
  std::vector<SceneObject*> victims;
  void update() override {
    for (SceneObject* v : victims) engine().destroy(*v);
    victims.clear();
  }
};

TEST_F(EngineTest, SiblingsDestroyedInAnyOrderAllLeaveAndAreFreedAndTheRestKeepTheirOrder) {
  struct Case {
    const char* what;
    std::vector<std::string> order;  // what the culler destroys, in turn
  };
  const Case cases[] = {
      {"every one, in order", {"a0", "a1", "a2", "a3", "a4", "a5"}},
      {"some, in order", {"a1", "a2", "a4"}},
      {"backwards", {"a5", "a3", "a2", "a0"}},
      {"out of order", {"a2", "a0", "a4", "a3"}},
      {"among another parent's", {"a1", "b0", "a3", "b1", "a4"}},
      {"after another parent's", {"b1", "a0", "a5", "b0"}},
      {"the parent after its children", {"b0", "a1", "a", "a4"}},
      {"a child and its parent", {"a2", "a2/mark", "b1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    load([](Scene& s) {
      for (const char* parent : {"a", "b"}) {
        SceneObject& p = s.add(parent);
        for (int i = 0; i < 6; ++i) {
          SceneObject& o = p.addChild(parent + std::to_string(i));
          o.addChild(o.name() + "/mark");
          o.addBehaviour<Probe>();
        }
      }
      s.add("culler").addBehaviour<Culler>();
    });
    Scene& scene = *engine.scene();
    std::vector<std::weak_ptr<SceneObject>> gone;
    std::vector<std::string> staying;
    for (const char* parent : {"a", "b"})
      for (auto& o : scene.find(parent)->children())
        if (std::find(c.order.begin(), c.order.end(), o->name()) == c.order.end() &&
            std::find(c.order.begin(), c.order.end(), parent) == c.order.end())
          staying.push_back(o->name());
    for (const char* parent : {"a", "b"})
      for (auto& o : scene.find(parent)->children()) {
        Probe* p = o->find<Probe>();
        p->startRoutine(p->everyFrame(1000));
      }
    auto& culler = *scene.find("culler")->find<Culler>();
    for (const std::string& name : c.order) {
      SceneObject& v = *scene.find(name);
      culler.victims.push_back(&v);
      gone.push_back(v.weak());
    }
    // The last is held from outside: it outlives the frame, out of the scene, parentless (also
    // when it went as its parent's child).
    std::shared_ptr<SceneObject> held = gone.back().lock();
    frames(1);
    std::vector<std::string> left;
    for (const char* parent : {"a", "b"})
      if (SceneObject* p = scene.find(parent))
        for (auto& o : p->children()) left.push_back(o->name());
    EXPECT_EQ(left, staying);
    for (size_t i = 0; i + 1 < gone.size(); ++i)
      EXPECT_TRUE(gone[i].expired()) << c.order[i] << " outlived its frame";
    EXPECT_TRUE(held->destroyed());
    EXPECT_EQ(held->parent(), nullptr);
    EXPECT_EQ(held->scene(), nullptr);
    EXPECT_EQ(engine.liveRoutines(), staying.size());
    held.reset();
    EXPECT_TRUE(gone.back().expired());
    // The parents take children again, and lose them, as before.
    for (const char* parent : {"a", "b"})
      if (SceneObject* p = scene.find(parent)) {
        SceneObject& added = p->addChild("added");
        engine.destroy(added);
        EXPECT_EQ(p->child("added"), nullptr);
      }
  }
}

// After `frames` frames, notes that it leaves, destroys `victim` if it has one, then its own
// object.
struct Leaver : hw::BehaviourOf<Leaver> {
  static constexpr std::string_view kTypeName = "Leaver";
  SceneObject* victim = nullptr;
  Routine leave(int frames) {
    for (int i = 0; i < frames; ++i) co_await hw::nextFrame();
    journal.push_back(object().name() + ".leaves@" + std::to_string(engine().frameCount()));
    if (victim) engine().destroy(*victim);
    engine().destroy(object());
    co_await hw::nextFrame();
    journal.push_back(object().name() + ".after");  // never reached: the object is gone
  }
};

TEST_F(EngineTest, RoutinesThatDestroyObjectsInTheRoutineStepEndTheirsAndKeepTheOthersInOrder) {
  load([](Scene& s) {
    SceneObject& layer = s.add("layer");
    for (int i = 0; i < 8; ++i) {
      SceneObject& o = layer.addChild("o" + std::to_string(i));
      o.addBehaviour<Leaver>();
      o.addChild("under" + std::to_string(i)).addBehaviour<Probe>();
    }
  });
  frames(1);
  SceneObject& layer = *engine.scene()->find("layer");
  std::vector<SceneObject*> all;
  for (auto& c : layer.children()) all.push_back(c.get());
  // o1 also destroys o6, before o6's routines are due in the same step; o4 waits a frame more.
  all[1]->find<Leaver>()->victim = all[6];
  for (size_t i = 0; i < all.size(); ++i) {
    auto* l = all[i]->find<Leaver>();
    l->startRoutine(l->leave(i == 4 ? 2 : 1));
    Probe& under = *all[i]->children()[0]->find<Probe>();
    under.startRoutine(under.everyFrame(10));
  }
  std::weak_ptr<SceneObject> six = all[6]->weak();
  auto routineLines = [] {
    std::vector<std::string> out;
    for (auto& l : journal)
      if (l.find(".frame") == std::string::npos) out.push_back(l);
    journal.clear();
    return out;
  };
  journal.clear();
  frames(1);
  std::vector<std::string> left;
  for (auto& c : layer.children()) left.push_back(c->name());
  EXPECT_EQ(left, (std::vector<std::string>{"o4"}));
  EXPECT_TRUE(six.expired());
  // Each object's child ticks right after its leaver's turn, in the order they started; a
  // destroyed object's routines stop at once, those due later in the same step included.
  EXPECT_EQ(routineLines(),
            (std::vector<std::string>{"o0.leaves@2", "o1.leaves@2", "o2.leaves@2", "o3.leaves@2",
                                      "under4.tick@2", "o5.leaves@2", "o7.leaves@2"}));
  EXPECT_EQ(engine.liveRoutines(), 2u);  // o4's leaver and its child's ticks
  frames(2);
  EXPECT_EQ(routineLines(), (std::vector<std::string>{"o4.leaves@3"}));
  EXPECT_TRUE(layer.children().empty());
  EXPECT_EQ(engine.liveRoutines(), 0u);
}

TEST_F(EngineTest, DestroyingObjectsTakesOutTheirRepeatedCallsOnlyAndTheRestKeepTheirOrder) {
  load([](Scene& s) {
    for (const char* name : {"a", "b", "d"}) s.add(name).addBehaviour<Probe>();
    s.find("b")->addChild("c").addBehaviour<Probe>();
    s.find("d")->addChild("e");  // no behaviour, no repeats
  });
  frames(1);  // t = 0
  for (const char* name : {"d", "c", "a", "b", "d"}) probeOn(name).repeat("Ping", 0.5, 1.0);
  auto pings = [&] {
    std::vector<std::string> out;
    for (auto& l : journal)
      if (l.find("ping") != std::string::npos) out.push_back(l);
    journal.clear();
    return out;
  };
  frames(60);  // t = 1
  EXPECT_EQ(pings(), (std::vector<std::string>{"d.ping@31", "c.ping@31", "a.ping@31", "b.ping@31",
                                               "d.ping@31"}));
  engine.destroy(*engine.scene()->find("e"));
  engine.destroy(*engine.scene()->find("b"));  // and c under it
  frames(60);
  EXPECT_EQ(pings(), (std::vector<std::string>{"d.ping@91", "a.ping@91", "d.ping@91"}));
}

// Destroys its own object in its first frame step, then asks for a routine and a repeated call.
struct LastWords : hw::BehaviourOf<LastWords> {
  static constexpr std::string_view kTypeName = "LastWords";
  static std::span<const hw::Operation<LastWords>> operations() {
    static const hw::Operation<LastWords> ops[] = {{"Ping", &LastWords::Ping}};
    return ops;
  }
  void update() override {
    engine().destroy(object());
    startRoutine(talk());
    repeat("Ping", 0, 0);
  }
  void Ping() { journal.push_back("ping"); }
  Routine talk() {
    for (;;) {
      journal.push_back("talk@" + std::to_string(engine().frameCount()));
      co_await hw::nextFrame();
    }
  }
};

TEST_F(EngineTest, ADestroyedObjectStartsNothingThatOutlivesIt) {
  load([](Scene& s) { s.add("going").addBehaviour<LastWords>(); });
  frames(3);
  EXPECT_EQ(journal, (std::vector<std::string>{"talk@1"}));  // the first step only
  EXPECT_EQ(engine.liveRoutines(), 0u);
  EXPECT_EQ(engine.scene()->count("going"), 0);
}

// Has no frame step of its own, so the frame steps' walk may pass its object by.
struct Quiet : hw::BehaviourOf<Quiet> {
  static constexpr std::string_view kTypeName = "Quiet";
};

TEST_F(EngineTest, FrameStepsFollowTheHierarchyAsItChanges) {
  SceneObject* tmpl = nullptr;
  load([&](Scene& s) {
    tmpl = &s.addTemplate("clone");
    tmpl->addBehaviour<Quiet>();
    tmpl->addChild("cloneChild").addBehaviour<Probe>();
    SceneObject& quiet = s.add("quiet");  // nothing under it has a frame step, yet
    quiet.addBehaviour<Quiet>();
    quiet.addChild("q1").addChild("q2").addBehaviour<Quiet>();
    SceneObject& a = s.add("a");
    a.addBehaviour<Probe>();
    a.addChild("a1").addBehaviour<Probe>();
    s.add("b").addChild("b1").addBehaviour<Probe>();
  });
  Scene& s = *engine.scene();
  const std::function<void()> changes[] = {
      [] {},
      [&] { s.find("a1")->setParent(s.find("q2")); },
      [&] { s.find("q1")->addBehaviour<Probe>(); },
      [&] { engine.instantiate(*tmpl, {}, hw::Quat::identity()).setParent(s.find("q2")); },
      [&] {
        s.find("b")->setParent(s.find("quiet"));
        s.find("b")->setAsFirstSibling();
      },
      [&] { engine.destroy(*s.find("q1")); },  // three with frame steps go, two without
      [&] { s.find("quiet")->addChild("late").addBehaviour<Probe>(); },
      [&] { s.find("a")->setActive(false); },
      [&] { s.find("a")->setActive(true); },
  };
  for (size_t i = 0; i < std::size(changes); ++i) {
    SCOPED_TRACE(i);
    changes[i]();
    journal.clear();
    frames(1);
    std::vector<std::string> stepped, expected;
    for (auto& line : journal)
      if (line.ends_with(".frame")) stepped.push_back(line);
    s.root().visit([&](SceneObject& o) {
      if (o.find<Probe>() && o.activeInHierarchy()) expected.push_back(o.name() + ".frame");
    });
    EXPECT_EQ(stepped, expected);
  }
  EXPECT_EQ(s.count("cloneChild"), 0);
  EXPECT_EQ(s.find("late")->parent(), s.find("quiet"));
}

TEST_F(EngineTest, ObjectsOfOneNameKeepTheirOwnNames) {
  load([](Scene& s) {
    for (int i = 0; i < 3; ++i) s.add("twin");
  });
  Scene& s = *engine.scene();
  std::vector<SceneObject*> twins;
  for (auto& c : s.root().children()) twins.push_back(c.get());
  twins[1]->setName("other");
  EXPECT_EQ(twins[0]->name(), "twin");
  EXPECT_EQ(twins[1]->name(), "other");
  EXPECT_EQ(twins[2]->name(), "twin");
  // The name outlives none of its objects and comes back whole with the next one.
  engine.destroy(*twins[0]);
  engine.destroy(*twins[2]);
  EXPECT_EQ(s.count("twin"), 0);
  twins[1]->setName("twin");
  s.add("twin");
  EXPECT_EQ(s.count("twin"), 2);
  EXPECT_EQ(s.root().children().back()->name(), "twin");
}

TEST_F(EngineTest, TheRarerWidgetsAreMadeOnDemandAndClonedWithTheRest) {
  SceneObject* box = nullptr;
  load([&](Scene& s) {
    box = &s.addTemplate("box");
    box->addCollider({4, 5, 6});
  });
  EXPECT_EQ(box->button(), nullptr);
  EXPECT_EQ(box->sound(), nullptr);
  box->addSound("pop");
  ASSERT_NE(box->collider(), nullptr);
  EXPECT_EQ(box->collider()->size.y, 5);
  SceneObject& copy = engine.instantiate(*box, {}, hw::Quat::identity());
  ASSERT_NE(copy.collider(), nullptr);
  EXPECT_NE(copy.collider(), box->collider());
  EXPECT_EQ(copy.collider()->size.z, 6);
  ASSERT_NE(copy.sound(), nullptr);
  EXPECT_EQ(copy.sound()->clip, "pop");
  EXPECT_EQ(copy.button(), nullptr);
}

// Starts a routine of `other` in its first step, then waits a frame itself.
Routine startsAnother(Probe* other) {
  other->startRoutine(other->waitThenNote(0.5, "inner"));
  co_await hw::nextFrame();
  journal.push_back("outer@" + std::to_string(other->engine().frameCount()));
}

TEST_F(EngineTest, ARoutineStartedInsideAnotherKeepsItsOwnWait) {
  load([](Scene& s) {
    s.add("a").addBehaviour<Probe>();
    s.add("b").addBehaviour<Probe>();
  });
  frames(1);  // frame 1 at t = 0
  probeOn("a").startRoutine(startsAnother(&probeOn("b")));
  frames(40);
  std::vector<std::string> routineLines;
  for (auto& line : journal)
    if (line.find(".frame") == std::string::npos && line.find(".start") == std::string::npos &&
        line.find(".enable") == std::string::npos)
      routineLines.push_back(line);
  EXPECT_EQ(routineLines, (std::vector<std::string>{"b.inner.begin", "outer@2", "b.inner.end@31"}));
}

TEST_F(EngineTest, DestroyingAnObjectStopsTheChildLeftUnderItWhenAnotherMovedAway) {
  load([](Scene& s) {
    s.add("killer").addBehaviour<Killer>();
    SceneObject& p = s.add("p");
    p.addChild("c1").addBehaviour<Probe>();
    p.addChild("c2");
  });
  Scene& s = *engine.scene();
  frames(1);
  s.find("c2")->setParent(nullptr);
  probeOn("c1").startRoutine(probeOn("c1").everyFrame(10));
  s.find("killer")->find<Killer>()->victim = s.find("p");
  journal.clear();
  frames(1);
  EXPECT_EQ(journal, (std::vector<std::string>{"killer"}));  // no frame step, no tick for c1
  EXPECT_EQ(s.find("c1"), nullptr);
  EXPECT_EQ(engine.liveRoutines(), 0u);
}

// In its frame step destroys `victim`, then puts `in` under it and takes `out` from under it.
struct Rearranger : hw::BehaviourOf<Rearranger> {
  static constexpr std::string_view kTypeName = "Rearranger";
  SceneObject *victim = nullptr, *in = nullptr, *out = nullptr;
  void update() override {
    if (!victim) return;
    engine().destroy(*victim);
    in->setParent(victim);
    out->setParent(nullptr);
    victim = nullptr;
  }
};

TEST_F(EngineTest, WhatIsPutUnderADestroyedObjectGoesWithItAndWhatWasUnderItStaysThere) {
  load([](Scene& s) {
    s.add("mover").addBehaviour<Rearranger>();
    s.add("a").addChild("b").addBehaviour<Probe>();
    s.add("c").addBehaviour<Probe>();
  });
  Scene& s = *engine.scene();
  frames(1);
  for (const char* name : {"b", "c"}) {
    probeOn(name).repeat("Ping", 0.05, 0.05);
    probeOn(name).startRoutine(probeOn(name).everyFrame(100));
  }
  auto& r = *s.find("mover")->find<Rearranger>();
  r.victim = s.find("a");
  r.in = s.find("c");
  r.out = s.find("b");
  frames(1);
  EXPECT_EQ(s.count("a") + s.count("b") + s.count("c"), 0);
  EXPECT_EQ(engine.liveRoutines(), 0u);
  journal.clear();
  frames(30);  // no repeated call or routine of theirs is left to run
  EXPECT_EQ(journal, std::vector<std::string>{});
}
