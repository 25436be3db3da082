// Comparing a trace with the one kept for it, so that a difference says what broke.
//
// A whole trace (`trace all`) is kept as two files: its wiring, the lines `trace default`
// writes (scenes, shows and hides, texts, logs, sounds, saves, clones...), and its motion, the
// colour, alpha, position, rotation and scale writes that `trace all` adds, which change with
// any timing. Each line stays as the runner wrote it, in its order within its own file; a
// timing change then re-records the motion alone, and a broken rule shows among a few hundred
// named events rather than at line 3,000 of a sparkle's fades.
#pragma once

#include <algorithm>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

inline std::vector<std::string_view> traceLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// A motion line: "T color ...", "T labelcolor ...", "T position ...", "T rotation ...",
// "T scale ...".
inline bool isMotion(std::string_view line) {
  const size_t start = line.find(' ');
  if (start == std::string_view::npos) return false;
  const std::string_view event = line.substr(start + 1, line.find(' ', start + 1) - start - 1);
  for (std::string_view m : {"color", "labelcolor", "position", "rotation", "scale"})
    if (event == m) return true;
  return false;
}

struct SplitTrace {
  std::string wiring, motion;
};

inline SplitTrace splitTrace(std::string_view trace) {
  SplitTrace split;
  for (std::string_view line : traceLines(trace)) {
    std::string& to = isMotion(line) ? split.motion : split.wiring;
    to.append(line);
    to += '\n';
  }
  return split;
}

namespace detail {

inline void numbered(std::ostringstream& out, const char* mark, size_t index,
                     std::string_view line) {
  out << "  " << mark << ' ';
  out.width(6);
  out << index + 1 << "  " << line << '\n';
}

// The wiring line last written before the `nth` (from 0) motion line of `whole`, or before
// its end, and its index among the wiring lines; "" when there is none.
struct WiringLine {
  std::string_view line;
  size_t index = 0;
};
inline WiringLine wiringBefore(const std::vector<std::string_view>& whole, size_t nth) {
  WiringLine last;
  size_t seen = 0, wiring = 0;
  for (std::string_view line : whole) {
    if (!isMotion(line)) {
      last = {line, wiring++};
    } else if (seen++ == nth) {
      break;
    }
  }
  return last;
}

}  // namespace detail

// Empty when `now` is `kept`; otherwise the first difference, as
//   <what> differs from line N (kept K lines, now M):
//          N-3  context
//     -      N  a kept line that is not there now
//     +      N  a line written now in its place
//          ...  context after, where the two agree again
//     and more differ after these, the next from kept line L (now line M)
//     after the wiring event at wiring line W: <the wiring line written last before it>
// `whole` is the whole trace written now, for the wiring event before a motion line.
inline std::string traceDifference(std::string_view what, std::string_view kept,
                                   std::string_view now, bool motion, std::string_view whole) {
  if (kept == now) return "";
  const auto a = traceLines(kept), b = traceLines(now);
  size_t first = 0;
  while (first < a.size() && first < b.size() && a[first] == b[first]) ++first;

  // Where the two meet again: the fewest lines left out of either, so that three lines (or
  // both ends) agree after them.
  constexpr size_t kLook = 40, kAgree = 3;
  const auto agree = [&](size_t i, size_t j) {
    for (size_t k = 0; k < kAgree; ++k, ++i, ++j) {
      if (i >= a.size() || j >= b.size()) return i >= a.size() && j >= b.size();
      if (a[i] != b[j]) return false;
    }
    return true;
  };
  size_t skipA = std::min(a.size() - first, size_t{8}),
         skipB = std::min(b.size() - first, size_t{8});
  bool met = false;
  for (size_t total = 1; !met && total <= 2 * kLook; ++total) {
    for (size_t i = 0; i <= total && !met; ++i) {
      const size_t j = total - i;
      if (first + i > a.size() || first + j > b.size()) continue;
      if (agree(first + i, first + j)) skipA = i, skipB = j, met = true;
    }
  }

  std::ostringstream out;
  out << what << " differs from line " << first + 1 << " (kept " << a.size() << " lines, now "
      << b.size() << "):\n";
  constexpr size_t kContext = 3;
  for (size_t i = first > kContext ? first - kContext : 0; i < first; ++i)
    detail::numbered(out, " ", i, a[i]);
  // Between there and where they meet, the lines both hold (the longest run in common) as
  // context, so that a line moved shows as one line gone and one come.
  std::vector<std::vector<size_t>> common(skipA + 1, std::vector<size_t>(skipB + 1, 0));
  for (size_t i = skipA; i-- > 0;)
    for (size_t j = skipB; j-- > 0;)
      common[i][j] = a[first + i] == b[first + j] ? common[i + 1][j + 1] + 1
                                                  : std::max(common[i + 1][j], common[i][j + 1]);
  if (first == a.size()) out << "  -         (the kept trace ends here)\n";
  for (size_t i = 0, j = 0; i < skipA || j < skipB;) {
    if (i < skipA && j < skipB && a[first + i] == b[first + j]) {
      detail::numbered(out, " ", first + i++, b[first + j++]);
    } else if (i < skipA && (j == skipB || common[i + 1][j] >= common[i][j + 1])) {
      detail::numbered(out, "-", first + i, a[first + i]);
      ++i;
    } else {
      detail::numbered(out, "+", first + j, b[first + j]);
      ++j;
    }
  }
  if (first == b.size()) out << "  +         (the trace ends here now)\n";
  if (met) {
    const size_t i = first + skipA, j = first + skipB;
    for (size_t k = i; k < std::min(a.size(), i + kContext); ++k)
      detail::numbered(out, " ", k, a[k]);
    size_t n = 0;
    while (i + n < a.size() && j + n < b.size() && a[i + n] == b[j + n]) ++n;
    if (i + n < a.size() || j + n < b.size())
      out << "  and more differ after these, the next from kept line " << i + n + 1 << " (now line "
          << j + n + 1 << ")\n";
  } else {
    out << "  and more differ after these\n";
  }
  detail::WiringLine before;
  if (!motion && first > 0) before = {b[first - 1], first - 1};
  if (motion) before = detail::wiringBefore(traceLines(whole), first);
  if (before.line.empty()) {
    out << "  after no wiring event: it is the start\n";
  } else {
    out << "  after the wiring event at wiring line " << before.index + 1 << ": " << before.line
        << '\n';
  }
  return out.str();
}

// Two whole traces compared as the golden ones are: their wiring, then their motion, each
// difference told as above under "<what>, wiring" or "<what>, motion"; empty when the same.
inline std::string wholeTraceDifference(std::string_view what, std::string_view kept,
                                        std::string_view now) {
  if (kept == now) return "";
  const SplitTrace a = splitTrace(kept), b = splitTrace(now);
  const std::string name(what);
  return traceDifference(name + ", wiring,", a.wiring, b.wiring, false, now) +
         traceDifference(name + ", motion,", a.motion, b.motion, true, now);
}

}  // namespace testsupport
