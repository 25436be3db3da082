#include "platform/headless/script.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "platform/headless/trace.h"

namespace headless {
namespace {

struct Token {
  std::string text;
  bool quoted = false;
};

struct BadLine {
  std::string message;
};

// Splits a line into bare words and quoted strings; a `#` outside quotes ends the line.
std::vector<Token> tokenize(std::string_view line) {
  std::vector<Token> tokens;
  size_t i = 0;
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
        if (i == line.size()) break;
        char e = line[i++];
        if (e == 'n') {
          t.text += '\n';
        } else if (e == '"' || e == '\\') {
          t.text += e;
        } else {
          throw BadLine{std::string("unknown escape \\") + e + " in a string"};
        }
      }
      if (!closed) throw BadLine{"unterminated string"};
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
  Args(const std::vector<Token>& tokens, size_t first) : tokens_(tokens), pos_(first) {}

  // The token most recently read, as written (for echoing expectations).
  const std::string& last() const { return tokens_[pos_ - 1].text; }

  std::string word(const char* what) { return next(what).text; }

  std::string quotedText(const char* what) {
    const Token& t = next(what);
    if (!t.quoted) throw BadLine{std::string(what) + " must be a quoted string"};
    return t.text;
  }

  int64_t integer(const char* what, int64_t lo, int64_t hi) {
    const Token& t = next(what);
    int64_t v = 0;
    const char* end = t.text.data() + t.text.size();
    auto [p, ec] = std::from_chars(t.text.data(), end, v);
    if (t.quoted || ec == std::errc::invalid_argument || p != end)
      throw BadLine{std::string(what) + " must be a whole number, not " + t.text};
    if (ec == std::errc::result_out_of_range || v < lo || v > hi)
      throw BadLine{std::string(what) + " out of range: " + t.text};
    return v;
  }

  double real(const char* what, bool nonNegative = false) {
    const Token& t = next(what);
    const char* s = t.text.c_str();
    char* end = nullptr;
    double v = t.quoted || t.text.empty() ? NAN : std::strtod(s, &end);
    // strtod also takes hex, "inf" and "nan": only plain decimal numbers are allowed.
    bool plain = t.text.find_first_not_of("+-.0123456789eE") == std::string::npos;
    if (!plain || end != s + t.text.size() || !std::isfinite(v))
      throw BadLine{std::string(what) + " must be a number, not " + t.text};
    if (nonNegative && v < 0) throw BadLine{std::string(what) + " must not be negative"};
    return v;
  }

  bool yesNo(const char* what) {
    std::string w = word(what);
    if (w == "yes") return true;
    if (w == "no") return false;
    throw BadLine{std::string(what) + " must be yes or no, not " + w};
  }

  bool more() const { return pos_ < tokens_.size(); }

  void end() const {
    if (more()) throw BadLine{"unexpected " + tokens_[pos_].text};
  }

 private:
  const Token& next(const char* what) {
    if (pos_ >= tokens_.size()) throw BadLine{std::string("missing ") + what};
    return tokens_[pos_++];
  }

  const std::vector<Token>& tokens_;
  size_t pos_;
};

using Op = Command::Op;
constexpr int64_t kIntMin = std::numeric_limits<int32_t>::min();
constexpr int64_t kIntMax = std::numeric_limits<int32_t>::max();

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
    c.expected = kind + " " + c.name + (c.flag ? " yes" : " no");
  } else if (kind == "text") {
    c.op = Op::ExpectText;
    c.name = a.word("object name");
    c.text = a.quotedText("text");
    c.expected = "text " + c.name + " " + quote(c.text);
  } else if (kind == "pref") {
    c.op = Op::ExpectPref;
    c.name = a.word("key");
    c.number = a.integer("value", kIntMin, kIntMax);
    c.expected = "pref " + c.name + " " + a.last();
  } else if (kind == "count") {
    c.op = Op::ExpectCount;
    c.name = a.word("object name");
    c.number = a.integer("count", 0, kIntMax);
    c.expected = "count " + c.name + " " + a.last();
  } else if (kind == "alpha") {
    c.op = Op::ExpectAlpha;
    c.name = a.word("object name");
    c.values[0] = a.real("alpha");
    c.expected = "alpha " + c.name + " " + a.last();
  } else if (kind == "position") {
    c.op = Op::ExpectPosition;
    c.name = a.word("object name");
    c.expected = "position " + c.name;
    for (int i = 0; i < 3; ++i) {
      c.values[i] = a.real("x, y and z");
      c.expected += " " + a.last();
    }
  } else {
    throw BadLine{"unknown expectation: expect " + kind};
  }
}

void parseCommand(const std::vector<Token>& tokens, Command& c) {
  if (tokens[0].quoted) throw BadLine{"a line must start with a command"};
  const std::string& cmd = tokens[0].text;
  Args a(tokens, 1);
  if (cmd == "seed") {
    c.op = Op::Seed;
    c.number = a.integer("seed", 0, std::numeric_limits<uint32_t>::max());
  } else if (cmd == "fps") {
    c.op = Op::Fps;
    c.number = a.integer("frame rate", 1, 100000);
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
      throw BadLine{"trace must be default, all or off, not " + m};
    }
  } else if (cmd == "load") {
    c.op = Op::Load;
    c.number = a.integer("scene index", kIntMin, kIntMax);
  } else if (cmd == "frames") {
    c.op = Op::Frames;
    c.number = a.integer("frame count", 0, kIntMax);
  } else if (cmd == "wait") {
    c.op = Op::Wait;
    c.values[0] = a.real("seconds", true);
  } else if (cmd == "press") {
    c.op = Op::Press;
    c.name = a.word("object name");
  } else if (cmd == "tap") {
    std::string first = a.word("a point or an object name");
    if (!a.more()) {
      c.op = Op::TapName;
      c.name = first;
    } else {
      c.op = Op::TapAt;
      Args point(tokens, 1);
      c.values[0] = point.real("x");
      c.values[1] = point.real("y");
      point.end();
      return;
    }
  } else if (cmd == "call") {
    c.op = Op::Call;
    std::string target = a.word("TYPE.OPERATION");
    size_t dot = target.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == target.size())
      throw BadLine{"call needs TYPE.OPERATION, not " + target};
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
    c.values[0] = a.real("x");
    c.values[1] = a.real("y");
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
        throw BadLine{"advert result must be finished, skipped or failed, not " + r};
      }
    } else {
      throw BadLine{"advert needs ready, result or stand-in, not " + what};
    }
  } else if (cmd == "expect") {
    parseExpect(a, c);
  } else {
    throw BadLine{"unknown command " + cmd};
  }
  a.end();
}

}  // namespace

ParsedScript parseScript(std::istream& in) {
  ParsedScript out;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    try {
      std::vector<Token> tokens = tokenize(line);
      if (tokens.empty()) continue;
      Command c;
      c.line = number;
      parseCommand(tokens, c);
      out.commands.push_back(std::move(c));
    } catch (const BadLine& bad) {
      out.errors.push_back({number, bad.message});
    }
  }
  return out;
}

}  // namespace headless
