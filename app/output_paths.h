// Where the program writes, kept off the saved game: `--export`, `--trace`, `--record` and
// `--screenshot` are checked before anything is opened, and every write to them is checked to
// the end.
//
// An output is refused when it names one of a data directory's own files: the saved game
// (heartwood.db), the window's settings.db, their -wal, -shm and -journal companions, the
// copies a repair sets aside ("<file>.bad-..." and their ".new"), and heartwood.lock. It names
// one when it is the same file (device and inode, through any link) or has such a name in the
// data directory, whether or not that file exists yet. The record and the trace may not name
// one file either.
//
// `writeWhole` puts an export in place: a regular or new file through a temporary file beside
// it and a rename, so a cut write leaves the old file whole; standard output, pipes and devices
// are written in place. A write, flush or close that fails is said, and the caller exits
// non-zero.
//
// The standard streams: a program started with one closed would hand its number to the next
// file it opens (the lock or the saved game), and its output would go there. `guardStandardStreams`
// puts /dev/null on a closed one first, and remembers that standard output was closed, so that
// an output meant for it is refused.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace app {

struct Outputs {
  std::optional<std::string> exportTo;  // "-" for standard output
  std::optional<std::string> trace;     // none: standard output, headless
  std::optional<std::string> record;
  std::optional<std::string> screenshot;
  bool traceToStdout = false;  // a headless run without --trace
};

// Call first in main.
void guardStandardStreams();

// Empty when every output may be written; else why not, in a sentence. `dataDirs` are the
// directories whose files are kept out (the one played on, and the default one).
std::string refuseOutputs(const Outputs& outputs, const std::vector<std::string>& dataDirs);

// Writes `text` whole to `path` ("-": `out`); false with the reason in `error`.
bool writeWhole(const std::string& path, std::string_view text, std::ostream& out,
                std::string& error);

// After the last write to a trace or record stream: flushes it and says whether every write
// reached it; `what` names it in the reason ("the trace to play.trace").
bool finishOutput(std::ostream& stream, const std::string& what, std::string& error);

}  // namespace app
