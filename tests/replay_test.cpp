// Replays of real play: the runner's lines that play a window's or a browser's frames exactly
// (`start`, `frame`, `pointer`, `back`, `developer`, `advert stand-in`), and the writer that
// records them.
#include "platform/headless/replay.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/advert.h"
#include "engine/engine.h"
#include "platform/headless/runner.h"
#include "platform/headless/script.h"
#include "tests/program_run.h"
#include "tests/temp_dir.h"

namespace {

// Counts the clicks on its button into the label "Count".
class Counter : public hw::BehaviourOf<Counter> {
 public:
  static constexpr std::string_view kTypeName = "Counter";
  static std::span<const hw::Operation<Counter>> operations() {
    static const hw::Operation<Counter> ops[] = {{"Count", &Counter::count}};
    return ops;
  }
  // Counts up before writing, so the first click leaves "1". The label is looked up by name at the
  // click and used without a null check, so a scene that binds this operation needs an object
  // "Count" with a label.
  void count() { engine().scene()->find("Count")->label()->setText(std::to_string(++n_)); }

 private:
  int n_ = 0;
};

// Go is 100 by 50 around (200, 100), so it covers x 150 to 250 and y 75 to 125: (210, 110) and
// (240, 90) land on it, (400, 400) does not.
void buildScene(hw::Scene& s) {
  auto& go = s.add("Go", {200, 100, 0});
  go.size = {100, 50};
  go.addButton().bind(go.addBehaviour<Counter>(), "Count");
  s.add("Count").addLabel("0");
}

// Takes no advert's result: only to tell it from the runner's own.
class StandIn : public hw::AdvertService {
 public:
  bool isReady(std::string_view) override { return false; }
  void show(std::string_view, Done) override {}
};

// One engine serves a whole test: a later run goes on from the scene, queued clicks and frame
// count that the run before left, unless its script starts a scene. `said` collects the calls to
// the two callbacks in order and is not cleared between runs.
class Replay : public ::testing::Test {
 protected:
  Replay() {
    engine.registerScene(0, buildScene);
    options.standIn = &standIn;
    options.back = [this] { said.push_back("back"); };
    options.developer = [this](bool on) { said.push_back(on ? "developer" : "player"); };
  }

  int run(const std::string& script, const headless::RunOptions& with) {
    std::istringstream in(script);
    trace.str("");
    err.str("");
    return headless::runScript(in, "replay.hws", engine, advert, trace, err, with);
  }
  std::string count() const { return engine.scene()->find("Count")->label()->text(); }

  // The engine is built from the store, so the store must stay declared above it: members are made
  // in this order and destroyed in reverse.
  hw::MemoryPreferenceStore store;
  hw::Engine engine{store};
  hw::LocalAdvert advert;
  StandIn standIn;
  headless::RunOptions options;
  std::vector<std::string> said;
  std::ostringstream trace, err;
};

TEST_F(Replay, BadLinesAreToldBeforeAnythingRuns) {
  struct Case {
    std::string line;
    std::string message;
  };
  const Case cases[] = {
      {"frame -0.5", "seconds must not be negative"},
      {"frame", "missing seconds"},
      {"start x", "scene index must be a whole number, not x"},
      {"pointer press 1 2", "pointer needs down, up or move, not press"},
      {"pointer down 1", "missing y"},
      {"pointer up 1 2 3", "unexpected 3"},
      {"back now", "unexpected now"},
      {"developer maybe", "developer must be yes or no, not maybe"},
      {"advert later", "advert needs ready, result or stand-in, not later"},
      {"click", "missing object name"},
      {"click Go 0", "which of that name out of range: 0"},
      {"screen 844", "missing height"},
      {"screen -844 390", "a screen's width and height are not negative"},
      {"screen 844 390 0 47", "missing insets left, top, right and bottom"},
      {"screen 844 390 sideways",
       "insets left, top, right and bottom must be a number, not sideways"},
      {"screen 390 844 0 0 0 0 upright", "screen ends with turned or nothing, not upright"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(run("start 0\n" + c.line + "\n", options), 2);
    EXPECT_EQ(err.str(), "line 2: " + c.message + "\n");
    EXPECT_EQ(engine.scene(), nullptr);
  }
}

TEST_F(Replay, FramesOfTheirOwnLengthWithThePointerEventsOfEach) {
  struct Case {
    std::string input;  // between the start's frame and the last
    std::string count;
  };
  // A click needs both press and release on Go: the second case lets go at another point still
  // inside it, the third drags off before the release, and the fourth presses outside and releases
  // inside.
  const Case cases[] = {
      {"pointer down 210 110\npointer up 210 110\n", "1"},  // in one frame
      {"pointer down 210 110\nframe 0.25\npointer up 240 90\n", "1"},
      {"pointer down 210 110\nframe 0.25\npointer move 400 400\npointer up 400 400\n", "0"},
      {"pointer down 400 400\nframe 0.25\npointer up 210 110\n", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    // "start 0" builds the scene afresh with a new Counter at 0, so counts do not add up over the
    // cases although they share an engine. The closing frame is needed to deliver the pointer
    // lines after the last one in `input`.
    ASSERT_EQ(run("start 0\nframe 0\n" + c.input + "frame 0.125\n", options), 0) << err.str();
    EXPECT_EQ(count(), c.count);
  }
  // `start` loads without a frame; each `frame` is one, of its own length.
  ASSERT_EQ(run("start 0\n", options), 0);
  EXPECT_EQ(engine.scene()->find("Count")->label()->text(), "0");
  const uint64_t before = engine.frameCount();
  // Without a start the script goes on in the scene of the run before. A frame of length 0 counts
  // as a frame too and, being last, leaves frameTime at 0.
  ASSERT_EQ(run("frame 0.1\nframe 0.2\nframe 0\n", options), 0);
  EXPECT_EQ(engine.frameCount(), before + 3);
  EXPECT_EQ(engine.frameTime(), 0);
}

// A key's press: the Nth button of its name is clicked in the next frame, after the frame's
// pointer events; the writer numbers it the same way.
TEST_F(Replay, AKeysClickGoesToItsNamesakeInTheNextFrame) {
  engine.registerScene(1, [](hw::Scene& s) {
    buildScene(s);
    auto& other = s.add("Go", {600, 100, 0});  // a namesake that counts nothing
    other.size = {100, 50};
    other.addButton();
  });
  // The script ends with the click still queued; the engine keeps it for the first frame of the
  // next run.
  ASSERT_EQ(run("start 1\nframe 0\nclick Go 2\n", options), 0) << err.str();
  const uint64_t before = engine.frameCount();
  EXPECT_EQ(count(), "0") << "no frame ran yet";
  ASSERT_EQ(run("frame 0.1\nclick Go 1\n", options), 0) << err.str();
  EXPECT_EQ(engine.frameCount(), before + 1);
  EXPECT_EQ(count(), "0") << "the second Go was clicked, and the first waits for its frame";
  // The count goes from 0 to 3 in two frames: the first delivers the "click Go 1" left by the run
  // before, the second delivers "click Go", where no number means the first of that name, and the
  // tap at (210, 110).
  ASSERT_EQ(
      run("frame 0.1\nclick Go\npointer down 210 110\npointer up 210 110\nframe 0.1\n", options), 0)
      << err.str();
  EXPECT_EQ(count(), "3") << "the first Go, and the tap in the same frame";

  hw::SceneObject& root = engine.scene()->root();
  // Namesakes are numbered from 1. The x of 600 shows that this is the button that counts nothing.
  hw::SceneObject* second = headless::namesake(root, "Go", 2);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->worldPosition().x, 600);
  std::ostringstream out;
  headless::ReplayWriter writer(out);
  writer.click(root, *second);
  writer.click(root, *headless::namesake(root, "Go", 1));
  EXPECT_EQ(out.str(), "click Go 2\nclick Go 1\n");

  // The line is well formed, so it fails only when it runs and the scene turns out to hold two
  // objects named Go.
  EXPECT_EQ(run("click Go 3\n", options), 2);
  EXPECT_EQ(err.str(), "line 1: no object Go number 3\n");
}

// The heads-up sits at the screen's edges, so a recorded canvas point hits what it hit only on
// the same screen: the writer writes the screen whenever it changes, the runner takes it up.
TEST_F(Replay, TheScreenGoesWithTheFramesThatRanOnIt) {
  engine.registerScene(2, [](hw::Scene& s) {
    auto& go = s.add("Go", {1200, 100, 0});
    go.size = {100, 50};
    go.anchor = hw::Anchor::Right;
    go.addButton().bind(go.addBehaviour<Counter>(), "Count");
    s.add("Count").addLabel("0");
  });
  const hw::View canvas, wide = hw::fitView(2560, 720),
                         upright = hw::fitView(390, 844, {0, 47, 0, 34}, true);
  // The button's own x of 1200 plus this shift gives 1840, the x of the pointer events above.
  ASSERT_EQ(wide.shift(hw::Anchor::Right).x, 640) << "the button is drawn 640 units right";
  const std::vector<hw::PointerEvent> none, down = {{hw::PointerAction::Down, {1840, 100}}},
                                            up = {{hw::PointerAction::Up, {1840, 100}}};
  std::ostringstream out;
  headless::ReplayWriter writer(out);
  // No saved keys, seed 1, developer mode off, scene 2. The frames after it need a screen line
  // only where the view differs from the frame before, beginning from the bare canvas: none for
  // the first, one for the first wide frame, none for its repeat, one for the upright.
  writer.begin(store, {}, 1, false, 2);
  writer.frame(none, 0, canvas);
  writer.frame(down, 0.1, wide);
  writer.frame(up, 0.1, wide);
  writer.frame(none, 0.1, upright);
  const std::string script = out.str();
  EXPECT_NE(script.find("frame 0\nscreen 2560 720 0 0 0 0\npointer down 1840 100\nframe 0.1\n"
                        "pointer up 1840 100\nframe 0.1\nscreen 390 844 0 47 0 34 turned\n"
                        "frame 0.1\n"),
            std::string::npos)
      << script;

  ASSERT_EQ(run(script, options), 0) << err.str();
  EXPECT_EQ(count(), "1");
  const hw::View& now = engine.view();
  EXPECT_TRUE(now.turned);
  EXPECT_EQ(now.safe, upright.safe);
  EXPECT_EQ(now.toScreen({1280, 720}), upright.toScreen({1280, 720}));

  // Cuts the whole line with its newline, so the rest of the script stays as recorded and the
  // missing screen is the one difference between the two runs.
  std::string onTheCanvas = script;
  onTheCanvas.erase(onTheCanvas.find("screen 2560"),
                    std::string("screen 2560 720 0 0 0 0\n").size());
  ASSERT_EQ(run(onTheCanvas, options), 0) << err.str();
  EXPECT_EQ(count(), "0") << "on the bare canvas the point misses the button";
}

TEST_F(Replay, BackDeveloperAndTheStandInAreTheGamesToHandIn) {
  struct Case {
    std::string line;
    std::string message;
  };
  const Case cases[] = {
      {"back", "back is not there in this run"},
      {"developer no", "developer mode cannot be set in this run"},
      {"advert stand-in", "the stand-in advert is not there in this run"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(run("start 0\n" + c.line + "\n", {}), 2);
    EXPECT_EQ(err.str(), "line 2: " + c.message + "\n");
  }

  ASSERT_EQ(run("developer no\nstart 0\nback\nadvert stand-in\ndeveloper yes\n", options), 0)
      << err.str();
  EXPECT_EQ(said, (std::vector<std::string>{"player", "back", "developer"}));
  EXPECT_EQ(engine.advertService(), &standIn);
}

TEST(ExactNumber, ReadsBackToTheSameBits) {
  const double cases[] = {0,        1.0 / 60,   1.0 / 3, 0.1 + 0.2, 1e-7, 0.1,
                          123.456f, 719.99999f, 390,     2560,      1e20, -0.0};
  // The values given as floats widen to doubles with long decimal forms. Since -0.0 == 0, the last
  // case passes here although its text is "0", as checked below the loop.
  for (double v : cases) {
    SCOPED_TRACE(v);
    const std::string text = headless::exactNumber(v);
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), v) << text;
    // The longest form a double needs is 24 characters: a sign, 17 digits with their point, and an
    // exponent such as e-308.
    EXPECT_LE(text.size(), 24u);
  }
  EXPECT_EQ(headless::exactNumber(0.25), "0.25") << "no more digits than it needs";
  EXPECT_EQ(headless::exactNumber(390), "390");
  EXPECT_EQ(headless::exactNumber(1311.5), "1311.5");
  EXPECT_EQ(headless::exactNumber(-0.0), "0");
}

// What the writer records plays back to the same saved game, seed, clock and taps.
TEST_F(Replay, WhatTheWriterRecordsPlaysTheSameFrames) {
  // A store apart from the fixture's, so that the values found in `store` after the run can have
  // come from the script alone. "Missing" is asked for but was never set.
  hw::MemoryPreferenceStore saved;
  saved.setInt("Heart", 1234);
  saved.setInt("Level", -7);
  const std::string_view keys[] = {"Heart", "Level", "Missing"};
  std::ostringstream out;
  headless::ReplayWriter writer(out);
  writer.begin(saved, keys, 99, false, 0);
  const std::vector<hw::PointerEvent> none,
      down = {{hw::PointerAction::Down, {210.3f, 99.7f}}},
      up = {{hw::PointerAction::Move, {233.3f, 111.1f}}, {hw::PointerAction::Up, {233.3f, 111.1f}}};
  // Thirds, tenths and sixty-firsts have no exact binary form, so the clock below matches only if
  // each length is written with enough digits to read back unchanged.
  const double seconds[] = {0, 1.0 / 3, 0.1, 1.0 / 61};
  const hw::View canvas;
  writer.frame(none, seconds[0], canvas);
  writer.frame(down, seconds[1], canvas);
  writer.back();
  writer.frame(up, seconds[2], canvas);
  writer.frame(none, seconds[3], canvas);
  EXPECT_EQ(out.str().find("screen"), std::string::npos) << "the bare canvas needs no line";

  ASSERT_EQ(run(out.str(), options), 0) << err.str() << out.str();
  EXPECT_EQ(count(), "1") << out.str();
  EXPECT_EQ(store.getInt("Heart"), 1234);
  EXPECT_EQ(store.getInt("Level"), -7);
  EXPECT_EQ(engine.frameCount(), 4u);
  // Adds the lengths one by one in the order the frames ran: floating-point sums depend on their
  // order, and the comparison is exact.
  double time = 0;
  for (double s : {seconds[1], seconds[2], seconds[3]}) time += s;  // the first frame is t = 0
  EXPECT_EQ(engine.time(), time) << "to the bit";
  EXPECT_EQ(engine.frameTime(), seconds[3]);
  // Both generators start from 99, so their first draws agree as long as nothing in the run has
  // drawn a number before.
  hw::Random seeded(99);
  EXPECT_EQ(engine.random().range(0, 1 << 30), seeded.range(0, 1 << 30));
  EXPECT_EQ(said, (std::vector<std::string>{"player", "back"}));
  EXPECT_EQ(engine.advertService(), &standIn);
}

// The program: --trace takes the trace off stdout; --record is the window's.
TEST(ReplayProgram, TraceGoesToItsFileAndRecordIsForTheWindow) {
  testsupport::TempDir dir;
  const std::string script = (dir.path() / "a.hws").string();
  const std::string traced = (dir.path() / "a.trace").string();
  // The temporary stream closes at the end of this statement, so the script is on disk before the
  // program opens it.
  std::ofstream(script) << "load 0\nback\n";
  std::string said;
  const auto heartwood = [&](const std::string& args) {
    const testsupport::ProgramRun run =
        testsupport::runCommand(std::string(HEARTWOOD_BINARY) + " " + args, dir.path());
    // Both streams are joined, so one comparison with "" shows that nothing was printed on either.
    said = run.out + run.err;
    return run.exitCode;
  };
  ASSERT_EQ(heartwood("--headless --script " + script + " --trace " + traced), 0);
  EXPECT_EQ(testsupport::textOf(traced), "0.000 scene 0\n");
  EXPECT_EQ(said, "");
  // Status 2 covers both refusals: --record in a headless run, and a trace file whose directory
  // does not exist.
  EXPECT_EQ(heartwood("--headless --script " + script + " --record " + traced), 2);
  EXPECT_EQ(heartwood("--headless --script " + script + " --trace " + dir.path().string() +
                      "/no/such/dir/t"),
            2);
}

}  // namespace
