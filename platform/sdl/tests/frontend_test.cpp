// The desktop front end. Input, Mixer, Painter and Screenshot need no display; the Window
// tests open a real window and skip when there is no display (ctest gives them an Xvfb).
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/prefs.h"
#include "platform/sdl/backend.h"
#include "platform/sdl/desktop.h"
#include "platform/sdl/input.h"
#include "platform/sdl/message.h"
#include "platform/sdl/mixer.h"
#include "platform/sdl/notice.h"
#include "platform/sdl/pacing.h"
#include "platform/sdl/painter.h"
#include "platform/sdl/svg_source.h"
#include "platform/sdl/tests/pixels.h"
#include "platform/sdl/tests/window.h"
#include "platform/sdl/tests/x_focus.h"
#include "tests/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using hw::Color;
using hw::DrawItem;
using hw::PointerAction;
using hw::PointerEvent;
using hw::Vec2;
using hw::View;
using hw::sdl::DesktopBackend;

using testsupport::TempDir;

// The window's view of the canvas on a drawable of w x h pixels.
View viewOf(int w, int h) {
  // When the drawable is not 16:9 the canvas is centred and strips are left over: on 1280 x 1000
  // the scale is 1 and (1000 - 720) / 2 = 140 rows remain above and below. Several tests work out
  // their rows from that 140.
  return hw::fitView(static_cast<float>(w), static_cast<float>(h));
}

// Test pictures, 100 x 100: a white square, and a red block in the top-right quarter only.
void writeTestPictures(const fs::path& dir) {
  // The root gives a width and height but no view box, so by the rules of svgCroppable these two
  // pictures cannot be cropped from their corner and are rasterised whole.
  const char* head = R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">)";
  std::ofstream(dir / "block.svg") << head << R"(<rect width="100" height="100" fill="#fff"/>)"
                                   << "</svg>";
  // Nothing but the one quarter is painted, and the shape is lopsided both ways, so a quarter
  // turn, a mirroring and an upside-down drawing each put the red somewhere else.
  std::ofstream(dir / "corner.svg")
      << head << R"(<rect x="50" width="50" height="50" fill="#f00"/>)"
      << "</svg>";
}

using hw::sdl::words;
// The size may be negative, which mirrors the picture along that axis, and the rotation is in
// degrees, counter-clockwise. The default colour must leave the picture's own colours alone: the
// rotation test counts on red staying red.
DrawItem image(std::string sprite, Vec2 centre, Vec2 size, Color color = {}, float rotation = 0) {
  return hw::sdl::picture(std::move(sprite), centre, size, color, rotation);
}

using hw::sdl::testing::Pixels;
using hw::sdl::testing::Rgba;

// ---------------------------------------------------------------------------------------------
// Input

TEST(Input, WindowPointsBecomeCanvasPoints) {
  // Window points have y down from the top-left corner, canvas points have y up from the
  // bottom-left. Window size and pixel size are separate because they differ on a high-DPI screen.
  struct Case {
    const char* what;
    int windowW, windowH, pixelW, pixelH;
    Vec2 window, canvas;
  };
  // Traced for "high-DPI with strips": window point (500, 180) doubles to pixel (1000, 360). The
  // canvas is 1280 of the 2000 pixels wide, so it begins at (2000 - 1280) / 2 = 360, and the
  // canvas point is (1000 - 360, 720 - 360) = (640, 360). Points in a strip lie outside the
  // canvas, such as x = 100 - 360 = -260, and are not clamped to it.
  const Case kCases[] = {
      {"top-left corner", 1280, 720, 1280, 720, {0, 0}, {0, 720}},
      {"bottom-right corner", 1280, 720, 1280, 720, {1280, 720}, {1280, 0}},
      {"scaled up", 1920, 1080, 1920, 1080, {960, 270}, {640, 540}},
      {"below the top strip", 1280, 1000, 1280, 1000, {100, 760}, {100, 100}},
      {"in the top strip", 1280, 1000, 1280, 1000, {100, 40}, {100, 820}},
      {"in the left strip", 2000, 720, 2000, 720, {100, 360}, {-260, 360}},
      {"high-DPI", 1280, 720, 2560, 1440, {320, 180}, {320, 540}},
      {"high-DPI with strips", 1000, 360, 2000, 720, {500, 180}, {640, 360}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // Two steps in a fixed order: points are first turned into pixels, then the view, which was
    // fitted to pixels, turns those into canvas units. Skipping the first would halve the result
    // on a screen with two pixels a point.
    const Vec2 p =
        viewOf(c.pixelW, c.pixelH)
            .toCanvas(hw::sdl::windowToPixels(c.window, c.windowW, c.windowH, c.pixelW, c.pixelH));
    EXPECT_NEAR(p.x, c.canvas.x, 1e-3);
    EXPECT_NEAR(p.y, c.canvas.y, 1e-3);
  }
}

// ---------------------------------------------------------------------------------------------
// FramePacer

TEST(FramePacer, KeepsFramesToTheDisplaysRate) {
  // A counter of a thousand ticks a second and a display refreshing every 16 of them.
  struct Frame {
    uint64_t now;    // when the frame is ready to begin
    bool presented;  // the frame before it was shown
    uint64_t turn;   // when it may begin
  };
  struct Case {
    const char* what;
    bool vsync;
    std::vector<Frame> frames;
  };
  // Where the pacer does the waiting, turns lie on a grid of 16 ticks. In the second case the
  // third turn was due at 32 but its frame was ready at 40, so the fourth is due at 32 + 16 = 48,
  // not 40 + 16 = 56. A stall to 500 is too far behind for that, and the grid starts again there:
  // 500 + 16 = 516.
  const Case kCases[] = {
      {"without vsync a quick frame waits for its turn", false, {{0, true, 0}, {5, true, 16}}},
      // The third frame began late, at 40: the next turn is still a period after the last one.
      {"turns keep a period apart, so late ones even out",
       false,
       {{0, true, 0}, {16, true, 16}, {40, true, 40}, {41, true, 48}}},
      {"after a stall the turns start again from the last frame",
       false,
       {{0, true, 0}, {500, true, 500}, {501, true, 516}}},
      {"vsync waits for the display itself", true, {{0, true, 0}, {5, true, 5}, {9, true, 9}}},
      {"a frame that showed nothing did not wait for the display",
       true,
       {{0, true, 0}, {16, true, 16}, {18, false, 32}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // The period is 0.016 s of a counter running at 1000 ticks a second, that is 16 ticks. The
    // pacer remembers its earlier turns, so each case has a new one.
    hw::sdl::FramePacer pacer(1000, 0.016, c.vsync);
    for (const Frame& f : c.frames) {
      // Asking for a turn and beginning the frame are two calls: turn() says when the frame may
      // start, and begin() is told when it did.
      const uint64_t turn = pacer.turn(f.now, f.presented);
      EXPECT_EQ(turn, f.turn) << "at " << f.now;
      // The turn is passed on, not f.now, as if the loop had really slept until then. The next
      // row's expected turn builds on it.
      pacer.begin(turn);
    }
  }
}

// Vsync is believed until thirty frames in a row come back far sooner than the period. The test
// stops one short of that, checks that nothing has changed, then adds the last one.
TEST(FramePacer, DistrustsAVsyncThatReturnsAtOnceAndCountsRealTime) {
  hw::sdl::FramePacer pacer(1000, 0.016, true);
  // begin() returns the seconds since the frame before, and 0 when there is none.
  EXPECT_EQ(pacer.begin(100), 0) << "the first frame counts no time before it";
  EXPECT_NEAR(pacer.begin(116), 0.016, 1e-9);
  uint64_t now = 116;
  // Twenty-nine frames, one tick apart where the period is 16. While vsync is still believed each
  // may begin at the moment it asks.
  for (int i = 0; i < 29; ++i) {
    ++now;
    ASSERT_EQ(pacer.turn(now, true), now) << "frame " << i;
    pacer.begin(now);
  }
  EXPECT_TRUE(pacer.vsync());
  ++now;
  // The thirtieth quick frame tips it: this very call to turn() already answers with a later tick,
  // and vsync() is false from then on.
  EXPECT_GT(pacer.turn(now, true), now) << "thirty frames back at once: paced by the window";
  EXPECT_FALSE(pacer.vsync());
  // Restarting forgets the last frame, so the 1000 ticks of the pause are not counted as play: the
  // begin() below returns 0 where it would otherwise have a second to report.
  pacer.restart();
  EXPECT_EQ(pacer.turn(now + 1000, true), now + 1000) << "after a pause it goes on at once";
  EXPECT_EQ(pacer.begin(now + 1000), 0);
}

// ---------------------------------------------------------------------------------------------
// Mixer

TEST(Mixer, SoftClipLeavesQuietSoundsAndBoundsLoudOnes) {
  // Up to 0.7 either way the curve is the identity, so a quiet sound comes out sample for sample
  // as it went in.
  for (float x : {0.0f, 0.25f, -0.5f, 0.7f, -0.7f}) EXPECT_FLOAT_EQ(hw::sdl::softClip(x), x);
  // Lower than any output within -1 to 1, so the first comparison in the loop passes by itself.
  float previous = -2;
  // The sweep reaches eight times full scale and checks three rules at each step: the output stays
  // within -1 to 1, it never falls as the input rises, and it is the same curve mirrored for
  // negative input.
  for (float x = -8; x <= 8; x += 0.01f) {
    const float y = hw::sdl::softClip(x);
    EXPECT_LE(std::abs(y), 1.0f) << x;
    EXPECT_GE(y, previous) << "louder in must never be quieter out, at " << x;
    EXPECT_FLOAT_EQ(hw::sdl::softClip(-x), -y);
    previous = y;
  }
}

// A clip is a single channel of samples, copied to each output channel in turn.
TEST(Mixer, PlaysAClipUnchangedOnEveryChannel) {
  const std::vector<float> clip = {0.1f, -0.2f, 0.3f};
  hw::sdl::Mixer mixer;
  mixer.play(&clip);
  // Ten floats are five frames of two channels. They start at 9 so that a sample the mixer leaves
  // unwritten shows up: the last two frames, past the end of the three-sample clip, must be
  // written as silence.
  std::vector<float> out(10, 9.0f);
  mixer.mix(out.data(), 5, 2);
  EXPECT_EQ(out, (std::vector<float>{0.1f, 0.1f, -0.2f, -0.2f, 0.3f, 0.3f, 0, 0, 0, 0}));
  EXPECT_EQ(mixer.playing(), 0u) << "a finished clip stops";
}

TEST(Mixer, ManyLoudClipsTogetherStayWithinFullScale) {
  const std::vector<float> loud(480, 0.8f);
  hw::sdl::Mixer mixer;
  // Twelve clips at 0.8 add up to 9.6, far past full scale. The soft clip has to bring that to 1
  // at most, yet keep it above the 0.8 of a single clip.
  for (int i = 0; i < 12; ++i) mixer.play(&loud);
  std::vector<float> out(480);
  mixer.mix(out.data(), 480, 1);
  for (float s : out) {
    EXPECT_LE(s, 1.0f);
    EXPECT_GT(s, 0.8f) << "the pile-up is still louder than one clip";
  }
}

TEST(Mixer, WhenEveryVoiceIsBusyTheOldestMakesWay) {
  // The levels are chosen so that the sum names the voices left: b and c give 0.02 + 0.04 = 0.06,
  // while losing b would give 0.05 and losing c 0.03.
  const std::vector<float> a(4, 0.01f), b(4, 0.02f), c(4, 0.04f);
  hw::sdl::Mixer mixer(2);
  mixer.play(&a);
  mixer.play(&b);
  mixer.play(&c);
  EXPECT_EQ(mixer.playing(), 2u);
  float out[1];
  mixer.mix(out, 1, 1);
  EXPECT_FLOAT_EQ(out[0], 0.06f);
  // Nothing fades out: the very next sample mixed is exactly 0, though the clips had three samples
  // left to play.
  mixer.stopAll();
  mixer.mix(out, 1, 1);
  EXPECT_EQ(out[0], 0.0f);
}

// ---------------------------------------------------------------------------------------------
// Painter, on a software renderer drawing into memory

class PainterTest : public ::testing::Test {
 protected:
  void SetUp() override { writeTestPictures(assets_.path()); }
  // The order matters. The painter goes first because it draws through the renderer, and the
  // renderer before the surfaces because a software renderer draws straight into its surface. Both
  // pointers may still be null if a test painted nothing.
  void TearDown() override {
    painter_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    for (SDL_Surface* s : targets_) SDL_FreeSurface(s);
  }

  // A new painter on a clear target of w x h pixels.
  void freshPainter(int w, int h) {
    // Forgetting the surface makes paint() build a new painter even for the same size. The old
    // surface is not lost: targets_ still holds it and TearDown frees it. The empty frame drawn
    // here means that no picture has been rasterised yet.
    surface_ = nullptr;
    paint({}, w, h);
  }

  // Draws `items` on a target of w x h pixels and returns what it shows.
  std::unique_ptr<Pixels> paint(const std::vector<DrawItem>& items, int w = 1280, int h = 720) {
    // While the size stays the same the painter is kept, with its textures and the missing
    // pictures it has already reported. The tests on caching and on warnings told once depend on
    // that; freshPainter() is the way to start anew.
    if (!surface_ || surface_->w != w || surface_->h != h) {
      // Painter before renderer, as in TearDown. The old surface stays alive until the end of the
      // test, since it is freed from targets_.
      painter_.reset();
      if (renderer_) SDL_DestroyRenderer(renderer_);
      // RGBA32 means the bytes lie in the order red, green, blue, alpha on any machine.
      surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
      renderer_ = SDL_CreateSoftwareRenderer(surface_);
      painter_ = std::make_unique<hw::sdl::Painter>(
          renderer_, assets_.path().string(),
          [this](const std::string& line) { warnings_.push_back(line); });
      std::string error;
      EXPECT_TRUE(painter_->openFont(HEARTWOOD_TEST_FONT, error)) << error;
      targets_.push_back(surface_);
    }
    // One target is painted many times over, so a draw has to start from a cleared frame: the tint
    // test expects half-transparent red to come out as 128 over black, whatever the case before it
    // left there.
    painter_->draw(items, viewOf(w, h));
    // A copy is returned because the next paint() of this size draws over the same surface, while
    // tests keep earlier pictures to compare.
    SDL_Surface* copy = SDL_ConvertSurfaceFormat(surface_, SDL_PIXELFORMAT_RGBA32, 0);
    return std::make_unique<Pixels>(copy);
  }

  TempDir assets_;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<hw::sdl::Painter> painter_;
  std::vector<SDL_Surface*> targets_;
  std::vector<std::string> warnings_;
};

TEST_F(PainterTest, ColourTintsAndAlphaBlendsOverWhatIsBelow) {
  struct Case {
    Color color;
    Rgba expected;
  };
  // Expected values are on black: 0.5 of 255 is 127.5, so 128 for the half green as for the
  // half-transparent red. The last case has no alpha at all and must leave the black showing. Two
  // levels either way allow for rounding.
  const Case kCases[] = {
      {{1, 1, 1, 1}, {255, 255, 255, 255}},  {{0, 0, 1, 1}, {0, 0, 255, 255}},
      {{1, 0.5f, 0, 1}, {255, 128, 0, 255}}, {{1, 0, 0, 0.5f}, {128, 0, 0, 255}},
      {{1, 1, 1, 0}, {0, 0, 0, 255}},
  };
  for (const Case& c : kCases) {
    auto px = paint({image("block", {640, 360}, {200, 200}, c.color)});
    const Rgba p = px->at(640, 360);
    EXPECT_NEAR(p.r, c.expected.r, 2);
    EXPECT_NEAR(p.g, c.expected.g, 2);
    EXPECT_NEAR(p.b, c.expected.b, 2);
  }
}

TEST_F(PainterTest, PositionIsTheCentreWithYUpAndLaterItemsOnTop) {
  auto px = paint({image("block", {100, 100}, {100, 100}, {0, 1, 0, 1}),
                   image("block", {130, 100}, {40, 40}, {0, 0, 1, 1})});
  // Canvas y = 100 is row 720 - 100 = 620. Green covers columns 50 to 150 and blue 110 to 150, so
  // column 60 is green alone and column 130 has both.
  EXPECT_GT(px->at(60, 620).g, 200) << "inside the green square, near the bottom-left";
  EXPECT_GT(px->at(130, 620).b, 200) << "the blue one drawn later covers it";
  EXPECT_FALSE(px->lit(100, 100)) << "nothing near the top-left";
  // The blue square lies wholly inside the green one, so the bounds are the green's: 100 - 50 = 50
  // across, and 620 - 50 = 570 down.
  const SDL_Rect bounds = px->litBounds();
  EXPECT_NEAR(bounds.x, 50, 1);
  EXPECT_NEAR(bounds.y, 570, 1);
  EXPECT_NEAR(bounds.w, 100, 1);
  EXPECT_NEAR(bounds.h, 100, 1);
}

TEST_F(PainterTest, RotationIsCounterClockwiseAndNegativeSizeMirrors) {
  // Offsets from the centre, in pixels with y down, of the four quarters.
  const SDL_Point kTopRight{50, -50}, kTopLeft{-50, -50}, kBottomLeft{-50, 50},
      kBottomRight{50, 50};
  struct Case {
    float degrees;
    Vec2 size;
    SDL_Point redQuarter;
  };
  // The red starts in the top-right quarter. A quarter turn counter-clockwise carries it to the
  // top left, half a turn to the bottom left. A negative width moves it across to the top left, a
  // negative height down to the bottom right.
  const Case kCases[] = {
      {0, {200, 200}, kTopRight},      {90, {200, 200}, kTopLeft}, {180, {200, 200}, kBottomLeft},
      {-90, {200, 200}, kBottomRight}, {0, {-200, 200}, kTopLeft}, {0, {200, -200}, kBottomRight},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE("rotated " + std::to_string(c.degrees) + ", size " + std::to_string(c.size.x) +
                 " x " + std::to_string(c.size.y));
    auto px = paint({image("corner", {640, 360}, c.size, {}, c.degrees)});
    // Each of the four quarters is looked at, so red in the wrong place fails as surely as red
    // missing from the right one. The points lie 50 pixels from the centre, in the middle of
    // quarters 100 pixels wide.
    for (SDL_Point q : {kTopRight, kTopLeft, kBottomLeft, kBottomRight}) {
      const bool red = px->at(640 + q.x, 360 + q.y).r > 200;
      EXPECT_EQ(red, q.x == c.redQuarter.x && q.y == c.redQuarter.y)
          << "quarter " << q.x << "," << q.y;
    }
  }
}

TEST_F(PainterTest, PicturesReachPastTheCanvasToTheWindowsEdges) {
  // A 1280 x 1000 target: the canvas is rows 140 to 859, the scenery fills the rest.
  auto px = paint({image("block", {640, 360}, {1600, 1600})}, 1280, 1000);
  for (SDL_Point p : {SDL_Point{640, 140}, {640, 859}, {640, 139}, {640, 860}, {5, 5}, {1275, 995}})
    EXPECT_TRUE(px->lit(p.x, p.y)) << p.x << "," << p.y;
  // The other side of the rule: nothing stretches a picture to the window. One of 1280 x 720 ends
  // exactly at rows 140 and 859, and the rows just outside stay dark.
  auto small = paint({image("block", {640, 360}, {1280, 720})}, 1280, 1000);
  EXPECT_FALSE(small->lit(640, 139)) << "a picture the canvas's size stays on it";
  EXPECT_FALSE(small->lit(640, 860));
}

TEST_F(PainterTest, AMissingPictureDrawsNothingAndIsReportedOnce) {
  const std::vector<DrawItem> items = {image("no_such_picture", {640, 360}, {300, 300}),
                                       image("block", {100, 100}, {50, 50})};
  auto first = paint(items);
  // The same size as before, so the same painter draws again and has to remember that it looked
  // for the picture in vain.
  auto second = paint(items);
  EXPECT_FALSE(second->lit(640, 360));
  EXPECT_TRUE(second->lit(100, 620)) << "the rest of the frame still draws";
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_NE(warnings_[0].find("no_such_picture"), std::string::npos) << warnings_[0];
}

TEST(SvgSource, APictureSaysItsOwnSize) {
  struct Case {
    const char* svg;
    bool said;
    int w, h;
  };
  // The cases trace the fallbacks. A width in percent cannot be used, so both sides come from the
  // view box, even though the height there is a plain 10. Millimetres with no view box leave
  // nothing to go by, and the answer is false. A size of 160.5 comes out as 160. Attributes such
  // as stroke-width, and "width" inside a quoted value, do not count as the width.
  const Case kCases[] = {
      {R"(<svg xmlns="http://www.w3.org/2000/svg" width="720" height="440" viewBox="0 0 1 1">)",
       true, 720, 440},
      {R"(<?xml version="1.0"?><svg stroke-width="3" height='90px' width = "160.5">)", true, 160,
       90},
      {R"(<svg viewBox="0, 0, 64 32">)", true, 64, 32},
      {R"(<svg width="50%" height="10" viewBox="0 0 200 100">)", true, 200, 100},
      {R"(<svg width="10mm" height="10mm">)", false, 0, 0},
      {R"(<svg>)", false, 0, 0},
      {R"(not a picture)", false, 0, 0},
      // Only the root element says, as XML reads it.
      {R"(<!-- <svg width="9" height="9"> --><!DOCTYPE svg [<!ENTITY a "<svg width='8'>">]>)"
       R"(<svg width="30" height="20">)",
       true, 30, 20},
      {R"(<svg data-note="a>b" width="30" height="20">)", true, 30, 20},
      {R"(<svg style="fill:red; width='5'" width="30" height="20">)", true, 30, 20},
      {R"(<svgx width="30" height="20">)", false, 0, 0},
  };
  for (const Case& c : kCases) {
    int w = 0, h = 0;
    EXPECT_EQ(hw::sdl::svgSize(c.svg, w, h), c.said) << c.svg;
    // What the two numbers hold after a false answer is not checked, so callers should not rely on
    // it.
    if (c.said) {
      EXPECT_EQ(w, c.w) << c.svg;
      EXPECT_EQ(h, c.h) << c.svg;
    }
  }
}

TEST(SvgSource, OnlyAPictureSizedByItsViewBoxAndMeasuringNothingByItIsCroppedFromItsCorner) {
  struct Case {
    const char* svg;
    bool croppable;
  };
  // The view box may start anywhere, as -5 -6 shows; what counts is that its size equals the width
  // and height. 400 x 200 over a box of 200 x 100 is a scale of 2 and is refused, and so is 200.5,
  // not being whole. Percentages are accepted within a gradient, but not on a rectangle, where
  // they would be measured against the size that cropping changes.
  const Case kCases[] = {
      {R"(<svg width="200" height="100" viewBox="-5 -6 200 100"><rect width="9" height="9"/>)",
       true},
      {R"(<svg viewBox="0,0,200,100" height="100px" width="200"><linearGradient x2="0%" )"
       R"(y2="100%"><stop offset="50%"/></linearGradient>)",
       true},
      {R"(<svg width="400" height="200" viewBox="0 0 200 100">)", false},
      {R"(<svg width="200.5" height="100" viewBox="0 0 200.5 100">)", false},
      {R"(<svg width="200" height="100">)", false},
      {R"(<svg width="200" height="100" viewBox="0 0 200 100"><rect width="50%"/>)", false},
      {R"(<svg width="200" height="100" viewBox="0 0 200 100" preserveAspectRatio="none">)", false},
      {R"(<svg width="200" height="100" viewBox="0 0 200 100"><radialGradient )"
       R"(gradientUnits="userSpaceOnUse"/>)",
       false},
      {R"(<svg width="200" height="100" viewBox="0 0 200 100"><rect width="10vw"/>)", false},
      {R"(<svg width="200" height="100" viewBox="0 0 200 100"><svg viewBox="0 0 1 1"/>)", false},
      {R"(<!-- a <svg in a comment --><svg width="200" height="100" viewBox="0 0 200 100">)", true},
  };
  for (const Case& c : kCases) EXPECT_EQ(hw::sdl::svgCroppable(c.svg), c.croppable) << c.svg;
  struct Crop {
    const char* svg;
    const char* part;  // at 120 x 80
  };
  // Only the numbers are replaced: the view box keeps its corner, each attribute its place and its
  // kind of quotes, and the rectangles inside keep their own width. The last root has no height,
  // so its text comes back unchanged rather than half rewritten.
  const Crop kCrops[] = {
      {R"(<svg viewBox="-5 -6 200 100" width="200" height='100'><rect x="1"/></svg>)",
       R"(<svg viewBox="-5 -6 120 80" width="120" height='80'><rect x="1"/></svg>)"},
      // The root's own attributes only: not a comment's, not another attribute's words.
      {R"(<!-- <svg width="1"> --><svg note="a width='3'" width="200" height="100" )"
       R"(viewBox="0 0 200 100"><rect width="200"/></svg>)",
       R"(<!-- <svg width="1"> --><svg note="a width='3'" width="120" height="80" )"
       R"(viewBox="0 0 120 80"><rect width="200"/></svg>)"},
      {R"(<svg width="200" viewBox="0 0 200 100">)", R"(<svg width="200" viewBox="0 0 200 100">)"},
  };
  for (const Crop& c : kCrops) EXPECT_EQ(hw::sdl::svgCroppedTo(c.svg, 120, 80), c.part) << c.svg;
}

// The part's size is asked so that the loader scales it as it scales the whole: then the part
// is the whole's own top-left texels. When that cannot be, or saves too little, none.
TEST(SvgSource, APartIsAskedAtTheWholesScaleAndCoversWhatShows) {
  struct Case {
    const char* what;
    int width, height, rasterW, rasterH, needW, needH;
    bool part;
  };
  // For "scaled down" the two ratios differ a little: 1584 / 2240 is about 0.70714 and 905 / 1280
  // about 0.70703, and the part has to keep the smaller one. In "nearly all of it shows", 2200 of
  // 2240 columns are needed, which would save under 2 percent, below the twentieth a part must
  // save.
  const Case kCases[] = {
      {"the scenery, half of it showing", 2240, 1280, 2240, 1280, 1120, 1280, true},
      {"scaled down, the bottom cut", 2240, 1280, 1584, 905, 1584, 500, true},
      {"scaled up by an odd step", 2000, 1200, 2379, 1428, 1300, 900, true},
      {"nearly all of it shows", 2240, 1280, 2240, 1280, 2200, 1280, false},
      {"all of it shows", 720, 440, 720, 440, 720, 440, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const std::optional<hw::sdl::SvgPart> p =
        hw::sdl::svgPartFor(c.width, c.height, c.rasterW, c.rasterH, c.needW, c.needH);
    ASSERT_EQ(p.has_value(), c.part);
    if (!p) continue;
    // The loader fits a picture into the size asked for, so its scale is the smaller of the two
    // ratios. It is worked out in float here, for the part in the same way as for the whole.
    const float whole = std::min(static_cast<float>(c.rasterW) / static_cast<float>(c.width),
                                 static_cast<float>(c.rasterH) / static_cast<float>(c.height));
    const float asked = std::min(static_cast<float>(p->askW) / static_cast<float>(p->unitsW),
                                 static_cast<float>(p->askH) / static_cast<float>(p->unitsH));
    // Compared exactly, not nearly: the least difference in scale could move an edge or a blend
    // into another texel, and the part would no longer match the whole.
    EXPECT_EQ(asked, whole) << "the loader scales the part as the whole";
    // The loader rounds a partly covered last column or row up to a whole one, so the part's size
    // in texels is the ceiling of its units times the scale.
    EXPECT_EQ(p->w, static_cast<int>(std::ceil(static_cast<float>(p->unitsW) * whole)));
    EXPECT_EQ(p->h, static_cast<int>(std::ceil(static_cast<float>(p->unitsH) * whole)));
    // Four bounds together: the part reaches at least as far as what shows, and no further than
    // the whole raster, whose texels it stands in for.
    EXPECT_GE(p->w, c.needW);
    EXPECT_GE(p->h, c.needH);
    EXPECT_LE(p->w, c.rasterW);
    EXPECT_LE(p->h, c.rasterH);
    EXPECT_LT(1LL * p->w * p->h, 1LL * c.rasterW * c.rasterH) << "it saves something";
  }
}

// A large picture reaching past the window is rasterised from its top-left corner only as far
// as it shows, coming out as the same pixels as when it is rasterised whole; once more of it
// shows, the whole.
TEST_F(PainterTest, APicturePastTheWindowIsRasterisedAsFarAsItShowsWithTheSamePixels) {
  // The same picture twice: the second rule on its size changes nothing it draws, but keeps
  // it from being cropped.
  const std::string body =
      R"(<defs><radialGradient id="g"><stop offset=".2" stop-color="#FE8"/><stop offset="1" )"
      R"(stop-color="#48C" stop-opacity=".3"/></radialGradient></defs>)"
      R"(<rect x="-360" y="-240" width="2000" height="1200" fill="#CDE"/>)"
      R"x(<ellipse cx="640" cy="360" rx="777.7" ry="433.3" fill="url(#g)"/>)x"
      R"(<path d="M-300,900q400-300,800,-50t900,120" stroke="#543" stroke-width="7.5" )"
      R"(fill="none"/></svg>)";
  // Left without its closing bracket, so that one file can end the tag at once and the other add
  // its attribute first. The added rule is the one SVG uses by default, which is why both files
  // draw alike.
  const std::string head = R"(<svg xmlns="http://www.w3.org/2000/svg" width="2000" )"
                           R"(height="1200" viewBox="-360 -240 2000 1200")";
  std::ofstream(assets_.path() / "wide.svg") << head << ">" << body;
  std::ofstream(assets_.path() / "wide_whole.svg")
      << head << R"( preserveAspectRatio="xMidYMid meet">)" << body;
  struct Case {
    Vec2 centre;
    int w, h;
  };
  // Drawn at 2000 x 1200 about (640, 360), one unit of the picture is one canvas unit and its
  // corner lies 360 left of and 240 above the canvas. At 1280 x 720 what shows reaches 360 + 1280
  // = 1640 of 2000 columns and 240 + 720 = 960 of 1200 rows. The second size gives a scale that is
  // no round number; the third moves the corner.
  const Case kCases[] = {{{640, 360}, 1280, 720}, {{640, 360}, 921, 518}, {{700, 300}, 1280, 720}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " at " << c.centre.x);
    const View view = viewOf(c.w, c.h);
    std::unique_ptr<Pixels> shown[2];
    long long texels[2] = {};
    // The first pass draws the file that can be cropped, the second the one that cannot, so
    // shown[1] is the reference for shown[0].
    for (int i = 0; i < 2; ++i) {
      // With another picture, as a frame has: they are rasterised side by side.
      const std::vector<DrawItem> items = {
          image(i == 0 ? "wide" : "wide_whole", c.centre, {2000, 1200}),
          image("block", {100, 100}, {50, 50})};
      // A new painter for each pass, so that the count of texels starts from nothing and no
      // texture is left over from the other file.
      freshPainter(c.w, c.h);
      // Prepared first and then painted with the same items and view: the frame should find its
      // pictures already rasterised.
      painter_->prepare(items, view);
      shown[i] = paint(items, c.w, c.h);
      // The small block is counted in both passes, so it does not tip the comparison.
      texels[i] = painter_->rasterisedTexels();
    }
    // A width of 0 from changedBounds means that no pixel differs.
    const SDL_Rect differs = shown[0]->changedBounds(*shown[1]);
    EXPECT_EQ(differs.w, 0) << "differs at " << differs.x << "," << differs.y << " " << differs.w
                            << "x" << differs.h;
    // In the first case the part is about 1640 x 960 of 2000 x 1200, roughly two thirds, well
    // under the nine tenths allowed.
    EXPECT_LT(texels[0], texels[1] * 9 / 10) << "only the part that shows";
    // Further left and up, more of its right and bottom shows: it is rasterised whole.
    const std::vector<DrawItem> moved = {
        image("wide", {c.centre.x - 600, c.centre.y + 200}, {2000, 1200})};
    // In the first case the picture moves to (40, 560): its right edge, at 1040, is now in view,
    // and 440 + 720 = 1160 of its 1200 rows are needed. A part would save about 3 percent, too
    // little.
    freshPainter(c.w, c.h);
    painter_->prepare({image("wide", c.centre, {2000, 1200}), image("block", {1, 1}, {9, 9})},
                      view);
    paint({image("wide", c.centre, {2000, 1200})}, c.w, c.h);
    // Taken before the move, so that the growth afterwards can only come from rasterising again.
    const long long part = painter_->rasterisedTexels();
    // The same painter draws on, still holding the part from the frame before. Using that part
    // here would leave the right and bottom of the picture unpainted.
    const auto afterMove = paint(moved, c.w, c.h);
    EXPECT_GT(painter_->rasterisedTexels(), part) << "rasterised again";
    // The reference comes from a new painter and the file that cannot be cropped, at the moved
    // place.
    freshPainter(c.w, c.h);
    const auto whole =
        paint({image("wide_whole", {c.centre.x - 600, c.centre.y + 200}, {2000, 1200})}, c.w, c.h);
    const SDL_Rect moves = afterMove->changedBounds(*whole);
    EXPECT_EQ(moves.w, 0) << "moved: differs at " << moves.x << "," << moves.y;
  }
}

TEST_F(PainterTest, PicturesAreRasterisedAtTheSizeShown) {
  // A disc 10 units across, shown 400 pixels across. Blown up from a small raster its edge
  // would be either a staircase of few steps or a wide blur.
  std::ofstream(assets_.path() / "disc.svg")
      << R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">)"
      << R"(<circle cx="5" cy="5" r="5" fill="#fff"/></svg>)";
  auto px = paint({image("disc", {640, 360}, {400, 400})});
  // Counts the in-between greys along the row through the disc's centre, where it spans columns
  // 440 to 840. Four allows two at each edge; a small raster blown up 40 times with smoothing
  // would give a wide band of them.
  int soft = 0;
  for (int x = 430; x < 850; ++x) {
    const int r = px->at(x, 360).r;
    if (r > 20 && r < 235) ++soft;
  }
  EXPECT_LE(soft, 4) << "a sharp edge on each side";
  // The first lit column of each row, kept as a set. A small raster blown up in blocks would
  // repeat a handful of columns over its 400 rows, while a true curve gives well over a hundred
  // different ones.
  std::set<int> edges;
  for (int y = 160; y < 560; ++y)
    for (int x = 430; x < 850; ++x)
      if (px->at(x, y).r >= 128) {
        edges.insert(x);
        break;
      }
  EXPECT_GT(edges.size(), 100u) << "a smooth curve";
}

TEST_F(PainterTest, AGrowingPictureReusesAFewTextures) {
  for (int i = 0; i < 50; ++i) {
    // Fifty sizes from 100 to 109.8 pixels. At most two textures may result, so neighbouring sizes
    // have to share one raster rather than each making its own. The target keeps its size, so one
    // painter sees them all.
    const float side = 100 + static_cast<float>(i) * 0.2f;
    paint({image("block", {640, 360}, {side, side})});
  }
  EXPECT_LE(painter_->cachedTextures(), 2u);
}

// A painter that began rasterising a frame's pictures before it had a renderer (as a window
// does while it opens) draws the frame as one that did not, whether the frame came at the size
// it was begun for or another, and a missing picture is still told of once.
TEST(Painter, PicturesBegunBeforeTheRendererDrawAsAnyOthers) {
  TempDir assets;
  writeTestPictures(assets.path());
  std::ofstream(assets.path() / "disc.svg")
      << R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">)"
      << R"(<circle cx="5" cy="5" r="4.5" fill="#fc0" fill-opacity="0.8"/></svg>)";
  // The disc appears at two sizes, one of them tinted and turned, the corner is mirrored, and the
  // last picture has no file. Four pictures with distinct sizes are therefore drawable, and one
  // has to be reported.
  const std::vector<DrawItem> items = {
      image("block", {640, 360}, {1280, 720}, {0.2f, 0.3f, 0.5f, 1}),
      image("disc", {300, 400}, {333, 333}), image("corner", {900, 300}, {-250, 250}),
      image("disc", {1000, 500}, {90, 90}, {1, 1, 1, 0.5f}, 30),
      image("missing", {90, 90}, {50, 50})};
  struct Case {
    const char* what;
    int w, h;  // the window the pictures were begun for
    size_t textures;
  };
  // Begun for the right size, the four drawable pictures make four textures. Begun for 1000 x 700
  // the scale is 1000 / 1280 = 0.78, so those four are of no use at scale 1 and four more are
  // made: eight.
  const Case kCases[] = {
      {"begun for the frame's own size", 1280, 720, 4},
      {"begun for another size", 1000, 700, 8},
  };
  const int w = 1280, h = 720;
  const View view = viewOf(w, h);
  auto target = [&] { return SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32); };
  SDL_Surface* freshSurface = target();
  SDL_Renderer* freshRenderer = SDL_CreateSoftwareRenderer(freshSurface);
  std::string error;
  {
    // The reference frame, from a painter that had its renderer from the start. The braces end it
    // before the renderer and surface it draws with are destroyed.
    hw::sdl::Painter fresh(freshRenderer, assets.path().string(), [](const std::string&) {});
    ASSERT_TRUE(fresh.openFont(HEARTWOOD_TEST_FONT, error)) << error;
    fresh.draw(items, view);
  }
  const Pixels expected(SDL_ConvertSurfaceFormat(freshSurface, SDL_PIXELFORMAT_RGBA32, 0));
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> warnings;
    SDL_Surface* surface = target();
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    {
      // The null renderer is allowed because preload() only starts on the pictures. setRenderer()
      // has to come before the draw, which is the first call here that needs something to draw on.
      hw::sdl::Painter early(nullptr, assets.path().string(),
                             [&](const std::string& line) { warnings.push_back(line); });
      early.preload(items, viewOf(c.w, c.h));
      early.setRenderer(renderer);
      ASSERT_TRUE(early.openFont(HEARTWOOD_TEST_FONT, error)) << error;
      early.draw(items, view);
      // Read while the painter still lives; the braces then end it before its renderer is
      // destroyed below.
      EXPECT_EQ(early.cachedTextures(), c.textures) << "one texture a picture and size";
    }
    const Pixels drawn(SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0));
    const SDL_Rect differs = drawn.changedBounds(expected);
    EXPECT_EQ(differs.w, 0) << "differs at " << differs.x << "," << differs.y;
    // The missing picture is met twice, in preload() and again in draw(), yet may be told of once.
    EXPECT_EQ(warnings.size(), 1u);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
  // A window that could not open lets go of what was begun: nothing waits for a renderer.
  std::vector<std::string> warnings;
  {
    // Destroyed with work begun and no renderer ever given: leaving this block must not hang or
    // crash.
    hw::sdl::Painter abandoned(nullptr, assets.path().string(),
                               [&](const std::string& line) { warnings.push_back(line); });
    abandoned.preload(items, view);
  }
  // Checked after the painter is gone, so a warning that arrived as late as its destruction would
  // be counted too.
  EXPECT_EQ(warnings.size(), 1u) << "the missing picture, told as it was looked for";
  SDL_DestroyRenderer(freshRenderer);
  SDL_FreeSurface(freshSurface);
}

TEST_F(PainterTest, TextIsCentredTintedAndScaledWithTheWindow) {
  // The arguments are the text, its centre, its size and the width to wrap to, where 0 means that
  // it is not wrapped.
  auto small = paint({words("Heartwood", {640, 360}, 40, 0, {1, 0, 0, 1})});
  const SDL_Rect a = small->litBounds();
  ASSERT_GT(a.w, 0);
  EXPECT_NEAR(a.x + a.w / 2.0, 640, 4);
  EXPECT_NEAR(a.y + a.h / 2.0, 360, 10);
  EXPECT_GT(a.w, 120);
  int red = 0;
  for (int y = a.y; y < a.y + a.h; ++y)
    for (int x = a.x; x < a.x + a.w; ++x) {
      const Rgba p = small->at(x, y);
      // Faint edge pixels are passed over. What remains must have hardly any green or blue, or the
      // tint was not applied to the letters.
      if (p.r < 100) continue;
      ++red;
      EXPECT_LT(p.g + p.b, 20) << x << "," << y;
    }
  // Guards the loop above, which would pass without checking anything if no pixel were bright
  // enough.
  EXPECT_GT(red, 200);

  // The words keep their canvas size of 40; only the window doubles. The width must double with
  // it, within 4 percent, and the centre moves to 2560 / 2 = 1280.
  auto big = paint({words("Heartwood", {640, 360}, 40)}, 2560, 1440);
  const SDL_Rect b = big->litBounds();
  EXPECT_NEAR(b.w, 2 * a.w, 0.04 * 2 * a.w) << "drawn at twice the pixel size";
  EXPECT_NEAR(b.x + b.w / 2.0, 1280, 6);
}

TEST_F(PainterTest, TextBreaksAtNewlinesAndWrapsToItsWidth) {
  const std::string sentence = "Hearts grow where you are kind";
  // One line of the same sentence is the measure for the wrapped one, so the test holds whatever
  // the font's line height is.
  const SDL_Rect oneLine = paint({words(sentence, {640, 360}, 30)})->litBounds();
  const SDL_Rect wrapped = paint({words(sentence, {640, 360}, 30, 200)})->litBounds();
  const SDL_Rect broken = paint({words("You've reached\nLevel 2!", {640, 360}, 30)})->litBounds();
  const SDL_Rect unbroken = paint({words("You've reached Level 2!", {640, 360}, 30)})->litBounds();
  // The width to wrap to is 200, with two pixels allowed for soft edges. At least twice the height
  // of one line means that it really broke.
  EXPECT_LE(wrapped.w, 202);
  EXPECT_GE(wrapped.h, 2 * oneLine.h);
  EXPECT_NEAR(wrapped.x + wrapped.w / 2.0, 640, 20) << "wrapped lines stay centred";
  EXPECT_GE(broken.h, unbroken.h * 3 / 2);
  EXPECT_LT(broken.w, unbroken.w);
}

// ---------------------------------------------------------------------------------------------
// The screenshot option, which needs no display

// Counts its operation's calls and plays its object's sound.
class Tapper : public hw::BehaviourOf<Tapper> {
 public:
  static constexpr std::string_view kTypeName = "Tapper";
  // The names listed here are what a button is bound by, as "Tap" is in Game. The array is static
  // because the span only points at it and has to stay good after the call returns.
  static std::span<const hw::Operation<Tapper>> operations() {
    static const hw::Operation<Tapper> ops[] = {{"Tap", &Tapper::Tap}};
    return ops;
  }
  void Tap() {
    // Counted before the sound is looked at, so a tap counts on an object that has no sound.
    ++taps;
    if (object().sound()) object().sound()->play();
  }
  int taps = 0;
};

// Tells the notice queue something once `at` seconds have been played, as a save that fails to
// write in the middle of play would.
class LateWarning : public hw::BehaviourOf<LateWarning> {
 public:
  static constexpr std::string_view kTypeName = "LateWarning";
  void update() override {
    // The queue is null until the test sets it, after the behaviour has been added. `told` makes
    // it one push, not one a frame, once the time has passed.
    if (queue && !told && engine().time() >= at) {
      queue->push("cannot save: the disk is full");
      told = true;
    }
  }
  hw::sdl::NoticeQueue* queue = nullptr;
  double at = 0;
  bool told = false;
};

// A scene of a dark background, a white block, a caption and, at canvas (200, 200) unless
// asked otherwise, a 100 x 100 button that counts taps.
struct Game {
  explicit Game(Vec2 buttonAt = {200, 200}) {
    // The builder captures `this` and writes the tapper through it, so a Game has to stay where it
    // was made for as long as its engine may build the scene.
    engine.registerScene(0, [this, buttonAt](hw::Scene& scene) {
      hw::SceneObject& back = scene.add("Back", {640, 360, 0});
      back.size = {1280, 720};
      back.addImage().sprite = "block";
      back.image()->setColor({0.1f, 0.2f, 0.3f, 1});
      hw::SceneObject& block = scene.add("Block", {900, 400, 0});
      block.size = {200, 200};
      block.addImage().sprite = "block";
      scene.add("Caption", {640, 600, 0}).addLabel("Heartwood").fontSize = 48;
      hw::SceneObject& button = scene.add("Button", {buttonAt.x, buttonAt.y, 0});
      button.size = {100, 100};
      button.addImage().sprite = "corner";
      button.addSound("levelup");
      // Null until the builder has run. The tests read the count of taps through it.
      tapper = &button.addBehaviour<Tapper>();
      button.addButton().bind(*tapper, "Tap");
    });
    // Runs in the constructor's body, when the members have been initialised, so the tapper it
    // sets is not overwritten by the null it starts with.
    engine.loadScene(0);
  }
  hw::MemoryPreferenceStore prefs;
  // Declared after the preferences because it is made from them: members are built in the order
  // they are declared and destroyed in reverse.
  hw::Engine engine{prefs};
  Tapper* tapper = nullptr;
};

// Options for a run on the test pictures in `dir`, with the bundled font.
hw::sdl::DesktopOptions optionsFor(const TempDir& dir) {
  hw::sdl::DesktopOptions o;
  // Only the path is kept, so the folder has to outlive the run that uses these options.
  o.assetsDir = dir.path().string();
  o.fontFile = HEARTWOOD_TEST_FONT;
  return o;
}

TEST(Screenshot, PlaysTheGivenTimeThenWritesA1280x720Png) {
  TempDir dir;
  writeTestPictures(dir.path());
  Game game;
  hw::sdl::DesktopOptions o = optionsFor(dir);
  o.screenshotPath = (dir.path() / "shot.png").string();
  o.screenshotSeconds = 2;
  ASSERT_EQ(hw::sdl::runDesktop(game.engine, o), 0);
  EXPECT_NEAR(game.engine.time(), 2.0, hw::kTimeTolerance);
  // Two seconds are 120 steps of a sixtieth, and the first frame, at time 0, comes on top: 121.
  EXPECT_EQ(game.engine.frameCount(), 121u) << "at 60 frames a second";

  SDL_Surface* png = IMG_Load(o.screenshotPath.c_str());
  ASSERT_NE(png, nullptr) << IMG_GetError();
  // The picture is converted to a known byte order into a surface of its own, so the loaded one
  // can be freed at once.
  Pixels shot(SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_RGBA32, 0));
  SDL_FreeSurface(png);
  EXPECT_EQ(shot.width(), 1280);
  EXPECT_EQ(shot.height(), 720);
  EXPECT_FALSE(shot.uniform());
  // The block's centre, canvas (900, 400), is row 720 - 400 = 320.
  EXPECT_GT(shot.at(900, 320).r, 240) << "the white block";
  // The background's blue is 0.3 of 255, which is 76.5.
  EXPECT_NEAR(shot.at(20, 20).b, 77, 3) << "the background";
}

// Lines for a store that cannot save: too long for one line of the notice.
const std::vector<std::string> kCannotSave = {
    "cannot write to preference store /home/player/.local/share/heartwood/heartwood.db "
    "(attempt to write a readonly database): its saved values are read, but progress will not "
    "be saved this run"};

// The screenshot after `seconds` of a fresh Game whose queue holds `before` as it starts;
// `setUp` may add to the game first.
std::unique_ptr<Pixels> screenshotAfter(
    double seconds, const std::vector<std::string>& before,
    const std::function<void(Game&, hw::sdl::NoticeQueue&)>& setUp = {}) {
  TempDir dir;
  writeTestPictures(dir.path());
  Game game;
  hw::sdl::NoticeQueue notices;
  // Pushed before the run begins, so they are already waiting when the first frame is drawn.
  for (const std::string& line : before) notices.push(line);
  // Calling an empty std::function would throw, so the default argument has to be tested for.
  if (setUp) setUp(game, notices);
  hw::sdl::DesktopOptions o = optionsFor(dir);
  o.screenshotPath = (dir.path() / "shot.png").string();
  o.screenshotSeconds = seconds;
  o.warn = [](const std::string&) {};
  o.notices = &notices;
  EXPECT_EQ(hw::sdl::runDesktop(game.engine, o), 0);
  // If no file was written the load gives null. That is not checked here: callers ask valid()
  // before they compare pixels.
  return std::make_unique<Pixels>(IMG_Load(o.screenshotPath.c_str()));
}

// How many pixels of `r` are near white in `shot` and not in `plain`: the notice's text.
int newWhite(const Pixels& shot, const Pixels& plain, SDL_Rect r) {
  int n = 0;
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x) {
      const Rgba a = shot.at(x, y), b = plain.at(x, y);
      // Being white in `shot` is not enough, since the scene has a white block and a caption of
      // its own; the pixel must not have been white without the notice.
      if (a.r > 220 && a.g > 220 && a.b > 220 && !(b.r > 220 && b.g > 220 && b.b > 220)) ++n;
    }
  return n;
}

TEST(Screenshot, AWarningFromBeforeTheStartShowsAcrossTheTopForTenSeconds) {
  // Each moment is taken with and without the warning, so whatever the game itself shows cancels
  // out and the difference is the notice alone. 9.5 and 10.5 seconds lie on either side of its
  // ten.
  auto plain = screenshotAfter(9.5, {});
  auto shown = screenshotAfter(9.5, kCannotSave);
  auto later = screenshotAfter(10.5, kCannotSave);
  auto plainLater = screenshotAfter(10.5, {});
  ASSERT_TRUE(plain->valid() && shown->valid() && later->valid() && plainLater->valid());

  // A strip across the top, inside the canvas, two lines of text deep.
  const SDL_Rect strip = shown->changedBounds(*plain);
  ASSERT_GT(strip.w, 0) << "no notice in the picture";
  EXPECT_LE(strip.y, 14) << "near the top";
  EXPECT_GE(strip.x, 20);
  EXPECT_LE(strip.x + strip.w, 1260) << "wrapped to fit the canvas";
  EXPECT_GT(strip.w, 1000) << "as wide as the text needs";
  EXPECT_GT(strip.h, 70) << "the long line wraps";
  EXPECT_LT(strip.y + strip.h, 360) << "it leaves the game in view";
  // Letters alone would change a small share of the pixels; over nine tenths means that a
  // background was laid under them.
  EXPECT_GT(shown->changedShareIn(*plain, strip), 0.9) << "the whole strip is laid over the game";
  // Four pixels in from the corner, in the strip's margin. The scene's own background adds up to
  // about 26 + 51 + 77 = 154, so a sum below 120 is darker than the game would be there.
  const Rgba dark = shown->at(strip.x + 4, strip.y + 4);
  EXPECT_LT(dark.r + dark.g + dark.b, 120) << "a dark strip";
  EXPECT_GT(newWhite(*shown, *plain, strip), 400) << "with white text";

  EXPECT_EQ(later->changedBounds(*plainLater).w, 0) << "gone after its time";
}

TEST(Screenshot, AWarningThatComesDuringPlayShowsForTenSecondsFromThen) {
  auto lateWarning = [](Game& game, hw::sdl::NoticeQueue& notices) {
    // Added to the scene that Game has already loaded, and set up before the first frame is run.
    LateWarning& late = game.engine.scene()->add("Late").addBehaviour<LateWarning>();
    late.queue = &notices;
    late.at = 5;
  };
  auto plainBefore = screenshotAfter(4.5, {});
  auto before = screenshotAfter(4.5, {}, lateWarning);
  EXPECT_EQ(before->changedBounds(*plainBefore).w, 0) << "nothing to say yet";

  // Fourteen seconds in, a warning from the start would be gone, one from five seconds in not.
  auto plain = screenshotAfter(14, {});
  // The line comes at 5 seconds and is due to go at 15. Fourteen lies inside that, yet past the
  // ten seconds a line from the start would get.
  auto shown = screenshotAfter(14, {}, lateWarning);
  const SDL_Rect strip = shown->changedBounds(*plain);
  ASSERT_GT(strip.w, 0) << "no notice in the picture";
  EXPECT_LE(strip.y, 14);
  EXPECT_GT(newWhite(*shown, *plain, strip), 100);

  auto plainAfter = screenshotAfter(15.5, {});
  auto after = screenshotAfter(15.5, {}, lateWarning);
  EXPECT_EQ(after->changedBounds(*plainAfter).w, 0) << "gone ten seconds after it came";
}

// ---------------------------------------------------------------------------------------------
// Notice: what fits in its two lines

// A stand-in for the font: ten characters (not bytes) to a line, each paragraph on new lines.
int tenToALine(const std::string& s) {
  int lines = 0, chars = 0;
  for (size_t i = 0; i <= s.size(); ++i) {
    // The loop runs one step past the last character so that the end of the text closes the last
    // paragraph as a newline would. The end is tested first, so s[i] is not read there.
    if (i == s.size() || s[i] == '\n') {
      // Rounded up: 18 characters give (18 + 9) / 10 = 2 lines. An empty paragraph still takes one
      // line.
      lines += chars == 0 ? 1 : (chars + 9) / 10;
      chars = 0;
    } else if ((static_cast<unsigned char>(s[i]) & 0xc0) != 0x80) {
      // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted, so a two-byte
      // letter or the three-byte ellipsis counts as one.
      ++chars;
    }
  }
  return lines;
}

TEST(Notice, FitsTheNewestLinesWholeOrCutsTheNewestAtAWord) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::string shown;
  };
  // Two lines of ten hold 20 characters. "Your progress will" is 18, and the ellipsis makes 19;
  // with " not" it would be 23, so the cut falls before that word. A word with no space to cut at
  // keeps 19 characters and the ellipsis, and so do the 22 two-byte letters, cut between
  // characters and not between bytes.
  const Case kCases[] = {
      {"one short line", {"Not saved"}, "Not saved"},
      {"two short lines", {"Not saved", "Disk full"}, "Not saved\nDisk full"},
      {"the newest two of three", {"First", "Second", "Third"}, "Second\nThird"},
      {"the newest fills both lines", {"Old", "Eighteen chars now"}, "Eighteen chars now"},
      {"cut after the last word that fits",
       {"Old", "Your progress will not be kept"},
       "Your progress will\xe2\x80\xa6"},
      {"a word longer than the strip",
       {"Unsaveableprogressforever"},
       "Unsaveableprogressf\xe2\x80\xa6"},
      {"never inside a character",
       {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"
        "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"
        "\xc3\xa9\xc3\xa9"},
       "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"
       "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xe2\x80\xa6"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // The measuring function is passed in, so the fitting can be tried here with no font and no
    // window.
    const std::string shown = hw::sdl::fitNotice(c.lines, 2, tenToALine);
    EXPECT_EQ(shown, c.shown);
    EXPECT_LE(tenToALine(shown), 2);
  }
}

TEST(Screenshot, ALongWarningShowsInTwoLinesAtMost) {
  const std::string sentence =
      "The saved game could not be written and this run will not be kept. ";
  std::string wall;
  // About 400 characters in one line with no newline, far more than two lines of the strip can
  // hold.
  for (int i = 0; i < 6; ++i) wall += sentence;
  auto plain = screenshotAfter(1, {});
  auto two = screenshotAfter(1, kCannotSave);
  auto walled = screenshotAfter(1, {wall});
  auto many = screenshotAfter(1, {"Not saved", "Still not saved", "Never saved", "Disk full"});
  auto again = screenshotAfter(1, {"Not saved", "Not saved", "Not saved"});
  auto once = screenshotAfter(1, {"Not saved"});
  ASSERT_TRUE(plain->valid() && two->valid() && walled->valid() && many->valid() &&
              again->valid() && once->valid());
  // The heights are compared with that of a notice known to need two lines rather than with a
  // fixed number, so the test does not depend on the font.
  const int twoLines = two->changedBounds(*plain).h;
  ASSERT_GT(twoLines, 60) << "the line that needs two";
  EXPECT_NEAR(walled->changedBounds(*plain).h, twoLines, 3) << "a wall of text is cut";
  EXPECT_NEAR(many->changedBounds(*plain).h, twoLines, 3) << "the newest two lines";
  const int oneLine = once->changedBounds(*plain).h;
  EXPECT_LT(oneLine, twoLines - 20);
  EXPECT_NEAR(again->changedBounds(*plain).h, oneLine, 3) << "a line said again shows once";
}

TEST(Screenshot, AFileThatCannotBeWrittenFails) {
  TempDir dir;
  Game game;
  hw::sdl::DesktopOptions o = optionsFor(dir);
  // The folder "no/such" does not exist and must not be made: the run has to report the failure
  // through its return value.
  o.screenshotPath = (dir.path() / "no" / "such" / "folder.png").string();
  o.warn = [](const std::string&) {};
  EXPECT_EQ(hw::sdl::runDesktop(game.engine, o), 1);
  EXPECT_FALSE(fs::exists(o.screenshotPath));
}

// ---------------------------------------------------------------------------------------------
// Window: a real window, its events and its loop

class Window : public ::testing::Test {
 protected:
  void SetUp() override {
    hw::sdl::testing::needWindow();
    // A skip called inside a helper returns from the helper alone, so the set-up has to ask
    // whether it was skipped and stop by itself.
    if (IsSkipped()) return;
    writeTestPictures(assets_.path());
    options_.assetsDir = assets_.path().string();
    options_.fontFile = HEARTWOOD_TEST_FONT;
    // A folder of the test's own, so that neither the player's settings nor another test's are
    // read or changed.
    options_.dataDir = (data_.path() / "settings").string();
    options_.warn = [](const std::string&) {};
    options_.notices = &notices_;
    open(true);
  }

  // Only the first window may find no display (the test is then skipped): once one opened, a
  // window opened again must open too.
  void open(bool first = false) {
    // The old window is closed first. Assigning the new backend directly would build it while the
    // old one was still open.
    backend_.reset();
    backend_ = std::make_unique<DesktopBackend>(options_, &game_);
    std::string error;
    const auto opened = backend_->open(error);
    if (first && opened == DesktopBackend::Opened::NoDisplay)
      GTEST_SKIP() << "cannot open a window: " << error;
    // A failed ASSERT leaves only this function, so tests that call open() again wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_EQ(opened, DesktopBackend::Opened::Ok) << error;
    // The window's size depends on the screen's; the tests start from the design size.
    resize(1280, 720);
    // The X server reports where its own pointer is as the window appears under it; the tests
    // want only their own events.
    std::vector<PointerEvent> ignored;
    // About a tenth of a second of pumping, for events that reach the queue a little late; what
    // they bring is thrown away.
    for (int i = 0; i < 10; ++i) {
      backend_->pump(ignored);
      SDL_Delay(10);
    }
  }

  void resize(int w, int h) {
    ASSERT_TRUE(hw::sdl::testing::resizeWindow(*backend_, w, h))
        << "the window did not become " << w << " x " << h;
  }

  Uint32 windowId() const { return SDL_GetWindowID(backend_->window()); }

  // Positions are window points with y down. `which` names the device: SDL_TOUCH_MOUSEID marks a
  // mouse event that SDL made from a touch. The event only joins SDL's queue and takes effect at
  // the next pump.
  void mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.windowID = windowId();
      e.motion.which = which;
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.windowID = windowId();
      e.button.which = which;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.button.x = x;
      e.button.y = y;
    }
    SDL_PushEvent(&e);
  }
  void click(int x, int y) {
    mouse(SDL_MOUSEBUTTONDOWN, x, y);
    mouse(SDL_MOUSEBUTTONUP, x, y);
  }
  // SDL gives a finger's position as a share of the window from 0 to 1, not in points.
  void finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    e.tfinger.windowID = windowId();
    SDL_PushEvent(&e);
  }
  void key(SDL_Keycode sym, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = windowId();
    e.key.state = SDL_PRESSED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = sym;
    SDL_PushEvent(&e);
  }
  void windowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = windowId();
    e.window.event = what;
    SDL_PushEvent(&e);
  }
  std::vector<PointerEvent> pump() {
    std::vector<PointerEvent> events;
    // pump() answers false when the window is to close, which none of the tests using this helper
    // expects.
    EXPECT_TRUE(backend_->pump(events));
    return events;
  }

  TempDir assets_, data_;
  hw::sdl::NoticeQueue notices_;
  hw::sdl::DesktopOptions options_;
  std::unique_ptr<DesktopBackend> backend_;
  // The game's side: it counts its back actions.
  struct Backs : hw::sdl::DesktopGame {
    void back() override { ++count; }
    void soundKey() override { ++soundKeys; }
    int count = 0, soundKeys = 0;
  } game_;
};

TEST_F(Window, DrawsAColouredImageInTheCanvasWithBlackBars) {
  resize(1280, 1000);
  backend_->draw({image("block", {640, 360}, {1280, 720}, {1, 0, 0, 1}),
                  image("block", {640, 360}, {100, 100}, {0, 0, 1, 1})});
  Pixels px(backend_->capture());
  ASSERT_TRUE(px.valid()) << SDL_GetError();
  ASSERT_EQ(px.width(), 1280);
  EXPECT_FALSE(px.uniform());
  // At 1280 x 1000 the canvas is rows 140 to 859. Row 150 is just inside it, and its centre is row
  // 140 + 360 = 500, where the blue block lies over the red.
  EXPECT_GT(px.at(10, 150).r, 200) << "the canvas";
  EXPECT_GT(px.at(640, 500).b, 200) << "the item on top, at the canvas centre";
  EXPECT_FALSE(px.lit(640, 60)) << "the bar above";
  EXPECT_FALSE(px.lit(640, 940)) << "the bar below";
  backend_->present({});
}

TEST_F(Window, AClickReachesTheButtonUnderItOnTheCanvas) {
  Game game;
  game.engine.setSoundPlayer(backend_.get());
  resize(1280, 1000);  // the canvas starts 140 rows down
  // One turn of the game's loop: the events gathered are handed to the engine first, then a
  // sixtieth of a second is played, so a click is acted on in the frame that follows it.
  auto frame = [&] {
    for (const PointerEvent& e : pump()) game.engine.pointer(e.action, e.position);
    game.engine.runFrame(1.0 / 60);
  };
  // The button's centre is 200 up from the canvas's bottom, so 140 + 720 - 200 = row 660 of the
  // window.
  click(200, 140 + 720 - 200);
  frame();
  EXPECT_EQ(game.tapper->taps, 1);
  EXPECT_FLOAT_EQ(game.engine.pointerPosition().x, 200);
  EXPECT_FLOAT_EQ(game.engine.pointerPosition().y, 200);
  EXPECT_GE(backend_->audio().playing(), 1u) << "the button's sound plays";

  click(200, 20);  // in the bar above the canvas, same column
  frame();
  EXPECT_EQ(game.tapper->taps, 1);
  game.engine.setSoundPlayer(nullptr);
}

TEST_F(Window, ATapOnTheNoticeClosesItAndNeverReachesTheGameBeneath) {
  // A button at the top of the canvas, under where the notice shows: canvas (640, 680) is
  // window (640, 40).
  Game game({640, 680});
  // As in the game's loop, with the frame drawn and read back, so each call shows the window as it
  // is after the clicks sent before it.
  auto frame = [&] {
    for (const PointerEvent& e : pump()) game.engine.pointer(e.action, e.position);
    game.engine.runFrame(1.0 / 60);
    backend_->draw(game.engine.drawList());
    return std::make_unique<Pixels>(backend_->capture());
  };
  auto plain = frame();
  ASSERT_TRUE(plain->valid()) << SDL_GetError();

  notices_.push("cannot save: the disk is full");
  auto shown = frame();
  ASSERT_TRUE(shown->valid()) << SDL_GetError();
  const SDL_Rect strip = shown->changedBounds(*plain);
  ASSERT_GT(strip.w, 0) << "a line that comes while the window is open shows at once";
  // The strip must cover row 40, or the click below would not land on the notice and would prove
  // nothing.
  EXPECT_TRUE(strip.y <= 40 && strip.y + strip.h > 40) << "over the button";

  click(640, 40);
  // Pumping takes the click before the engine sees any events, so the same call both closes the
  // notice and draws the frame without it.
  auto closed = frame();
  EXPECT_EQ(game.tapper->taps, 0) << "the game never heard the tap on the notice";
  EXPECT_FALSE(backend_->notice().showing());
  EXPECT_EQ(closed->changedBounds(*plain).w, 0) << "the notice is gone from the window";

  // The very same point again: what kept the tap from the button was the notice and not the place.
  click(640, 40);
  frame();
  EXPECT_EQ(game.tapper->taps, 1) << "with the notice gone the button takes the tap";

  notices_.push("cannot save: the disk is still full");
  EXPECT_GT(frame()->changedBounds(*plain).w, 0) << "a later line shows again";
}

TEST_F(Window, TheFirstFingerIsThePointerAndMouseCopiesOfTouchesAreIgnored) {
  finger(SDL_FINGERDOWN, 7, 0.25f, 0.5f);
  finger(SDL_FINGERDOWN, 8, 0.75f, 0.5f);  // a second finger: not the pointer
  finger(SDL_FINGERMOTION, 8, 0.8f, 0.5f);
  finger(SDL_FINGERMOTION, 7, 0.5f, 0.25f);
  // Sent while the first finger is down. Taken as a real press, it would add a Down at (10, 10) to
  // the list.
  mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_TOUCH_MOUSEID);
  finger(SDL_FINGERUP, 7, 0.5f, 0.25f);
  // Finger 8 was passed over while finger 7 was the pointer. With 7 lifted, the next finger to go
  // down takes over, even with a number seen before.
  finger(SDL_FINGERDOWN, 8, 0.75f, 0.75f);  // the next touch after the first lifted
  const std::vector<PointerEvent> events = pump();
  // Seven events are sent and four remain. The positions follow from the shares: 0.25 x 1280 = 320
  // and 720 - 0.5 x 720 = 360. An ASSERT, since the loop below indexes a table of four.
  ASSERT_EQ(events.size(), 4u);
  const std::pair<PointerAction, Vec2> kExpected[] = {{PointerAction::Down, {320, 360}},
                                                      {PointerAction::Move, {640, 540}},
                                                      {PointerAction::Up, {640, 540}},
                                                      {PointerAction::Down, {960, 180}}};
  for (size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i].action, kExpected[i].first) << i;
    EXPECT_NEAR(events[i].position.x, kExpected[i].second.x, 1) << i;
    EXPECT_NEAR(events[i].position.y, kExpected[i].second.y, 1) << i;
  }
}

TEST_F(Window, MovesBetweenFramesArriveAsOne) {
  mouse(SDL_MOUSEMOTION, 10, 10);
  mouse(SDL_MOUSEMOTION, 20, 20);
  mouse(SDL_MOUSEBUTTONDOWN, 30, 30);
  mouse(SDL_MOUSEMOTION, 40, 40);
  mouse(SDL_MOUSEMOTION, 50, 50);
  const std::vector<PointerEvent> events = pump();
  // Moves are joined only up to the next press. The two before it become one at (20, 20) and the
  // two after it one at (50, 50); joining across the press would lose where the pointer was before
  // it.
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].action, PointerAction::Move);
  EXPECT_FLOAT_EQ(events[0].position.x, 20);
  EXPECT_EQ(events[1].action, PointerAction::Down);
  EXPECT_EQ(events[2].action, PointerAction::Move);
  EXPECT_FLOAT_EQ(events[2].position.x, 50);
  EXPECT_FLOAT_EQ(events[2].position.y, 720 - 50);
}

// The game writes "muted" (its toggle, its settings panel); the window plays by it, from the
// first frame of the next run too, and M only asks the game. Every click is the game's.
TEST_F(Window, TheSoundFollowsTheSettingAndMAsksTheGame) {
  ASSERT_FALSE(backend_->muted());
  // The window goes first, so that nothing else has the settings open while the test writes to
  // them.
  backend_.reset();
  {
    // The braces close this store again before the next window opens its own on the same folder.
    auto settings = hw::sdl::openSettings(options_.dataDir, nullptr, {});
    settings->setInt("muted", 1);
  }
  ASSERT_NO_FATAL_FAILURE(open());
  EXPECT_TRUE(backend_->muted()) << "muted from the start";
  // A muted window starts no voice at all, rather than playing one at no volume.
  backend_->play("levelup");
  EXPECT_EQ(backend_->audio().playing(), 0u);

  key(SDLK_m);
  click(1014, 48);  // where the game draws its toggle while the window is 1280 x 720
  // Two events are the press and the release. The key is not among them: it goes to the game
  // through soundKey().
  EXPECT_EQ(pump().size(), 2u) << "the game hears the click";
  EXPECT_EQ(game_.soundKeys, 1) << "M is the game's";
  EXPECT_TRUE(backend_->muted()) << "the window writes nothing itself";
}

TEST_F(Window, TheSoundOpensOnceTheFirstFrameIsShownOrAtASoundAskedForSooner) {
  EXPECT_FALSE(backend_->audio().isOpen()) << "the first frame does not wait for the sound";
  backend_->present({});
  double seconds = 0;
  std::vector<PointerEvent> events;
  // The sound device opens here, between frames, so that the time it takes does not hold up the
  // first picture.
  ASSERT_TRUE(backend_->nextFrame(seconds, events));
  EXPECT_TRUE(backend_->audio().isOpen()) << "open as the next frame begins";

  ASSERT_NO_FATAL_FAILURE(open());
  ASSERT_FALSE(backend_->audio().isOpen());
  // Nothing has been presented by this new window, so play() has to open the device itself before
  // it starts the voice.
  backend_->play("levelup");
  EXPECT_EQ(backend_->audio().playing(), 1u) << "a sound before the first frame is not lost";
}

// A still ground and stage under a block that moves each frame: the kept picture composes
// the still part once and repaints where the block was and is.
std::vector<DrawItem> movingOverStill(int frame) {
  // The first three items are the same for any frame; only the last moves, 10 units a frame. One
  // of the still pictures is half transparent, so composing it twice over itself would show as a
  // wrong colour.
  return {image("block", {640, 360}, {1280, 720}, {0.3f, 0.3f, 0.5f, 1}),
          image("corner", {640, 380}, {720, 440}),
          image("corner", {600, 340}, {720, 440}, {1, 1, 1, 0.5f}),
          image("block", {200.0f + 10 * frame, 150}, {60, 60}, {0, 1, 0, 1})};
}

TEST_F(Window, AFrameThatLooksAsTheLastIsNeitherDrawnNorShown) {
  backend_->present(movingOverStill(0));
  EXPECT_TRUE(backend_->presented());
  backend_->present(movingOverStill(0));
  EXPECT_FALSE(backend_->presented()) << "nothing changed";
  // Read after a present that drew nothing, so this finds the picture kept from the one before.
  Pixels still(backend_->capture());
  // The green block starts at canvas (200, 150), which is row 720 - 150 = 570.
  EXPECT_GT(still.at(200, 720 - 150).g, 200) << "the picture is still there to read";
  backend_->present(movingOverStill(1));
  EXPECT_TRUE(backend_->presented()) << "the block moved";
  backend_->present(movingOverStill(1));
  EXPECT_FALSE(backend_->presented());
  // The window asks to be drawn again (uncovered, say): it is shown again, unchanged.
  windowEvent(SDL_WINDOWEVENT_EXPOSED);
  pump();
  backend_->present(movingOverStill(1));
  EXPECT_TRUE(backend_->presented());
}

TEST_F(Window, AfterAResizeThePictureIsDrawnAfreshAtItsRealSize) {
  int frame = 0;
  // A few frames are needed first, since an item counts as still only by being the same from frame
  // to frame.
  for (; frame < 3; ++frame) backend_->present(movingOverStill(frame));
  ASSERT_GT(backend_->retained()->composedItems(), 0u) << "the still part was composed";
  // One size up and one down, so that a layer kept from the size before would be too small in one
  // case and too large in the other.
  for (const auto& [w, h] : {std::pair{1920, 1080}, std::pair{800, 450}}) {
    resize(w, h);
    // The counter is raised before use, so after the loop `frame` is the one last shown; the fresh
    // window below draws that same number.
    for (int i = 0; i < 3; ++i) backend_->present(movingOverStill(++frame));
    EXPECT_EQ(backend_->retained()->width(), w) << "the still layer at the window's pixels";
    EXPECT_GT(backend_->retained()->composedItems(), 0u);
    Pixels kept(backend_->capture());
    // The same frame drawn whole by a window that never kept anything, at the same size.
    DesktopBackend fresh(options_);
    std::string error;
    ASSERT_EQ(fresh.open(error), DesktopBackend::Opened::Ok) << error;
    ASSERT_TRUE(hw::sdl::testing::resizeWindow(fresh, w, h));
    // draw() and not present(): the frame is painted whole, without a kept layer, and so serves as
    // the reference.
    fresh.draw(movingOverStill(frame));
    Pixels whole(fresh.capture());
    // The sizes are made sure of first, since a comparison of pixels means nothing between
    // pictures of different widths.
    ASSERT_EQ(kept.width(), whole.width());
    const SDL_Rect differs = kept.changedBounds(whole);
    EXPECT_EQ(differs.w, 0) << w << "x" << h << ": differs at " << differs.x << "," << differs.y
                            << " " << differs.w << "x" << differs.h;
  }
}

// While it opens, the window begins on the pictures its first frame is expected to show; the
// first frame looks the same whether it was expected right, otherwise or not at all.
TEST_F(Window, TheFirstFrameLooksTheSameWhateverWasExpectedOfIt) {
  backend_->draw(movingOverStill(0));
  // The fixture's window opened with no expected items set, so this is the "not at all" case and
  // the reference for the other two.
  const Pixels unexpected(backend_->capture());
  struct Case {
    const char* what;
    std::vector<DrawItem> expected;
  };
  const Case kCases[] = {
      {"expected right", movingOverStill(0)},
      {"expected otherwise", {image("corner", {100, 100}, {333, 333}, {}, 45)}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    int asked = 0;
    options_.firstItems = [&](const hw::View&) {
      ++asked;
      return c.expected;
    };
    // Opened again because the expected items are asked for only while a window opens.
    ASSERT_NO_FATAL_FAILURE(open());
    // At least once, not exactly once: without the question the comparison below would pass with
    // nothing expected.
    EXPECT_GE(asked, 1);
    backend_->draw(movingOverStill(0));
    const Pixels first(backend_->capture());
    const SDL_Rect differs = first.changedBounds(unexpected);
    EXPECT_EQ(differs.w, 0) << "differs at " << differs.x << "," << differs.y << " " << differs.w
                            << "x" << differs.h;
  }
}

// This X server reads a full-screen window back unreliably, so full screen is judged by the
// kept picture's own size: it follows the screen and composes its still layer again there.
TEST_F(Window, FullScreenComposesTheStillLayerAgainAtTheScreensSize) {
  int frame = 0;
  for (; frame < 3; ++frame) backend_->present(movingOverStill(frame));
  // Kept from before the switch, so that a later rise shows the layer was built again and not
  // merely stretched.
  const int builds = backend_->retained()->layerBuilds();
  key(SDLK_F11);
  std::vector<PointerEvent> ignored;
  int w = 0, h = 0;
  // The change to full screen takes the window system some time. This waits about a second at most
  // for the output to be 1920 wide, the screen width the test counts on, and shows a different
  // frame each pass, as an unchanged one would not be drawn.
  for (int i = 0; i < 100 && w != 1920; ++i) {
    SDL_Delay(10);
    backend_->pump(ignored);
    backend_->present(movingOverStill(++frame));
    SDL_GetRendererOutputSize(SDL_GetRenderer(backend_->window()), &w, &h);
  }
  ASSERT_TRUE(backend_->fullscreen());
  // Three more frames at the settled size, for the still part to be recognised and composed there.
  for (int i = 0; i < 3; ++i) backend_->present(movingOverStill(++frame));
  EXPECT_EQ(backend_->retained()->width(), w);
  EXPECT_EQ(backend_->retained()->height(), h);
  EXPECT_GT(backend_->retained()->layerBuilds(), builds);
  EXPECT_GT(backend_->retained()->composedItems(), 0u);
}

TEST_F(Window, EscGoesBackAndF11TogglesFullscreen) {
  key(SDLK_ESCAPE);
  key(SDLK_ESCAPE, true);  // a held key's repeats do not count
  pump();
  EXPECT_EQ(game_.count, 1);
  // Both presses are judged against the state found here, not against a fixed one.
  const bool before = backend_->fullscreen();
  key(SDLK_F11);
  pump();
  EXPECT_NE(backend_->fullscreen(), before);
  key(SDLK_F11);
  pump();
  EXPECT_EQ(backend_->fullscreen(), before);
}

TEST_F(Window, GameTimeStopsWhileTheWindowIsAwayAndLongStallsAreClamped) {
  // A value nextFrame() cannot give, so a time left unset would fail the check below.
  double dt = -1;
  std::vector<PointerEvent> events;
  ASSERT_TRUE(backend_->nextFrame(dt, events));
  EXPECT_EQ(dt, 0) << "the first frame";
  // A quarter of a second passes, and only 0.1 of it may reach the game.
  SDL_Delay(250);
  ASSERT_TRUE(backend_->nextFrame(dt, events));
  EXPECT_DOUBLE_EQ(dt, 0.1) << "a stall counts as a tenth of a second at most";

  for (Uint8 away : {Uint8(SDL_WINDOWEVENT_FOCUS_LOST), Uint8(SDL_WINDOWEVENT_MINIMIZED)}) {
    windowEvent(away);
    pump();
    EXPECT_TRUE(backend_->paused());
    // Back in a moment, from another thread: nextFrame waits for it, and the time away is
    // not played.
    SDL_InitSubSystem(SDL_INIT_TIMER);
    // Each way of leaving has its own way back: a window that lost the focus has to gain it, and a
    // minimised one has to be restored.
    const Uint8 back = away == SDL_WINDOWEVENT_FOCUS_LOST ? Uint8(SDL_WINDOWEVENT_FOCUS_GAINED)
                                                          : Uint8(SDL_WINDOWEVENT_RESTORED);
    struct Return {
      Uint32 window;
      Uint8 event;
    } ret{windowId(), back};
    SDL_TimerID timer = SDL_AddTimer(
        300,
        [](Uint32, void* param) -> Uint32 {
          auto* r = static_cast<Return*>(param);
          SDL_Event e{};
          e.type = SDL_WINDOWEVENT;
          e.window.windowID = r->window;
          e.window.event = r->event;
          SDL_PushEvent(&e);
          // Returning 0 keeps the timer from running again.
          return 0;
        },
        &ret);
    // This call blocks until the timer's event arrives about 300 ms later. `ret` lives on this
    // stack frame and the callback reads it from another thread, so the wait and the removal of
    // the timer must both come before the end of the loop's body.
    ASSERT_TRUE(backend_->nextFrame(dt, events));
    SDL_RemoveTimer(timer);
    EXPECT_FALSE(backend_->paused());
    // Not even the clamped tenth of a second: the time away is dropped altogether.
    EXPECT_EQ(dt, 0);
    // Balances the SDL_InitSubSystem of this pass.
    SDL_QuitSubSystem(SDL_INIT_TIMER);
  }
}

// The player works in another window, then clicks back into the game: that click is a tap.
TEST_F(Window, TheClickThatTakesTheFocusBackFromAnotherWindowCounts) {
  using hw::sdl::testing::focusAndClick;
  using hw::sdl::testing::focusOn;
  if (!hw::sdl::testing::onX11(backend_->window())) GTEST_SKIP() << "needs an X display";
  SDL_Window* other = SDL_CreateWindow("Another program", 0, 0, 200, 200, SDL_WINDOW_SHOWN);
  ASSERT_NE(other, nullptr) << SDL_GetError();
  // Until it is on screen it cannot take the focus.
  bool away = false;
  // Up to two seconds or so. Giving the focus can fail until the other window is on the screen, so
  // it is tried again, and a success counts only once the game has noticed and paused.
  for (int i = 0; i < 200 && !away; ++i) {
    pump();
    if (focusOn(other)) {
      for (int j = 0; j < 20 && !backend_->paused(); ++j) {
        SDL_Delay(10);
        pump();
      }
      away = backend_->paused();
    }
    SDL_Delay(10);
  }
  ASSERT_TRUE(away) << "the game stops while another window has the focus";

  // Window (200, 520) is canvas (200, 200). The pointer comes over the game first.
  ASSERT_TRUE(hw::sdl::testing::pointTo(backend_->window(), 200, 520));
  // Takes in whatever events the pointer's arrival causes, so that they are not counted with the
  // click below.
  for (int i = 0; i < 10; ++i) {
    SDL_Delay(10);
    pump();
  }
  ASSERT_TRUE(backend_->paused());
  ASSERT_TRUE(focusAndClick(backend_->window(), 200, 520));
  std::vector<PointerEvent> events;
  // The focus and the two halves of the click may arrive in separate pumps, so the wait goes on
  // until both are in, or for about two seconds.
  for (int i = 0; i < 200 && (backend_->paused() || events.size() < 2); ++i) {
    SDL_Delay(10);
    ASSERT_TRUE(backend_->pump(events));
  }
  EXPECT_FALSE(backend_->paused());
  ASSERT_EQ(events.size(), 2u) << "the click is the game's";
  EXPECT_EQ(events[0].action, PointerAction::Down);
  EXPECT_EQ(events[1].action, PointerAction::Up);
  EXPECT_NEAR(events[0].position.x, 200, 1);
  EXPECT_NEAR(events[0].position.y, 200, 1);
  SDL_DestroyWindow(other);
}

TEST_F(Window, ClosingTheWindowEndsTheLoop) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  double dt = 0;
  std::vector<PointerEvent> events;
  EXPECT_FALSE(backend_->nextFrame(dt, events));
}

// Quits the window as a player would, once the loop has run `frames` frames.
struct QuitAfter : hw::BehaviourOf<QuitAfter> {
  static constexpr std::string_view kTypeName = "QuitAfter";
  uint64_t frames = 0;
  void update() override {
    // Equal, not at least, so that the quit is asked for in one frame only.
    if (engine().frameCount() != frames) return;
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
  }
};

TEST(WindowLoop, RunsFramesUntilThePlayerQuits) {
  hw::sdl::testing::needWindow();
  if (IsSkipped()) return;
  TempDir dir;
  writeTestPictures(dir.path());
  Game game;
  // Added after Game has loaded its scene and before the loop starts, so it is updated from the
  // first frame.
  game.engine.scene()->add("Quitter").addBehaviour<QuitAfter>().frames = 10;
  hw::sdl::DesktopOptions o = optionsFor(dir);
  o.warn = [](const std::string&) {};
  EXPECT_EQ(hw::sdl::runDesktop(game.engine, o), 0);
  // The quit is seen in the next frame's events, and the loop ends there.
  EXPECT_EQ(game.engine.frameCount(), 10u);
  EXPECT_GT(game.engine.time(), 0.0);
}

// ---------------------------------------------------------------------------------------------
// The message window

TEST(WindowMessage, ShowsItsLinesAndClosesOnOkOrEnterButNotOnAClickElsewhere) {
  hw::sdl::testing::needWindow();
  if (IsSkipped()) return;
  TempDir dir;
  writeTestPictures(dir.path());
  hw::sdl::DesktopOptions o = optionsFor(dir);
  o.warn = [](const std::string&) {};  // the game's pictures are not in the test set
  auto send = [](Uint32 window, Uint32 type, Vec2 at, SDL_Keycode key = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_KEYDOWN) {
      e.key.windowID = window;
      e.key.keysym.sym = key;
    } else {
      e.button.windowID = window;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = static_cast<int>(at.x);
      e.button.y = static_cast<int>(at.y);
    }
    SDL_PushEvent(&e);
  };
  // The OK button's middle as a window point: the canvas is shown at the window's size.
  auto okPoint = [](hw::sdl::MessageWindow& m) {
    // The window's size is asked for each time because it need not be 1280 x 720. Canvas y runs up
    // and window y down, hence 720 - c.y before scaling.
    int w = 0, h = 0;
    SDL_GetWindowSize(m.window(), &w, &h);
    const Vec2 c = hw::sdl::MessageWindow::kOkCentre;
    return Vec2{c.x * static_cast<float>(w) / 1280, (720 - c.y) * static_cast<float>(h) / 720};
  };

  // The message window closes for good on OK or Enter, so each way is tried on a window of its
  // own.
  for (const char* how : {"OK", "Enter"}) {
    SCOPED_TRACE(how);
    hw::sdl::MessageWindow message(o, {"The game is already open.", "Close it first."});
    std::string error;
    const auto opened = message.open(error);
    if (opened == DesktopBackend::Opened::NoDisplay) GTEST_SKIP() << error;
    ASSERT_EQ(opened, DesktopBackend::Opened::Ok) << error;
    message.draw();
    Pixels shown(message.capture());
    ASSERT_TRUE(shown.valid()) << SDL_GetError();
    const SDL_Rect words = shown.litBounds();
    // Two lines of words and a button's label stacked up must take more than an eighth of the
    // height; one line by itself would be less likely to.
    EXPECT_GT(words.h, shown.height() / 8) << "two lines of words and the button's";
    EXPECT_NEAR(words.x + words.w / 2.0, shown.width() / 2.0, shown.width() / 20.0);
    EXPECT_GT(words.y, 0) << "inside the window";

    const Uint32 id = SDL_GetWindowID(message.window());
    const Vec2 ok = okPoint(message);
    // Eighty points above the button, both pressed and let go: a whole click elsewhere.
    send(id, SDL_MOUSEBUTTONDOWN, {ok.x, ok.y - 80});
    send(id, SDL_MOUSEBUTTONUP, {ok.x, ok.y - 80});
    send(id, SDL_MOUSEBUTTONDOWN, ok);
    send(id, SDL_MOUSEBUTTONUP, {ok.x, ok.y - 80});  // slid off OK before letting go
    // One pump takes in both tries, the click elsewhere and the press that slid off. A press on OK
    // has to be let go on OK to count.
    EXPECT_TRUE(message.pump()) << "only OK closes it";
    if (std::string(how) == "OK") {
      send(id, SDL_MOUSEBUTTONDOWN, ok);
      send(id, SDL_MOUSEBUTTONUP, ok);
    } else {
      send(id, SDL_KEYDOWN, {}, SDLK_RETURN);
    }
    EXPECT_FALSE(message.pump());
  }
}

TEST(WindowLoop, WithoutADisplayItSaysSoAndReturnsItsOwnCode) {
  TempDir dir;
  Game game;
  hw::sdl::DesktopOptions o = optionsFor(dir);
  std::vector<std::pair<std::string, std::string>> saved;
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
    // The value is copied into a string before the variable is removed, since the pointer from
    // getenv may not outlast that.
    if (const char* value = std::getenv(name)) saved.emplace_back(name, value);
    unsetenv(name);
  }
  testing::internal::CaptureStderr();
  const int status = hw::sdl::runDesktop(game.engine, o);
  const std::string said = testing::internal::GetCapturedStderr();
  // Put back before anything is checked: a failure must not leave the later tests of this process
  // without their display.
  for (const auto& [name, value] : saved) setenv(name.c_str(), value.c_str(), 1);
  EXPECT_EQ(status, hw::sdl::kExitNoDisplay);
  EXPECT_NE(said.find("no display"), std::string::npos) << said;
  // The game was not run at all: without a window the loop does not begin.
  EXPECT_EQ(game.engine.frameCount(), 0u);
}

}  // namespace
