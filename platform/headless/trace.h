// The runner's trace: one line per event the engine reports, `T EVENT ARGS`, T the game time of
// the frame with three decimals.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "engine/events.h"
#include "platform/headless/script.h"

namespace headless {

// A string in double quotes, with \n, \" and \\ escaped as scripts write them.
std::string quote(std::string_view s);
// A number with three decimals; never "-0.000".
std::string fixed3(double v);

// How a line gives a text or a log line: quoted and escaped as the trace prints it, or as the
// game wrote it (so a test can match a text with a line break in it as it stands in the code).
enum class Texts { Quoted, AsWritten };

// One engine event in the trace's words, without its time: "show NAME", "text NAME \"TEXT\"",
// "color NAME R G B A", ... Whether placement and colour writes are wanted is the sink's
// choice; this gives their lines all the same.
std::string eventLine(const hw::Event& event, Texts texts = Texts::Quoted);

class TraceSink : public hw::EventSink {
 public:
  explicit TraceSink(std::ostream& out) : out_(out) {}

  void setMode(TraceMode mode) { mode_ = mode; }
  TraceMode mode() const { return mode_; }

  void onEvent(const hw::Event& event) override;
  bool wantsDetail() const override { return mode_ == TraceMode::All; }

  // A line of the runner's own (e.g. an ignored press), at game time `time`.
  void note(double time, std::string_view line);

 private:
  void write(double time, const std::string& line);

  std::ostream& out_;
  TraceMode mode_ = TraceMode::Default;
};

}  // namespace headless
