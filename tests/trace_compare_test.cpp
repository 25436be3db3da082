// The golden traces' comparison (tests/trace_compare.h): a trace splits into its wiring and
// its motion by each line's event word, and a difference is told with its place, its context
// and the wiring event before it.
#include "tests/trace_compare.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testsupport::splitTrace;
using testsupport::traceDifference;

// Five wiring lines and five motion lines, interleaved. The tests below count lines within one
// half, so a line added, dropped or reordered here shifts the numbers they expect. The `log
// "rotation"` line, like the text object, puts a motion word after the event word, where it must
// not count.
const std::string kTrace =
    "0.000 scene 1\n"
    "0.000 color Sparkle 1.000 1.000 1.000 0.661\n"
    "0.000 text color \"5000\"\n"  // an object that happens to be called so
    "0.017 show PopupBook\n"
    "0.017 labelcolor Txt10plus 1.000 1.000 1.000 0.500\n"
    "0.017 position Dog 1144.000 180.000 0.000\n"
    "0.033 log \"rotation\"\n"
    "0.033 rotation efRotate 0.000 0.000 12.000\n"
    "0.033 scale efRotate 1.100 1.100 1.000\n"
    "0.050 hide PopupBook\n";

TEST(TraceCompare, EachLineGoesToItsHalfByItsEventWord) {
  const testsupport::SplitTrace split = splitTrace(kTrace);
  EXPECT_EQ(split.wiring,
            "0.000 scene 1\n"
            "0.000 text color \"5000\"\n"
            "0.017 show PopupBook\n"
            "0.033 log \"rotation\"\n"
            "0.050 hide PopupBook\n");
  EXPECT_EQ(split.motion,
            "0.000 color Sparkle 1.000 1.000 1.000 0.661\n"
            "0.017 labelcolor Txt10plus 1.000 1.000 1.000 0.500\n"
            "0.017 position Dog 1144.000 180.000 0.000\n"
            "0.033 rotation efRotate 0.000 0.000 12.000\n"
            "0.033 scale efRotate 1.100 1.100 1.000\n");
  // An empty trace yields no lines at all, so not even a lone newline is appended.
  EXPECT_EQ(splitTrace("").wiring, "");
}

TEST(TraceCompare, ADifferenceSaysWhereWithItsContextAndTheWiringBeforeIt) {
  const testsupport::SplitTrace kept = splitTrace(kTrace);
  // Equal halves return before any report is built.
  EXPECT_EQ(traceDifference("w", kept.wiring, kept.wiring, false, kTrace), "");

  // Two wiring lines swapped: each shown gone and come, the line between them as context.
  std::string swapped = kTrace;
  // 21 is the length of the whole line with its newline, so the replacement leaves the
  // neighbouring lines alone.
  swapped.replace(swapped.find("0.017 show"), 21, "0.017 hide PopupBook\n");
  // The search includes the time because the line changed just above now says `hide PopupBook`
  // too.
  swapped.replace(swapped.rfind("0.050 hide"), 21, "0.050 show PopupBook\n");
  // The single log line between the changes is too short a run to count as meeting again, which
  // takes three equal lines or both ends. The halves therefore meet only at their ends, and the
  // longest common run inside that stretch prints the log line as context.
  EXPECT_EQ(traceDifference("tests/traces/x.wiring.trace", kept.wiring, splitTrace(swapped).wiring,
                            false, swapped),
            "tests/traces/x.wiring.trace differs from line 3 (kept 5 lines, now 5):\n"
            "         1  0.000 scene 1\n"
            "         2  0.000 text color \"5000\"\n"
            "  -      3  0.017 show PopupBook\n"
            "  +      3  0.017 hide PopupBook\n"
            "         4  0.033 log \"rotation\"\n"
            "  -      5  0.050 hide PopupBook\n"
            "  +      5  0.050 show PopupBook\n"
            "  after the wiring event at wiring line 2: 0.000 text color \"5000\"\n");

  // A fade's constant: the motion line, and the wiring line written before it in the trace.
  std::string faded = kTrace;
  // The first "0.500" in the trace is the last value of the labelcolor line, the second motion
  // line.
  faded.replace(faded.find("0.500"), 5, "0.520");
  const std::string motion =
      traceDifference("m", kept.motion, splitTrace(faded).motion, true, faded);
  EXPECT_THAT(motion, HasSubstr("m differs from line 2 (kept 5 lines, now 5):\n"));
  EXPECT_THAT(motion, HasSubstr("  -      2  0.017 labelcolor Txt10plus 1.000 1.000 1.000 0.500\n"
                                "  +      2  0.017 labelcolor Txt10plus 1.000 1.000 1.000 0.520\n"
                                "         3  0.017 position Dog"));
  // The place is found by walking the whole trace to the second motion line. Three wiring lines
  // come before it: scene, text and show.
  EXPECT_THAT(motion, HasSubstr("after the wiring event at wiring line 3: 0.017 show PopupBook\n"));
  EXPECT_THAT(motion, Not(HasSubstr("and more differ"))) << "one line, and only it";

  // One line more, and a trace cut short.
  const std::string longer = kTrace + "0.067 sound soundBtntouch\n";
  // The kept half has no sixth line, so the end marker stands in for the removed line.
  EXPECT_THAT(traceDifference("w", kept.wiring, splitTrace(longer).wiring, false, longer),
              HasSubstr("  -         (the kept trace ends here)\n"
                        "  +      6  0.067 sound soundBtntouch\n"));
  // The cut falls before the log line, leaving three lines in each half. There is no fourth motion
  // line to stop at, so the walk runs to the end and reports the last wiring line, number 3.
  const std::string cut = kTrace.substr(0, kTrace.find("0.033"));
  EXPECT_THAT(traceDifference("m", kept.motion, splitTrace(cut).motion, true, cut),
              HasSubstr("  -      4  0.033 rotation efRotate 0.000 0.000 12.000\n"
                        "  -      5  0.033 scale efRotate 1.100 1.100 1.000\n"
                        "  +         (the trace ends here now)\n"
                        "  after the wiring event at wiring line 3: 0.017 show PopupBook\n"));

  // Two faults apart: the first is shown, and where the next one is.
  std::string more;
  for (const char* a : {"0.1", "0.2", "0.3", "0.4", "0.5"})
    more += "0.067 color Sparkle 1.000 1.000 1.000 " + std::string(a) + "\n";
  // The last four characters, "0.5" and its newline, are swapped for "0.6" and a newline.
  const std::string twice = faded + more.substr(0, more.size() - 4) + "0.6\n";
  EXPECT_THAT(
      traceDifference("m", splitTrace(kTrace + more).motion, splitTrace(twice).motion, true, twice),
      HasSubstr("and more differ after these, the next from kept line 10 (now line 10)\n"));
}

TEST(TraceCompare, WholeTracesAreComparedHalfByHalf) {
  EXPECT_EQ(testsupport::wholeTraceDifference("t", kTrace, kTrace), "");
  std::string faded = kTrace, shown = kTrace;
  faded.replace(faded.find("0.500"), 5, "0.520");
  shown.replace(shown.find("show PopupBook"), 14, "show PopupGallery");
  struct Case {
    // A reference, so the traces named in the list must outlive the loop; both are locals of the
    // test.
    const std::string& now;
    const char *differs, *same;
  };
  for (const Case& c : {Case{faded, "t, motion, differs from line 2", "t, wiring,"},
                        Case{shown, "t, wiring, differs from line 3", "t, motion,"}}) {
    const std::string difference = testsupport::wholeTraceDifference("t", kTrace, c.now);
    EXPECT_THAT(difference, HasSubstr(c.differs));
    // A half that matches adds nothing to the report, not even its heading. The commas in the
    // heading keep it distinct from the "after the wiring event" line that a motion difference
    // also prints.
    EXPECT_THAT(difference, Not(HasSubstr(c.same)));
  }
}

}  // namespace
