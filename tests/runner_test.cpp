// The headless runner: script parsing, the trace it prints, expectations and exit codes.
#include "platform/headless/runner.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "engine/engine.h"
#include "platform/headless/trace.h"
#include "tests/program_run.h"

// Checks scripts at three depths: parsed alone, run in this process on a small scene, and run by
// the built program through its command line. In the middle group a script goes through runScript
// into an engine whose scene carries a behaviour with one operation per kind of change, and the
// tests compare the returned status, the trace and the error text word for word. Status 0 means
// that the script held, 1 that an expectation failed, 2 that a line or an argument was wrong. The
// fixture's engine keeps its state between runs, so tests that need a clean one call fresh()
// before the next script. The last group starts real processes, because exit codes, the data
// directory and its lock exist only there.
extern char** environ;

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// The test scene's one behaviour: each operation makes a change the trace should show.
class Clicker : public hw::BehaviourOf<Clicker> {
 public:
  static constexpr std::string_view kTypeName = "Clicker";
  static std::span<const hw::Operation<Clicker>> operations() {
    // Static, because the span handed back points into this table and must outlive the call.
    static const hw::Operation<Clicker> ops[] = {
        {"Bump", &Clicker::bump}, {"Quote", &Clicker::quote}, {"Rewrite", &Clicker::rewrite},
        {"Move", &Clicker::move}, {"Ad", &Clicker::ad},       {"Save", &Clicker::save},
        {"Roll", &Clicker::roll},
    };
    return ops;
  }

  void bump() { label("Score").setText(std::to_string(++count_)); }
  // One text with the characters that need care in a trace line: quotes, a # that would begin a
  // comment in a script, a backslash, a newline, and UTF-8 bytes that must pass through unchanged.
  void quote() {
    label("Score").setText("say \"hi\" # \\ \nok \xe2\x99\xa5");
    engine().log("caf\xc3\xa9");
  }
  // Writes active flags without changing them.
  void rewrite() {
    find("Panel").setActive(true);
    find("Secret").setActive(false);
  }
  // Touches placement, an image's colour and a label's colour, the details that appear under
  // "trace all" alone. The quarter turn about z comes out as the quaternion (0, 0, 0.707, 0.707),
  // the sine and cosine of 45 degrees.
  void move() {
    hw::SceneObject& fade = find("Fade");
    fade.setLocalPosition({1, 2, -3});
    fade.setLocalRotation(hw::Quat::fromEuler(0, 0, 90));
    fade.setLocalScale({2, 2, 1});
    fade.image()->setColor({0, 0.5f, 1, 1});
    label("Caption").setColor({1, 0, 0, 0.5f});
  }
  // The callback is empty because the advert's outcome is read from the trace. When no advert is
  // ready, a log line marks that the other branch was taken.
  void ad() {
    if (engine().advertReady("bonus"))
      engine().showAdvert(*this, "bonus", [](hw::AdvertResult) {});
    else
      engine().log("not ready");
  }
  // Ties the saved number to the bumps before it: one bump saves 10, two save 20. The tests of the
  // store count on these values.
  void save() { engine().setPref("best", 10 * count_); }
  // The seed test draws from its own generator with these same bounds; change them in both places
  // or the numbers part.
  void roll() { engine().log(std::to_string(engine().random().range(0, 1000000))); }

 private:
  // Dereferences without a check, so the operations above work only in a scene that holds the
  // objects they name; label() likewise needs the object to have a label.
  hw::SceneObject& find(std::string_view name) { return *object().scene()->find(name); }
  hw::TextLabel& label(std::string_view name) { return *find(name).label(); }
  int count_ = 0;
};

// Lives on a hidden object, so it never starts.
class Sleeper : public hw::BehaviourOf<Sleeper> {
 public:
  static constexpr std::string_view kTypeName = "Sleeper";
  static std::span<const hw::Operation<Sleeper>> operations() {
    static const hw::Operation<Sleeper> ops[] = {{"Wake", &Sleeper::wake}};
    return ops;
  }
  // Reached only if the runner lets a call through to a behaviour that has not started, which it
  // must refuse with an error instead.
  void wake() { ADD_FAILURE() << "an operation ran before its behaviour started"; }
};

// The expectations below lean on these names, flags and numbers. Secret is hidden by its own flag
// and Deep only by its parent, Locked has a disabled button and Score has none, so that each
// reason for ignoring a press is there once.
void buildScene(hw::Scene& s) {
  auto& clicker = s.add("Clicker").addBehaviour<Clicker>();
  auto& panel = s.add("Panel", {10, 20, 0});
  // A child's position is relative to its parent: Panel's (10, 20) and this (200, 100) put Go at
  // (210, 120) in the world, where it covers x 160 to 260 and y 95 to 145.
  auto& go = panel.addChild("Go", {200, 100, 0});
  go.size = {100, 50};
  go.addButton().bind(clicker, "Bump");
  // Two objects share this name, one inside Panel and one at the top, so a count of 2 shows that
  // the search covers both levels.
  panel.addChild("Dup");
  s.add("Dup");
  s.add("Score").addLabel("0");
  auto& secret = s.add("Secret");
  secret.addButton().bind(clicker, "Bump");
  secret.addBehaviour<Sleeper>();
  secret.setActive(false);
  secret.addChild("Deep").addButton().bind(clicker, "Bump");  // its own flag is on
  s.add("Locked").addButton().setEnabled(false);
  s.add("Fade").addImage().setColor({1, 1, 1, 0.25f});
  s.add("Caption").addLabel("hi").setColor({1, 1, 1, 0.5f});
  // Has both an image and a label with different alphas, so that an alpha of 0.75 shows which of
  // the two "expect alpha" reads.
  auto& badge = s.add("Badge");
  badge.addImage().setColor({1, 1, 1, 0.75f});
  badge.addLabel("b").setColor({1, 1, 1, 0.2f});
}

class RunnerTest : public ::testing::Test {
 protected:
  RunnerTest() { fresh(); }

  // A new engine with the test scene as scene 0 and an empty scene 1.
  void fresh() {
    // Replaces the engine but not the preferences, so whatever an earlier script saved is still
    // there for the next one.
    engine_ = std::make_unique<hw::Engine>(prefs);
    engine_->registerScene(0, buildScene);
    engine_->registerScene(1, [](hw::Scene&) {});
  }
  hw::Engine& engine() { return *engine_; }

  // Runs on the engine as it stands, without RunOptions, and empties both streams first so that a
  // test can compare them whole.
  int run(const std::string& script) {
    std::istringstream in(script);
    trace.str("");
    err.str("");
    return headless::runScript(in, "test.hws", engine(), advert, trace, err);
  }

  // Declared before the engine that is built from it, so that it is destroyed after it.
  hw::MemoryPreferenceStore prefs;
  std::unique_ptr<hw::Engine> engine_;
  hw::LocalAdvert advert;
  std::ostringstream trace;
  std::ostringstream err;
};

// At 4 frames a second a frame is 0.25 s: the load's frame is at 0, the press takes effect at
// 0.25, and the calls happen at 0.5 after "frames 1". "pref best 7" leaves no line in the trace,
// while Save writes 10 over it after one bump and does.
TEST_F(RunnerTest, TracesEventsAtTheirFrameTimeWithQuotedStrings) {
  EXPECT_EQ(run("fps 4\n"
                "load 0\n"
                "press Go\n"
                "frames 1\n"
                "call Clicker.Rewrite\n"
                "call Clicker.Quote\n"
                "expect text Score \"say \\\"hi\\\" # \\\\ \\nok \xe2\x99\xa5\"\n"
                "pref best 7\n"
                "call Clicker.Save\n"
                "expect pref best 10\n"),
            0)
      << err.str();
  EXPECT_EQ(trace.str(),
            "0.000 scene 0\n"
            "0.250 text Score \"1\"\n"
            "0.500 show Panel\n"
            "0.500 hide Secret\n"
            "0.500 text Score \"say \\\"hi\\\" # \\\\ \\nok \xe2\x99\xa5\"\n"
            "0.500 log \"caf\xc3\xa9\"\n"
            "0.500 save best 10\n");
  EXPECT_EQ(err.str(), "");
}

// A store that writes only after its caller could have traced the save, and keeps a value
// it is told to keep until its third retry.
class KeepingStore : public hw::PreferenceStore {
 public:
  KeepingStore(const std::ostringstream& trace, int32_t kept) : trace_(trace), kept_(kept) {}
  int32_t getInt(std::string_view key) const override { return memory_.getInt(key); }
  // Looks in the trace for this key and value at the moment of writing: finding them would mean
  // that the save was announced too early. The value goes into memory even when it is the one to
  // keep, so reads already give it while it is pending.
  void setInt(std::string_view key, int32_t value) override {
    EXPECT_THAT(trace_.str(), ::testing::Not(HasSubstr(" " + std::string(key) + " " +
                                                       std::to_string(value) + "\n")))
        << "the trace tells of the save before the store has it";
    memory_.setInt(key, value);
    if (value == kept_) keptKey_ = key;
  }
  bool pending(std::string_view key) const override { return !keptKey_.empty() && key == keptKey_; }
  void retry(const Written& written) override {
    // Retries count only while a value is being kept. The first two change nothing; the third
    // reports the write.
    if (keptKey_.empty() || ++retries_ < 3) return;
    // The callback gets the key before it is cleared; in the other order it would be handed an
    // empty one.
    written(keptKey_, kept_);
    keptKey_.clear();
  }

 private:
  const std::ostringstream& trace_;
  int32_t kept_;
  hw::MemoryPreferenceStore memory_;
  std::string keptKey_;
  int retries_ = 0;
};

TEST(RunnerSaves, SaveIsTracedOnceWrittenAndAKeptOneWhenItIsWrittenLater) {
  std::ostringstream trace, err;
  // The store keeps a reference to the trace, so the trace must be declared first. The number 20
  // is what Save writes after the second bump, so the first save of 10 goes through and the second
  // is kept back.
  KeepingStore store(trace, 20);
  hw::Engine engine(store);
  engine.registerScene(0, buildScene);
  hw::LocalAdvert advert;
  std::istringstream script(
      "fps 4\nload 0\n"
      "call Clicker.Bump\ncall Clicker.Save\n"
      "call Clicker.Bump\ncall Clicker.Save\n"
      "expect pref best 20\nframes 2\n");
  EXPECT_EQ(headless::runScript(script, "test.hws", engine, advert, trace, err), 0) << err.str();
  // The second save is told twice: as save-failed at once, and as a plain save when a retry gets
  // it written. By then two frames of 0.25 s have passed.
  EXPECT_EQ(trace.str(),
            "0.000 scene 0\n"
            "0.000 text Score \"1\"\n"
            "0.000 save best 10\n"
            "0.000 text Score \"2\"\n"
            "0.000 save-failed best 20\n"
            "0.500 save best 20\n");
}

TEST_F(RunnerTest, PressOnAHiddenOrDisabledObjectIsIgnoredWithoutAFrame) {
  EXPECT_EQ(run("load 0\n"
                "frames 1\n"
                "press Secret\n"
                "press Deep\n"
                "press Locked\n"
                "press Score\n"
                "expect text Score \"0\"\n"),
            0)
      << err.str();
  EXPECT_EQ(trace.str(),
            "0.000 scene 0\n"
            "0.017 ignored press Secret hidden\n"
            "0.017 ignored press Deep hidden\n"
            "0.017 ignored press Locked disabled\n"
            "0.017 ignored press Score disabled\n");
  // The load's frame and the one of "frames 1"; the four presses added none. The default rate is
  // 60 a second, so the time of 1/60 prints as 0.017.
  EXPECT_EQ(engine().frameCount(), 2u);
}

TEST_F(RunnerTest, TraceModes) {
  EXPECT_EQ(run("load 0\n"
                "trace all\n"
                "call Clicker.Move\n"
                "trace off\n"
                "call Clicker.Bump\n"
                "press Secret\n"
                "trace default\n"
                "call Clicker.Move\n"
                "call Clicker.Bump\n"),
            0)
      << err.str();
  // The bump made under "trace off" leaves no line but still counts, which is why the last text is
  // "2". The ignored press is silent there as well, and the second Move shows nothing because the
  // default mode leaves placement and colour out.
  EXPECT_EQ(trace.str(),
            "0.000 scene 0\n"
            "0.000 position Fade 1.000 2.000 -3.000\n"
            "0.000 rotation Fade 0.000 0.000 0.707 0.707\n"
            "0.000 scale Fade 2.000 2.000 1.000\n"
            "0.000 color Fade 0.000 0.500 1.000 1.000\n"
            "0.000 labelcolor Caption 1.000 0.000 0.000 0.500\n"
            "0.000 text Score \"2\"\n");
}

// The trace's words for every kind of event, as the test recorders share them: only texts and
// log lines differ between the quoted form and the form as written.
TEST(EventLine, EveryKindInTheTracesWordsWithTextsQuotedOrAsWritten) {
  using K = hw::EventKind;
  struct Case {
    K kind;
    std::string name, text;
    long long number;
    bool flag;
    std::string quoted, asWritten;
  };
  // A few kinds read their fields in a way that is easy to miss: a save puts its key in `text` and
  // its value in `number`, its flag means that the write failed, and an advert keeps its outcome
  // in `text`.
  const Case cases[] = {
      {K::Scene, "", "", 1, false, "scene 1", "scene 1"},
      {K::Active, "Panel", "", 0, true, "show Panel", "show Panel"},
      {K::Active, "Panel", "", 0, false, "hide Panel", "hide Panel"},
      {K::Text, "Score", "a \"b\"\nc", 0, false, "text Score \"a \\\"b\\\"\\nc\"",
       "text Score a \"b\"\nc"},
      {K::Button, "Go", "", 0, true, "enable Go", "enable Go"},
      {K::Button, "Go", "", 0, false, "disable Go", "disable Go"},
      {K::Image, "heart", "", 0, false, "image heart off", "image heart off"},
      {K::Label, "Txt10plus", "", 0, true, "label Txt10plus on", "label Txt10plus on"},
      {K::Collider, "heart", "", 0, false, "collider heart off", "collider heart off"},
      {K::Sound, "soundBtntouch", "", 0, false, "sound soundBtntouch", "sound soundBtntouch"},
      {K::Log, "", "HideNum : 3", 0, false, "log \"HideNum : 3\"", "log HideNum : 3"},
      {K::Save, "", "Heart", -5, false, "save Heart -5", "save Heart -5"},
      {K::Save, "", "Level", 3, true, "save-failed Level 3", "save-failed Level 3"},
      {K::Clone, "heart", "", 0, false, "clone heart", "clone heart"},
      {K::Destroy, "heart", "", 0, false, "destroy heart", "destroy heart"},
      {K::Advert, "rewardedVideo", "skipped", 0, false, "advert rewardedVideo skipped",
       "advert rewardedVideo skipped"},
  };
  for (const Case& c : cases) {
    hw::Event e(c.kind);
    e.name = c.name;
    e.text = c.text;
    e.number = c.number;
    e.flag = c.flag;
    EXPECT_EQ(headless::eventLine(e), c.quoted);
    EXPECT_EQ(headless::eventLine(e, headless::Texts::AsWritten), c.asWritten);
  }

  // Placement and colour writes, with three decimals whatever sink asks for them.
  struct Detail {
    // These kinds carry their data in `values`; for a colour, the text "label" is what picks the
    // word labelcolor over color.
    K kind;
    std::string text;
    std::string line;
  };
  const Detail details[] = {
      {K::Color, "", "color Fade 0.250 0.000 1.000 0.500"},
      {K::Color, "label", "labelcolor Fade 0.250 0.000 1.000 0.500"},
      {K::Position, "", "position Fade 0.250 0.000 1.000"},
      {K::Rotation, "", "rotation Fade 0.250 0.000 1.000 0.500"},
      {K::Scale, "", "scale Fade 0.250 0.000 1.000"},
  };
  for (const Detail& d : details) {
    hw::Event e(d.kind);
    e.name = "Fade";
    e.text = d.text;
    // Position and scale print the first three, colour and rotation all four. The -0.0001 rounds
    // to zero and must print as 0.000, without a minus sign.
    const float values[] = {0.25f, -0.0001f, 1, 0.5f};
    std::copy(std::begin(values), std::end(values), e.values);
    EXPECT_EQ(headless::eventLine(e), d.line);
  }
}

TEST_F(RunnerTest, FailedExpectationsAreReportedAndTheRunGoesOn) {
  EXPECT_EQ(run("load 0\n"                            // 1
                "expect scene 0\n"                    // 2  the ones that hold
                "expect active Panel yes\n"           // 3
                "expect active Deep yes\n"            // 4  own flag, though hidden
                "expect enabled Locked no\n"          // 5
                "expect text Score \"0\"\n"           // 6
                "expect pref best 0\n"                // 7
                "expect count Dup 2\n"                // 8
                "expect count Nobody 0\n"             // 9
                "expect alpha Fade 0.2505\n"          // 10
                "expect alpha Caption 0.5\n"          // 11 a label's when there is no image
                "expect position Go 210 120 0\n"      // 12 world position
                "expect scene 1\n"                    // 13 and the ones that fail
                "expect active Secret yes\n"          // 14
                "expect enabled Go no\n"              // 15
                "expect enabled Score yes\n"          // 16
                "expect text Score \"1\"\n"           // 17
                "expect pref best 3\n"                // 18
                "expect count Dup 1\n"                // 19
                "expect alpha Fade 0.252\n"           // 20
                "expect position Go 210 120.002 0\n"  // 21
                "call Clicker.Bump\n"                 // 22
                "expect text Score \"1\"\n"           // 23
                "expect alpha Badge 0.75\n"),         // 24 the image's before the label's
            1);
  EXPECT_EQ(err.str(),
            "line 13: expected scene 1, got 0\n"
            "line 14: expected active Secret yes, got no\n"
            "line 15: expected enabled Go no, got yes\n"
            "line 16: expected enabled Score yes, got no button\n"
            "line 17: expected text Score \"1\", got \"0\"\n"
            "line 18: expected pref best 3, got 0\n"
            "line 19: expected count Dup 1, got 2\n"
            "line 20: expected alpha Fade 0.252, got 0.250\n"
            "line 21: expected position Go 210 120.002 0, got 210.000 120.000 0.000\n");
  EXPECT_EQ(trace.str(), "0.000 scene 0\n0.000 text Score \"1\"\n");
}

TEST_F(RunnerTest, ABadLineStopsTheScriptBeforeAnythingRuns) {
  struct Case {
    std::string line;
    std::string message;
  };
  // Covers unknown words, missing and surplus arguments, wrong types and ranges. The seed is 2 to
  // the power 32, one more than an unsigned 32-bit number holds.
  const Case cases[] = {
      {"jump 3", "unknown command jump"},
      {"fps 0", "frame rate out of range: 0"},
      {"frames x", "frame count must be a whole number, not x"},
      {"frames 3 4", "unexpected 4"},
      {"wait -1", "seconds must not be negative"},
      {"wait 1x", "seconds must be a number, not 1x"},
      {"seed 4294967296", "seed out of range: 4294967296"},
      {"load", "missing scene index"},
      {"trace loud", "trace must be default, all or off, not loud"},
      {"call Clicker", "call needs TYPE.OPERATION, not Clicker"},
      {"advert ready maybe", "advert ready must be yes or no, not maybe"},
      {"advert result lost", "advert result must be finished, skipped or failed, not lost"},
      {"expect colour Go", "unknown expectation: expect colour"},
      {"expect text Score plain", "text must be a quoted string"},
      {"expect text Score \"open", "unterminated string"},
      {"expect text Score \"a\\tb\"", "unknown escape \\t in a string"},
      {"expect position Go 1 2", "missing x, y and z"},
      {"\"load\" 0", "a line must start with a command"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Comment and blank lines count toward line numbers, so the bad line is the fourth. The sound
    // load above it must not have run, as the empty trace and the null scene show.
    EXPECT_EQ(run("# a comment, then a blank line\n\nload 0  # trailing comment\n" + c.line +
                  "\nframes 1\n"),
              2);
    EXPECT_EQ(err.str(), "line 4: " + c.message + "\n");
    EXPECT_EQ(trace.str(), "");
    EXPECT_EQ(engine().scene(), nullptr);
  }

  // Parsing goes on after a bad line, so one run tells of both.
  EXPECT_EQ(run("frames x\nload 0\nfps 0\n"), 2);
  EXPECT_EQ(err.str(),
            "line 1: frame count must be a whole number, not x\n"
            "line 3: frame rate out of range: 0\n");
}

// The script's own limits, and what its errors echo of it.
TEST(ScriptLimits, ExtremeInputIsAnErrorAtItsLine) {
  const std::string longWord(200, 'a');
  std::string eleven;  // of the longest frames
  // Ten such lines make exactly the 10000000 frames a script may run; the eleventh goes over.
  for (int i = 0; i < 11; ++i) eleven += "frames 1000000\n";
  struct Case {
    std::string script;
    std::string errors;  // "" when the script is sound
  };
  // The pairs sit on either side of a limit. At 60 frames a second 16666 seconds are 999960 frames
  // and 16667 are 1000020. The largest float is about 3.4028e38, so 3.4e38 fits and 3.5e38 does
  // not. Cutting `eleven` to ten elevenths keeps ten whole lines, after which a single frame or
  // scene load is too much. Echoed words are cut at 64 bytes; control characters and broken UTF-8
  // are escaped, while sound UTF-8 stays as it is.
  const Case cases[] = {
      {"frames 1000000\n", ""},
      {"frames 1000001\n", "line 1: frames runs at most 1000000 frames, not 1000001\n"},
      {"wait 16666\n", ""},
      {"wait 16667\n",
       "line 1: wait runs at most 1000000 frames; 16667 seconds at 60 frames a second are more\n"},
      {"fps 100000\nwait 11\n",
       "line 2: wait runs at most 1000000 frames; 11 seconds at 100000 frames a second are more\n"},
      {"fps 1\nwait 999999\n", ""},
      {"wait 1e300\n",
       "line 1: wait runs at most 1000000 frames; 1e300 seconds at 60 frames a second are more\n"},
      {eleven, "line 11: the script runs more than 10000000 frames in all\n"},
      {eleven.substr(0, eleven.size() / 11 * 10) + "frame 0.1\n",  // a replay's own frames count
       "line 11: the script runs more than 10000000 frames in all\n"},
      {"tap 3.4e38 -3.4e38\n", ""},
      {"tap 1e39 0\n", "line 1: x does not fit a float: 1e39\n"},
      {"tap 0 -3.5e38\n", "line 1: y does not fit a float: -3.5e38\n"},
      {"pointer down 1e39 0\n", "line 1: x does not fit a float: 1e39\n"},
      {"jump\x1b[2J\n", "line 1: unknown command jump\\x1B[2J\n"},
      {"frames \x07\x7f\n", "line 1: frame count must be a whole number, not \\x07\\x7F\n"},
      {"caf\xc3\xa9 \xe2\x99\xa5\n", "line 1: unknown command caf\xc3\xa9\n"},
      {"go\xff\xc2\x9b\xc3\n", "line 1: unknown command go\\xFF\\xC2\\x9B\\xC3\n"},
      {"expect text Score \"a\\\x01\"\n", "line 1: unknown escape \\\\x01 in a string\n"},
      {longWord + "\n", "line 1: unknown command " + longWord.substr(0, 64) + "...\n"},
      {"frames 9" + longWord + "\n",
       "line 1: frame count must be a whole number, not 9" + longWord.substr(0, 63) + "...\n"},
      {"seed 1\n" + std::string(70000, '#') + "\nbogus\n",
       "line 2: a line has at most 65536 bytes; the script is not read past it\n"},
      {eleven.substr(0, eleven.size() / 11 * 10) + "start 0\n",  // a scene load counts
       "line 11: the script runs more than 10000000 frames in all\n"},
      {std::string(10000000, '\n') + "bogus\n",
       "line 10000001: a script has at most 10000000 lines\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(headless::shown(c.script));
    std::istringstream in(c.script);
    const headless::ParsedScript parsed = headless::parseScript(in);
    std::string errors;
    // Joins the errors into one text, so a sound script compares equal to "" and a surplus error
    // shows up too.
    for (const auto& e : parsed.errors)
      errors += "line " + std::to_string(e.line) + ": " + e.message + "\n";
    EXPECT_EQ(errors, c.errors);
  }

  // A line that never ends (a device of zeros) is an error at its line, read only so far.
  struct Zeros : std::streambuf {
    char zero = 0;
    size_t given = 0;
    // Hands out one byte at a time, so `given` counts the bytes the parser asked for. The 0
    // returned is a character and not the end-of-file value, so the stream has no end of its own.
    int_type underflow() override {
      ++given;
      setg(&zero, &zero, &zero + 1);
      return 0;
    }
  } zeros;
  std::istream endless(&zeros);
  const headless::ParsedScript cut = headless::parseScript(endless);
  ASSERT_EQ(cut.errors.size(), 1u);
  EXPECT_EQ(cut.errors[0].line, 1);
  // One byte past the limit is enough to know that the line is too long; reading further would
  // never finish.
  EXPECT_LE(zeros.given, headless::kMaxLineBytes + 1);

  // A flood of bad lines is told in part.
  std::string flood;
  // Of the 250 errors the first 100 are kept with their messages, and the other 150 are only
  // counted.
  for (int i = 0; i < 250; ++i) flood += "bogus\n";
  std::istringstream in(flood);
  const headless::ParsedScript parsed = headless::parseScript(in);
  EXPECT_EQ(parsed.errors.size(), headless::kMaxErrors);
  EXPECT_EQ(parsed.moreErrors, 150u);
}

TEST_F(RunnerTest, NamesInErrorsAndFailuresAreEscaped) {
  // The name holds an escape sequence that a terminal would obey if it were printed raw.
  EXPECT_EQ(run("load 0\npress Go\x1b]0;x\x07\n"), 2);
  EXPECT_EQ(err.str(), "line 2: unknown object Go\\x1B]0;x\\x07\n");
  // Starts from an engine without a scene, since the run above stopped with scene 0 loaded.
  fresh();
  EXPECT_EQ(run("load 0\nexpect pref k\x1b 1\nexpect text Score \"\x1b\"\n"), 1);
  EXPECT_EQ(err.str(),
            "line 2: expected pref k\\x1B 1, got 0\n"
            "line 3: expected text Score \"\\x1B\", got \"0\"\n");
  fresh();
  std::string flood;
  // One more than the number of errors kept, so the last line must speak of 1 more.
  for (int i = 0; i < 101; ++i) flood += "bogus\n";
  EXPECT_EQ(run(flood), 2);
  EXPECT_THAT(err.str(),
              ::testing::EndsWith("line 100: unknown command bogus\nand 1 more bad lines\n"));
}

TEST_F(RunnerTest, ANameOrTypeThatIsNotThereStopsTheScriptAtItsLine) {
  struct Case {
    std::string script;
    std::string message;
  };
  const Case cases[] = {
      {"load 0\npress Nobody\n", "line 2: unknown object Nobody\n"},
      {"load 0\ntap Nobody\n", "line 2: unknown object Nobody\n"},
      {"load 0\nexpect alpha Nobody 1\n", "line 2: unknown object Nobody\n"},
      {"load 0\ncall Missing.Bump\n", "line 2: no behaviour of type Missing in the scene\n"},
      {"load 0\ncall Clicker.Nope\n", "line 2: Clicker has no operation Nope\n"},
      {"load 0\ncall Sleeper.Wake\n",
       "line 2: Sleeper has not started yet (its object is hidden, or its scene has just loaded "
       "and needs a frame first)\n"},
      {"load 0\nload 9\n", "line 2: no scene with index 9\n"},
      {"expect text Score \"0\"\n", "line 1: unknown object Score (no scene is loaded)\n"},
      {"frames 1\n", "line 1: no scene is loaded\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    // Without this, the cases that expect no scene to be loaded would find the one left by the
    // case before.
    fresh();
    // The two added lines would show themselves if the script went on: "expect scene 5" as a
    // second error, the bump as a text line in the trace. Unlike a line that does not parse, a
    // missing name is found only on reaching it, so the load above has already been traced.
    EXPECT_EQ(run(c.script + "expect scene 5\ncall Clicker.Bump\n"), 2);
    EXPECT_EQ(err.str(), c.message);
    EXPECT_EQ(trace.str(), c.script.starts_with("load") ? "0.000 scene 0\n" : "");
  }
}

// A script's commands take a few dozen bytes a line as they wait to run: the largest script
// the limits allow fits in memory (they once took hundreds of bytes a line).
TEST(ScriptLimits, ParsedLinesTakeAFewDozenBytesEach) {
  constexpr int kLines = 1'000'000;
  std::string text;
  for (int i = 0; i < kLines; ++i) text += i % 2 ? "back\n" : "frame 0.016\n";
  std::istringstream in(text);
  // Read after the text and its stream are built, so that the difference taken below is what
  // parsing holds on to.
  const size_t before = mallinfo2().uordblks;
  const headless::ParsedScript parsed = headless::parseScript(in);
  const size_t used = mallinfo2().uordblks - before;
  // Some builds replace the allocator that mallinfo2 reports on, and the difference is then 0; the
  // bound below would pass without measuring anything.
  if (used == 0) GTEST_SKIP() << "this build's allocator does not say what it holds";
  ASSERT_EQ(parsed.commands.size(), static_cast<size_t>(kLines));
  EXPECT_LT(used / kLines, 48u) << used << " bytes";
  const headless::Command second = parsed.commands[1], first = parsed.commands[0];
  EXPECT_EQ(second.op, headless::Command::Op::Back);
  EXPECT_EQ(first.values[0], 0.016);
}

// Scene loads a `back` or a `call` makes as the script runs count as frames toward its limit,
// so that a script of loads alone ends too.
TEST_F(RunnerTest, SceneLoadsOfBacksCountTowardTheFrameLimit) {
  // Scene 1 is empty, so ten million frames of it run quickly, and with the trace off none of this
  // reaches the output.
  std::string script = "trace off\nload 1\n";  // one frame
  for (int i = 0; i < 9; ++i) script += "frames 1000000\n";
  script += "frames 999998\n";  // all but one of the limit's frames
  // The callback loads a scene straight on the engine, so the runner has to notice a load that did
  // not come from a line of its own.
  headless::RunOptions options{.back = [this] { engine().loadScene(1); }, .developer = {}};
  struct Case {
    int backs;
    int status;
    std::string errors;
  };
  for (const Case& c :
       {Case{1, 0, ""}, Case{2, 2,
                             "line 14: the script runs more than 10000000 frames in all (a "
                             "scene load counts as one)\n"}}) {
    SCOPED_TRACE(c.backs);
    std::string backs;
    for (int i = 0; i < c.backs; ++i) backs += "back\n";
    std::istringstream in(script + backs);
    err.str("");
    EXPECT_EQ(headless::runScript(in, "test.hws", engine(), advert, trace, err, options), c.status);
    EXPECT_EQ(err.str(), c.errors);
  }
}

TEST_F(RunnerTest, WaitRunsFramesUntilTheTimeHasPassed) {
  struct Case {
    int fps;
    std::string seconds;
    uint64_t frames;
  };
  // The frames are the time divided by the frame length, rounded up: 0.3 s at 4 a second is 1.2
  // frames, so 2. Ten additions of 0.1 give slightly less than 1, and a plain comparison with the
  // clock would run an eleventh frame.
  const Case cases[] = {
      {60, "0.5", 30}, {10, "1", 10},  // ten steps of 0.1 fall just short of 1
      {4, "0.3", 2},   {10, "0", 0},  {30, "0.001", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fps);
    SCOPED_TRACE(c.seconds);
    fresh();
    ASSERT_EQ(run("fps " + std::to_string(c.fps) + "\nload 0\nwait " + c.seconds + "\n"), 0)
        << err.str();
    // Takes off the frame that "load 0" runs itself.
    EXPECT_EQ(engine().frameCount() - 1, c.frames);
    EXPECT_NEAR(engine().time(), static_cast<double>(c.frames) / c.fps, 1e-9);
  }
}

TEST_F(RunnerTest, TapClicksTheButtonUnderThePointerOverTwoFrames) {
  struct Case {
    std::string tap;
    std::string score;
  };
  // Go covers x 160 to 260 and y 95 to 145 in the world, so (255, 140) is just inside a corner and
  // (265, 120) is 5 units past the right edge. Naming the object taps it without giving a point.
  const Case cases[] = {
      {"tap 210 120", "1"}, {"tap Go", "1"}, {"tap 255 140", "1"}, {"tap 265 120", "0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tap);
    fresh();
    EXPECT_EQ(run("load 0\n" + c.tap + "\nexpect text Score \"" + c.score + "\"\n"), 0)
        << err.str();
    // A miss takes its two frames as well.
    EXPECT_EQ(engine().frameCount(), 3u);  // the load's frame, then down and up
  }
}

TEST_F(RunnerTest, AdvertStandInAndSeed) {
  EXPECT_EQ(run("load 0\n"
                "advert result skipped\n"
                "call Clicker.Ad\n"
                "frames 1\n"
                "advert ready no\n"
                "call Clicker.Ad\n"
                "seed 42\n"
                "call Clicker.Roll\n"),
            0)
      << err.str();
  // A second generator with the script's seed gives the expected number. Roll is the first draw
  // after "seed 42"; a draw between them would shift it.
  hw::Random expected(42);
  EXPECT_EQ(trace.str(),
            "0.000 scene 0\n"
            "0.017 advert bonus skipped\n"
            "0.017 log \"not ready\"\n"
            "0.017 log \"" +
                std::to_string(expected.range(0, 1000000)) + "\"\n");
}

// The built program, on script files.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's files.
    dir_ = std::filesystem::temp_directory_path() /
           ("heartwood_runner_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Writes a script file and returns its path. The temporary stream is closed before the return,
  // so a program started next reads the whole text.
  std::string script(const std::string& name, const std::string& text) {
    std::string path = (dir_ / name).string();
    std::ofstream(path) << text;
    return path;
  }

  // Runs heartwood with `args`; returns its exit code and keeps what it printed.
  int heartwood(const std::string& args, const std::string& prefix = "") {
    // The prefix is shell text put before the program, such as "env -u DISPLAY " or "cd DIR && ",
    // so it has to bring its own trailing space. The output files have absolute paths and are
    // found after a cd too.
    testsupport::ProgramRun run =
        testsupport::runCommand(prefix + HEARTWOOD_BINARY + " " + args, dir_);
    stdout_ = std::move(run.out);
    stderr_ = std::move(run.err);
    return run.exitCode;
  }

  static std::string slurp(const std::string& path) { return testsupport::textOf(path); }

  std::filesystem::path dir_;
  std::string stdout_, stderr_;
};

TEST_F(ProgramTest, ExitCodes) {
  EXPECT_EQ(heartwood("--headless --script " + script("ok.hws", "load 0\nexpect scene 0\n")), 0);
  EXPECT_EQ(stdout_, "0.000 scene 0\n");
  EXPECT_EQ(stderr_, "");

  EXPECT_EQ(heartwood("--headless --script " + script("fail.hws", "load 0\nexpect scene 1\n")), 1);
  EXPECT_EQ(stdout_, "0.000 scene 0\n");
  EXPECT_EQ(stderr_, "line 2: expected scene 1, got 0\n");

  EXPECT_EQ(heartwood("--headless --script " + script("bad.hws", "load 0\nbogus\n")), 2);
  EXPECT_EQ(stdout_, "");
  EXPECT_EQ(stderr_, "line 2: unknown command bogus\n");

  std::string missing = (dir_ / "missing.hws").string();
  EXPECT_EQ(heartwood("--headless --script " + missing), 2);
  EXPECT_THAT(stderr_, HasSubstr(missing));

  // With no display the game says so and replays its example play-through headless.
  EXPECT_EQ(heartwood("", "env -u DISPLAY -u WAYLAND_DISPLAY "), 0);
  EXPECT_THAT(stderr_, HasSubstr("no display"));
  EXPECT_THAT(stdout_, HasSubstr("scene 1"));
  // Wrong arguments end with 2, the same status as a bad script.
  EXPECT_EQ(heartwood("--after 2"), 2);
  EXPECT_THAT(stderr_, HasSubstr("--screenshot FILE and --after SECONDS go together"));
  EXPECT_EQ(heartwood("--scene 7"), 2);
  EXPECT_EQ(heartwood("--headless"), 2);
  EXPECT_THAT(stderr_, HasSubstr("usage:"));
  EXPECT_EQ(heartwood("--headless --script " + missing + " --seed -1"), 2);
  EXPECT_EQ(heartwood("--frobnicate"), 2);
  EXPECT_THAT(stderr_, HasSubstr("--frobnicate"));

  EXPECT_EQ(heartwood("--version"), 0);
  EXPECT_THAT(stdout_, StartsWith("heartwood 0."));
  EXPECT_EQ(heartwood("--help"), 0);
  EXPECT_THAT(stdout_, HasSubstr("--data-dir"));
  EXPECT_THAT(stdout_, HasSubstr("--dev"));
  EXPECT_THAT(stdout_, HasSubstr("already open"));
}

TEST_F(ProgramTest, DataDirKeepsPreferencesBetweenRuns) {
  // Neither directory exists yet; the program has to make both.
  std::string data = (dir_ / "data" / "nested").string();
  std::string check = script("check.hws", "expect pref runs 3\n");
  ASSERT_EQ(heartwood("--headless --data-dir " + data + " --script " +
                      script("write.hws", "pref runs 3\n")),
            0)
      << stderr_;
  EXPECT_EQ(heartwood("--headless --script " + check + " --data-dir " + data), 0) << stderr_;
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(data) / "heartwood.db"));
  // The same check fails without --data-dir, which shows that the value above came from the
  // directory and not from some default place.
  EXPECT_EQ(heartwood("--headless --script " + check), 1);  // in memory: nothing kept
}

// The data directory is the one named, whatever its name holds, and links left at the save's
// place and its lock are never followed.
TEST_F(ProgramTest, DataDirIsTheOneNamedAndLinksThereAreNotFollowed) {
  // The name looks like a URI. If it were taken for one, the save would land in a directory
  // "saves" beside it, which is checked for below.
  const std::filesystem::path data = dir_ / "file:saves";
  std::filesystem::create_directories(data);
  const std::filesystem::path target = dir_ / "target";
  for (const char* name : {"heartwood.db", "heartwood.lock", "heartwood.db-wal"}) {
    std::filesystem::create_symlink(target / name, data / name);
  }
  const std::string write = script("write.hws", "pref Heart 30\n");
  // The cd lets the directory be passed by its bare name, so the argument really begins with
  // "file:"; an absolute path would hide that.
  EXPECT_EQ(heartwood("--headless --data-dir file:saves --script " + write,
                      "cd " + dir_.string() + " && "),
            0)
      << stderr_;
  EXPECT_THAT(stderr_, HasSubstr("is a symbolic link"));
  EXPECT_FALSE(std::filesystem::exists(target)) << "a link was followed";
  EXPECT_FALSE(std::filesystem::exists(dir_ / "saves"));
  // symlink_status looks at the entry itself and does not follow it, so this shows that a real
  // file has taken the link's place.
  EXPECT_EQ(std::filesystem::symlink_status(data / "heartwood.db").type(),
            std::filesystem::file_type::regular);
  EXPECT_EQ(heartwood("--headless --data-dir file:saves --script " +
                          script("check.hws", "expect pref Heart 30\n"),
                      "cd " + dir_.string() + " && "),
            0)
      << stderr_;
  // The second run finds the value and has no link left to complain of.
  EXPECT_EQ(stderr_, "");
}

// Two copies on one data directory. The first holds the saved game while it waits for its script
// (a pipe that the test writes only later); the second stops before reading or writing anything.
TEST_F(ProgramTest, ASecondCopyOnTheSameDataDirSaysSoAndNeverTouchesTheSavedGame) {
  const std::string data = (dir_ / "data").string();
  const std::string pipe = (dir_ / "first.hws").string();
  // A named pipe as the script: the first copy blocks on it for as long as the test needs, with
  // its data directory held.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const std::string firstOut = (dir_ / "first.out").string();
  // Started with posix_spawn because runCommand waits for the program to end. The list must finish
  // with a null pointer.
  const char* const argv[] = {HEARTWOOD_BINARY, "--headless", "--data-dir", data.c_str(),
                              "--script",       pipe.c_str(), nullptr};
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, firstOut.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Must come after the action that opens the file on stdout, since it copies that descriptor to
  // stderr.
  posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
  pid_t first = 0;
  ASSERT_EQ(
      posix_spawn(&first, HEARTWOOD_BINARY, &files, nullptr, const_cast<char**>(argv), environ), 0);
  posix_spawn_file_actions_destroy(&files);

  // The pipe opens for writing once the first copy opens it to read its script: by then it
  // holds the saved game.
  int writer = -1;
  // A non-blocking open for writing fails while nobody has the pipe open for reading. 1000 tries
  // 10 ms apart give the first copy about ten seconds.
  for (int i = 0; i < 1000 && writer < 0; ++i) {
    writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The assertion below leaves the test at once, so a first copy that is stuck has to be ended
  // before it.
  if (writer < 0) kill(first, SIGKILL);
  ASSERT_GE(writer, 0) << "the first copy never read its script: " << slurp(firstOut);

  // Status 4 is kept for a data directory in use. The script would print nothing even if it ran,
  // so the check of Heart at the end matters too: it must not be 999.
  EXPECT_EQ(heartwood("--headless --data-dir " + data + " --script " +
                      script("second.hws", "pref Heart 999\nexpect pref Heart 999\n")),
            4);
  EXPECT_THAT(stderr_, HasSubstr("already open"));
  EXPECT_THAT(stderr_, HasSubstr(data));
  EXPECT_EQ(stdout_, "") << "the second copy's script never ran";

  const std::string firstScript = "pref Heart 200\nexpect pref Heart 200\n";
  // These few bytes fit in the pipe's buffer, so one write takes them whole. Closing the pipe
  // afterwards gives the first copy the end of its script.
  EXPECT_EQ(::write(writer, firstScript.data(), firstScript.size()),
            static_cast<ssize_t>(firstScript.size()));
  ::close(writer);
  int status = 0;
  // Waits until the first copy is gone, since the last run needs the data directory that it holds.
  ASSERT_EQ(waitpid(first, &status, 0), first);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << slurp(firstOut);

  // The first copy's +200 is what was kept, and with it gone the saved game is free again.
  EXPECT_EQ(heartwood("--headless --data-dir " + data + " --script " +
                      script("check.hws", "expect pref Heart 200\n")),
            0)
      << stderr_;
}

}  // namespace
