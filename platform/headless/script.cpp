/*
 * Turns script text into a checked list of commands before any of it runs. parseScript reads a
 * line, tokenize splits it, and parseCommand takes the tokens in order through Args to fill one
 * Command. A BadLine thrown anywhere on that path is caught for that line and recorded with its
 * number, so one run reports many mistakes; only an overlong line or too many lines stop the
 * reading. A Tally passes the frame rate and frame total from line to line, because the limits
 * depend on earlier commands. CommandList packs the accepted commands and rebuilds each as it is
 * read.
 */
#include "platform/headless/script.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "game/content/words.h"
#include "platform/headless/trace.h"

namespace headless {
namespace {

// `quoted` keeps "12" apart from 12, which matters where a number or a quoted text is required. An
// empty text can come only from a quoted token, as a bare word holds at least one character.
struct Token {
  std::string text;
  bool quoted = false;
};

// Carries no line number, since the code that throws it does not know one; parseScript adds it in
// its catch. It is not a std::exception, so a handler for those would miss it.
struct BadLine {
  std::string message;
};

// Splits a line into bare words and quoted strings; a `#` outside quotes ends the line.
std::vector<Token> tokenize(std::string_view line) {
  std::vector<Token> tokens;
  size_t i = 0;
  // '\r' counts as space because readLine strips only '\n'; otherwise a script with CRLF line ends
  // would have a stray byte in the last word of its lines.
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (i < line.size()) {
    char c = line[i];
    if (space(c)) {
      ++i;
    } else if (c == '#') {
      break;
    } else if (c == '"') {
      Token t{{}, true};
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char d = line[i++];
        if (d == '"') {
          closed = true;
          break;
        }
        if (d != '\\') {
          t.text += d;
          continue;
        }
        // A backslash as the last byte has nothing to escape; leaving here with `closed` still
        // false reports the string as unterminated.
        if (i == line.size()) break;
        char e = line[i++];
        if (e == 'n') {
          t.text += '\n';
        } else if (e == '"' || e == '\\') {
          t.text += e;
        } else {
          throw BadLine{"unknown escape " + shown(std::string("\\") + e) + " in a string"};
        }
      }
      if (!closed) throw BadLine{"unterminated string"};
      // Refuses "a"b and "a""b", but lets a comment follow directly. The other way round is
      // allowed: a bare word stops at a quote, so ab"c" gives the two tokens ab and c.
      if (i < line.size() && !space(line[i]) && line[i] != '#')
        throw BadLine{"a string must be followed by a space"};
      tokens.push_back(std::move(t));
    } else {
      size_t start = i;
      while (i < line.size() && !space(line[i]) && line[i] != '#' && line[i] != '"') ++i;
      tokens.push_back({std::string(line.substr(start, i - start)), false});
    }
  }
  return tokens;
}

// Reads one command's arguments in turn, failing with a message that names what was wanted.
class Args {
 public:
  // Keeps a reference, so the tokens must outlive this object. `first` is at least 1 here, past
  // the command word, which also keeps last() within the vector.
  Args(const std::vector<Token>& tokens, size_t first) : tokens_(tokens), pos_(first) {}

  // The token most recently read, as written (for echoing expectations).
  const std::string& last() const { return tokens_[pos_ - 1].text; }

  std::string word(const char* what) { return next(what).text; }

  std::string quotedText(const char* what) {
    const Token& t = next(what);
    if (!t.quoted) throw BadLine{std::string(what) + " must be a quoted string"};
    return t.text;
  }

  // from_chars takes a leading minus but no plus, so "+5" is refused. For a number too big for
  // int64_t it still moves p past all the digits, so the first check lets it through and the
  // second reports it as out of range; v stays 0 then, which is why ec is tested as well as v.
  int64_t integer(const char* what, int64_t lo, int64_t hi) {
    const Token& t = next(what);
    int64_t v = 0;
    const char* end = t.text.data() + t.text.size();
    auto [p, ec] = std::from_chars(t.text.data(), end, v);
    if (t.quoted || ec == std::errc::invalid_argument || p != end)
      throw BadLine{std::string(what) + " must be a whole number, not " + shown(t.text)};
    if (ec == std::errc::result_out_of_range || v < lo || v > hi)
      throw BadLine{std::string(what) + " out of range: " + shown(t.text)};
    return v;
  }

  double real(const char* what, bool nonNegative = false) {
    const Token& t = next(what);
    const char* s = t.text.c_str();
    char* end = nullptr;
    double v = t.quoted || t.text.empty() ? NAN : std::strtod(s, &end);
    // strtod also takes hex, "inf" and "nan": only plain decimal numbers are allowed.
    bool plain = t.text.find_first_not_of("+-.0123456789eE") == std::string::npos;
    // The end test catches what the character test cannot: "1.2.3" has only allowed characters,
    // but strtod stops after "1.2". The finite test catches overflow such as "1e999", and the NAN
    // given to quoted or empty tokens.
    if (!plain || end != s + t.text.size() || !std::isfinite(v))
      throw BadLine{std::string(what) + " must be a number, not " + shown(t.text)};
    if (nonNegative && v < 0) throw BadLine{std::string(what) + " must not be negative"};
    return v;
  }

  // A number the engine takes as a float.
  double real32(const char* what) {
    // Checks only the range; the value comes back as the double that was read, not rounded to a
    // float.
    const double v = real(what);
    if (std::fabs(v) > std::numeric_limits<float>::max())
      throw BadLine{std::string(what) + " does not fit a float: " + shown(last())};
    return v;
  }

  bool yesNo(const char* what) {
    std::string w = word(what);
    if (w == "yes") return true;
    if (w == "no") return false;
    throw BadLine{std::string(what) + " must be yes or no, not " + shown(w)};
  }

  bool more() const { return pos_ < tokens_.size(); }
  // The next token's text, not read yet (more() must hold).
  const std::string& peek() const { return tokens_[pos_].text; }

  // Turns leftover arguments into an error instead of ignoring them.
  void end() const {
    if (more()) throw BadLine{"unexpected " + shown(tokens_[pos_].text)};
  }

 private:
  // The only place that moves pos_ on, so last() is the token this returned most recently. The
  // reference points into the caller's vector.
  const Token& next(const char* what) {
    if (pos_ >= tokens_.size()) throw BadLine{std::string("missing ") + what};
    return tokens_[pos_++];
  }

  const std::vector<Token>& tokens_;
  size_t pos_;
};

using Op = Command::Op;
// Numbers are kept as int64_t, but most commands limit them to what a 32-bit int holds.
constexpr int64_t kIntMin = std::numeric_limits<int32_t>::min();
constexpr int64_t kIntMax = std::numeric_limits<int32_t>::max();
// Failure messages give what was expected whole.
constexpr size_t kUncut = std::numeric_limits<size_t>::max();

// Besides the operands, builds `expected`, the wording a failure message shows. Numbers are taken
// from last() as written, so `expect pref k 007` is echoed as "pref k 007" while 7 is what is
// stored.
void parseExpect(Args& a, Command& c) {
  std::string kind = a.word("what to expect");
  if (kind == "scene") {
    c.op = Op::ExpectScene;
    c.number = a.integer("scene index", kIntMin, kIntMax);
    c.expected = "scene " + a.last();
  } else if (kind == "active" || kind == "enabled") {
    c.op = kind == "active" ? Op::ExpectActive : Op::ExpectEnabled;
    c.name = a.word("object name");
    c.flag = a.yesNo(kind.c_str());
    c.expected = kind + " " + shown(c.name, kUncut) + (c.flag ? " yes" : " no");
  } else if (kind == "text") {
    c.op = Op::ExpectText;
    c.name = a.word("object name");
    c.text = a.quotedText("text");
    // The order matters: quote first turns a line break into \n, then shown escapes the control
    // bytes that are left. Swapped, the break would become \x0A and quote would double its
    // backslash.
    c.expected = "text " + shown(c.name, kUncut) + " " + shown(quote(c.text), kUncut);
  } else if (kind == "pref") {
    c.op = Op::ExpectPref;
    c.name = a.word("key");
    c.number = a.integer("value", kIntMin, kIntMax);
    c.expected = "pref " + shown(c.name, kUncut) + " " + a.last();
  } else if (kind == "count") {
    c.op = Op::ExpectCount;
    c.name = a.word("object name");
    c.number = a.integer("count", 0, kIntMax);
    c.expected = "count " + shown(c.name, kUncut) + " " + a.last();
  } else if (kind == "alpha") {
    c.op = Op::ExpectAlpha;
    c.name = a.word("object name");
    c.values[0] = a.real("alpha");
    c.expected = "alpha " + shown(c.name, kUncut) + " " + a.last();
  } else if (kind == "position") {
    c.op = Op::ExpectPosition;
    c.name = a.word("object name");
    c.expected = "position " + shown(c.name, kUncut);
    for (int i = 0; i < 3; ++i) {
      c.values[i] = a.real("x, y and z");
      c.expected += " " + a.last();
    }
  } else {
    throw BadLine{"unknown expectation: expect " + shown(kind)};
  }
}

// What the lines so far add up to, for the limits on running time.
struct Tally {
  int64_t fps = 60;  // the runner's default
  int64_t frames = 0;
};

// `tokens` must not be empty; parseScript skips blank and comment lines first. Each branch sets
// only the fields its operation uses, and the rest keep the defaults of Command.
void parseCommand(const std::vector<Token>& tokens, Command& c, const Tally& tally) {
  if (tokens[0].quoted) throw BadLine{"a line must start with a command"};
  const std::string& cmd = tokens[0].text;
  Args a(tokens, 1);
  if (cmd == "seed") {
    c.op = Op::Seed;
    c.number = a.integer("seed", 0, std::numeric_limits<uint32_t>::max());
  } else if (cmd == "fps") {
    c.op = Op::Fps;
    c.number = a.integer("frame rate", 1, 100000);
  } else if (cmd == "lang") {
    c.op = Op::Lang;
    c.name = a.word("language code");
    if (!game::words::byCode(c.name)) throw BadLine{"no language " + c.name};
  } else if (cmd == "pref") {
    c.op = Op::Pref;
    c.name = a.word("key");
    c.number = a.integer("value", kIntMin, kIntMax);
  } else if (cmd == "trace") {
    c.op = Op::Trace;
    std::string m = a.word("trace mode");
    if (m == "default") {
      c.mode = TraceMode::Default;
    } else if (m == "all") {
      c.mode = TraceMode::All;
    } else if (m == "off") {
      c.mode = TraceMode::Off;
    } else {
      throw BadLine{"trace must be default, all or off, not " + shown(m)};
    }
  } else if (cmd == "load") {
    c.op = Op::Load;
    c.number = a.integer("scene index", kIntMin, kIntMax);
  } else if (cmd == "frames") {
    c.op = Op::Frames;
    c.number = a.integer("frame count", 0, kIntMax);
    // Tested apart from the range above so that the message can name the limit; a count beyond a
    // 32-bit int gets the plain out-of-range message.
    if (c.number > kMaxCommandFrames)
      throw BadLine{"frames runs at most " + std::to_string(kMaxCommandFrames) + " frames, not " +
                    a.last()};
  } else if (cmd == "wait") {
    c.op = Op::Wait;
    c.values[0] = a.real("seconds", true);
    // Compared as doubles, before anything is cast to an integer, so a huge wait cannot overflow
    // in framesOf. At 60 frames a second, 16666 seconds make 999,960 frames and pass; 16667 make
    // 1,000,020 and fail.
    if (c.values[0] * static_cast<double>(tally.fps) > static_cast<double>(kMaxCommandFrames))
      throw BadLine{"wait runs at most " + std::to_string(kMaxCommandFrames) + " frames; " +
                    shown(a.last()) + " seconds at " + std::to_string(tally.fps) +
                    " frames a second are more"};
  } else if (cmd == "press") {
    c.op = Op::Press;
    c.name = a.word("object name");
  } else if (cmd == "tap") {
    std::string first = a.word("a point or an object name");
    // The number of arguments decides: `tap 5` taps an object named 5, while `tap 5 7` taps a
    // point. A name with spaces therefore needs quotes.
    if (!a.more()) {
      c.op = Op::TapName;
      c.name = first;
    } else {
      c.op = Op::TapAt;
      // Starts again at the first argument, which `a` has already read as a word. The early return
      // is needed because `a` has not read y, and its end() would call it unexpected.
      Args point(tokens, 1);
      c.values[0] = point.real32("x");
      c.values[1] = point.real32("y");
      point.end();
      return;
    }
  } else if (cmd == "call") {
    c.op = Op::Call;
    std::string target = a.word("TYPE.OPERATION");
    // Splits at the first dot, so A.B.C gives the type A and the operation B.C.
    size_t dot = target.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == target.size())
      throw BadLine{"call needs TYPE.OPERATION, not " + shown(target)};
    c.name = target.substr(0, dot);
    c.text = target.substr(dot + 1);
  } else if (cmd == "start") {
    c.op = Op::Start;
    c.number = a.integer("scene index", kIntMin, kIntMax);
  } else if (cmd == "frame") {
    c.op = Op::FrameOf;
    c.values[0] = a.real("seconds", true);
  } else if (cmd == "pointer") {
    c.op = Op::Pointer;
    const std::string action = a.word("down, up or move");
    if (action == "down") {
      c.number = 0;
    } else if (action == "up") {
      c.number = 1;
    } else if (action == "move") {
      c.number = 2;
    } else {
      throw BadLine{"pointer needs down, up or move, not " + action};
    }
    c.values[0] = a.real32("x");
    c.values[1] = a.real32("y");
  } else if (cmd == "click") {
    c.op = Op::Click;
    c.name = a.word("object name");
    // Without a number the first object of that name is meant; counting starts at 1.
    c.number = a.more() ? a.integer("which of that name", 1, kIntMax) : 1;
  } else if (cmd == "screen") {
    c.op = Op::Screen;
    c.values[0] = a.real32("width");
    c.values[1] = a.real32("height");
    if (!(c.values[0] >= 0) || !(c.values[1] >= 0))
      throw BadLine{"a screen's width and height are not negative"};
    // The insets are all or none: anything but `turned` here must begin four numbers. Both `screen
    // 800 600 turned` and `screen 800 600 0 20 0 0 turned` are accepted.
    if (a.more() && a.peek() != "turned") {
      for (int i = 2; i < 6; ++i) c.values[i] = a.real32("insets left, top, right and bottom");
    }
    if (a.more()) {
      const std::string turned = a.word("turned");
      if (turned != "turned")
        throw BadLine{"screen ends with turned or nothing, not " + shown(turned)};
      c.flag = true;
    }
  } else if (cmd == "back") {
    c.op = Op::Back;
  } else if (cmd == "developer") {
    c.op = Op::Developer;
    c.flag = a.yesNo("developer");
  } else if (cmd == "advert") {
    std::string what = a.word("ready, result or stand-in");
    if (what == "stand-in") {
      c.op = Op::AdvertStandIn;
    } else if (what == "ready") {
      c.op = Op::AdvertReady;
      c.flag = a.yesNo("advert ready");
    } else if (what == "result") {
      c.op = Op::AdvertResult;
      std::string r = a.word("advert result");
      if (r == "finished") {
        c.result = hw::AdvertResult::Finished;
      } else if (r == "skipped") {
        c.result = hw::AdvertResult::Skipped;
      } else if (r == "failed") {
        c.result = hw::AdvertResult::Failed;
      } else {
        throw BadLine{"advert result must be finished, skipped or failed, not " + shown(r)};
      }
    } else {
      throw BadLine{"advert needs ready, result or stand-in, not " + shown(what)};
    }
  } else if (cmd == "expect") {
    parseExpect(a, c);
  } else {
    throw BadLine{"unknown command " + shown(cmd)};
  }
  // Checks for leftovers on behalf of every branch that falls through to here, so a new command
  // need not do it.
  a.end();
}

}  // namespace

namespace {

// How many frames a command runs, at most.
int64_t framesOf(const Command& c, int64_t fps) {
  switch (c.op) {
    case Op::Frames:
      return c.number;
    case Op::Wait:
      // Rounds up and adds one, to stay on the high side: `wait 0.5` at 60 frames a second counts
      // 30 + 1 = 31, and `wait 0` counts 1.
      return static_cast<int64_t>(std::ceil(c.values[0] * static_cast<double>(fps))) + 1;
    case Op::Load:
    case Op::Start:  // a scene load costs what a frame does
    case Op::Press:
    case Op::FrameOf:
      return 1;
    case Op::TapAt:
    case Op::TapName:
      return 2;
    default:
      // A `call` or a `back` may load a scene too, but that shows only as the script runs, so
      // neither adds to the total here.
      return 0;
  }
}

enum class Read { Line, TooLong, End };

// One line, without its end; a line longer than kMaxLineBytes ends the reading there (the
// rest of it may never end: a device with no line ends).
Read readLine(std::istream& in, std::string& line) {
  line.clear();
  // Reads the buffer directly, which leaves the stream's state alone; that is why eofbit is set by
  // hand below.
  std::streambuf* buf = in.rdbuf();
  bool any = false;
  for (;;) {
    // Kept as an int so that the byte 0xFF is not mistaken for the end of the input.
    const int c = buf->sbumpc();
    if (c == std::char_traits<char>::eof()) {
      in.setstate(std::ios::eofbit);
      // A last line without a line end still counts as a line, while a final '\n' does not produce
      // an empty one after it.
      if (!any) return Read::End;
      break;
    }
    any = true;
    if (c == '\n') break;
    // Tested after the line end and before the byte is added, so a line of exactly kMaxLineBytes
    // bytes passes and the next byte makes it too long.
    if (line.size() == kMaxLineBytes) return Read::TooLong;
    line += static_cast<char>(c);
  }
  return Read::Line;
}

}  // namespace

ParsedScript parseScript(std::istream& in) {
  ParsedScript out;
  // Beyond kMaxErrors, errors are only counted, so a file that is no script at all cannot fill
  // memory with messages.
  auto bad = [&out](int number, std::string message) {
    if (out.errors.size() < kMaxErrors) {
      out.errors.push_back({number, std::move(message)});
    } else {
      ++out.moreErrors;
    }
  };
  // readLine uses the buffer without a check, so a stream that has none ends here as an empty
  // script without errors.
  if (!in.rdbuf()) return out;
  Tally tally;
  bool overRun = false;  // said once
  std::string line;
  for (int number = 1;; ++number) {
    const Read read = readLine(in, line);
    if (read == Read::End) break;
    // Comes after the test for the end, so a script of exactly kMaxLines lines is accepted.
    if (number > kMaxLines) {
      bad(number, "a script has at most " + std::to_string(kMaxLines) + " lines");
      break;
    }
    if (read == Read::TooLong) {
      bad(number, "a line has at most " + std::to_string(kMaxLineBytes) +
                      " bytes; the script is not read past it");
      break;
    }
    try {
      std::vector<Token> tokens = tokenize(line);
      if (tokens.empty()) continue;
      Command c;
      c.line = number;
      parseCommand(tokens, c, tally);
      // Takes effect for the lines after this one: a later `wait` is measured at the new rate,
      // earlier ones keep theirs.
      if (c.op == Op::Fps) tally.fps = c.number;
      tally.frames += framesOf(c, tally.fps);
      // Thrown inside the try so that it is recorded like any other bad line. The flag is set
      // first, as the total stays over the limit for the rest of the script.
      if (tally.frames > kMaxScriptFrames && !overRun) {
        overRun = true;
        throw BadLine{"the script runs more than " + std::to_string(kMaxScriptFrames) +
                      " frames in all"};
      }
      // Commands accepted before the first error stay in the list, so it is the whole script only
      // when `errors` is empty.
      if (out.errors.empty()) out.commands.push_back(c);  // a bad script never runs
    } catch (const BadLine& bad_line) {
      bad(number, bad_line.message);
    }
  }
  out.frames = tally.frames;
  return out;
}

void CommandList::push_back(const Command& c) {
  Packed p{};
  p.number = c.number;
  p.value = c.values[0];
  p.line = c.line;
  p.op = c.op;
  // Bit 0 is the flag, bits 1 and 2 the mode, bits 3 and 4 the result; a set flag with
  // TraceMode::Off gives 1 | 2 << 1 = 5 in the low three bits. Two bits hold values up to 3, and
  // operator[] must unpack with the same shifts.
  p.bits = static_cast<uint8_t>((c.flag ? 1 : 0) | static_cast<int>(c.mode) << 1 |
                                static_cast<int>(c.result) << 3);
  // Finds the last further value worth storing. A pointer at (10, 0) stores none and one at (10,
  // 20) stores one; a screen whose only inset is the bottom one stores all five, zeros included.
  // The signbit test keeps a -0.0, which equals 0 but would come back as +0.
  int more = 5;
  while (more > 0 && c.values[more] == 0 && !std::signbit(c.values[more])) --more;
  p.moreValues = static_cast<uint8_t>(more);
  p.valuesAt = more ? static_cast<uint32_t>(values_.size()) : kNone;
  for (int i = 1; i <= more; ++i) values_.push_back(c.values[i]);
  p.wordsAt = kNone;
  if (!c.name.empty() || !c.text.empty() || !c.expected.empty()) {
    // Both this index and text_.size() below are taken before anything is appended, so they point
    // at the start of the new entry.
    p.wordsAt = static_cast<uint32_t>(words_.size());
    words_.push_back({text_.size(), static_cast<uint32_t>(c.name.size()),
                      static_cast<uint32_t>(c.text.size()),
                      static_cast<uint32_t>(c.expected.size())});
    text_ += c.name;
    text_ += c.text;
    text_ += c.expected;
  }
  packed_.push_back(p);
}

// Returns a new Command by value, so changing it does not change the list. The index is not
// checked and must be below size().
Command CommandList::operator[](size_t i) const {
  const Packed& p = packed_[i];
  Command c;
  c.op = p.op;
  c.line = p.line;
  c.number = p.number;
  c.values[0] = p.value;
  // Shifted by one because values[0] travels in the packed record. With no further values the loop
  // does not run, and valuesAt, then kNone, is not used.
  for (int k = 0; k < p.moreValues; ++k) c.values[k + 1] = values_[p.valuesAt + k];
  c.flag = p.bits & 1;
  c.mode = static_cast<TraceMode>((p.bits >> 1) & 3);
  c.result = static_cast<hw::AdvertResult>((p.bits >> 3) & 3);
  if (p.wordsAt != kNone) {
    const Words& w = words_[p.wordsAt];
    c.name = text_.substr(w.at, w.name);
    c.text = text_.substr(w.at + w.name, w.text);
    c.expected = text_.substr(w.at + w.name + w.text, w.expected);
  }
  return c;
}

std::string shown(std::string_view text, size_t cut) {
  std::string out;
  auto escape = [&out](unsigned char b) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02X", b);
    out += hex;
  };
  size_t i = 0;
  while (i < text.size()) {
    // The cut is tested against the output before each character, so no character or escape is
    // split. The result can therefore pass `cut` by up to three bytes, plus the dots.
    if (out.size() >= cut) {
      out += "...";
      break;
    }
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      if (b < 0x20 || b == 0x7F) {
        escape(b);
      } else {
        out += static_cast<char>(b);
      }
      ++i;
      continue;
    }
    // A whole UTF-8 character passes (except the C1 controls); any other byte is escaped.
    const size_t length = b >= 0xF0 && b <= 0xF4  ? 4
                          : b >= 0xE0             ? 3
                          : b >= 0xC2 && b < 0xE0 ? 2
                                                  : 0;
    // The table above gives 3 for 0xF5 and higher as well, which cannot start a character; the
    // last test removes them. The length test comes before the loop so that it does not read past
    // the end of a cut-off character.
    bool whole = length > 0 && i + length <= text.size() && b < 0xF5;
    for (size_t k = 1; whole && k < length; ++k)
      whole = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    if (whole && length == 2 && b == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0)
      whole = false;  // U+0080..U+009F
    if (whole && length == 3) {
      const auto n = static_cast<unsigned char>(text[i + 1]);
      // E0 80 80 would be a longer spelling of a smaller code, and ED A0 80 is the surrogate
      // U+D800; neither is valid UTF-8.
      if ((b == 0xE0 && n < 0xA0) || (b == 0xED && n >= 0xA0))
        whole = false;  // overlong, surrogate
    }
    if (whole && length == 4) {
      const auto n = static_cast<unsigned char>(text[i + 1]);
      // F0 followed by less than 90 is again an overlong form, and F4 90 would lie above U+10FFFF,
      // the last code point.
      if ((b == 0xF0 && n < 0x90) || (b == 0xF4 && n >= 0x90)) whole = false;
    }
    if (whole) {
      out.append(text.substr(i, length));
      i += length;
    } else {
      // Only this byte is escaped and the next is judged afresh, so a broken character does not
      // swallow what follows: the bytes E2 82 41 come out as \xE2\x82A.
      escape(b);
      ++i;
    }
  }
  return out;
}

}  // namespace headless
