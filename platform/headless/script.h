// The runner's script language: one command a line, `#` starts a comment, strings in double
// quotes with \n, \" and \\ escapes. A script is parsed whole before any of it runs.
//
// Its limits, each an error at its line rather than a run without end:
//   - at most kMaxLines lines, each at most kMaxLineBytes bytes long (a longer line is an
//     error at its line, and the script is read no further);
//   - `frames N` and `wait S` run at most kMaxCommandFrames frames each (for a wait, at the
//     frame rate in force there), and the whole script at most kMaxScriptFrames, where a
//     scene load counts as a frame: a `load` or a `start`, and as it runs, a `call` or a
//     `back` that loads one;
//   - a `tap` point fits a float.
// What an error message echoes of the script has its control bytes and broken UTF-8 escaped
// (\xNN) and is cut after kShownBytes bytes.
#pragma once

#include <cstdint>
#include <deque>
#include <istream>
#include <string>
#include <vector>

#include "engine/advert.h"

namespace headless {

inline constexpr int kMaxLines = 10'000'000;
inline constexpr size_t kMaxLineBytes = 65'536;
inline constexpr int64_t kMaxCommandFrames = 1'000'000;
inline constexpr int64_t kMaxScriptFrames = 10'000'000;
inline constexpr size_t kShownBytes = 64;

enum class TraceMode { Default, All, Off };

struct Command {
  enum class Op : uint8_t {
    Seed,            // number
    Fps,             // number
    Lang,            // name: a language's code
    Pref,            // name: key; number
    Trace,           // mode
    Load,            // number: scene index
    Frames,          // number
    Wait,            // values[0]: seconds
    Press,           // name
    TapAt,           // values[0..1]
    TapName,         // name
    Call,            // name: behaviour type; text: operation
    AdvertReady,     // flag
    AdvertResult,    // result
    ExpectScene,     // number
    ExpectActive,    // name; flag
    ExpectEnabled,   // name; flag
    ExpectText,      // name; text
    ExpectPref,      // name: key; number
    ExpectCount,     // name; number
    ExpectAlpha,     // name; values[0]
    ExpectPosition,  // name; values[0..2]
    // What a replay needs to play a window's or a browser's frames exactly.
    Start,          // number: scene index; no frame runs
    FrameOf,        // values[0]: seconds
    Pointer,        // number: 0 down, 1 up, 2 move; values[0..1]
    Back,           //
    Developer,      // flag
    AdvertStandIn,  //
    Click,          // name; number: which of the objects so named, from 1, in the scene's order
    Screen,         // values[0..1]: width, height; values[2..5]: insets; flag: turned
  };

  Op op = Op::Frames;
  int line = 0;
  std::string name;
  std::string text;
  int64_t number = 0;
  double values[6] = {0, 0, 0, 0, 0, 0};
  bool flag = false;
  TraceMode mode = TraceMode::Default;
  hw::AdvertResult result = hw::AdvertResult::Finished;
  // For an expectation: what it asks for, as failure messages show it ("text Title \"Hi\"").
  std::string expected;
};

struct ScriptError {
  int line;
  std::string message;
};

inline constexpr size_t kMaxErrors = 100;

// The commands of a parsed script, kept small: most lines (a frame, a pointer, a back) hold a
// number or two, so each takes a few dozen bytes here, its words and further numbers apart,
// and is made whole again as it is read. Memory grows with the script's lines and bytes, which
// the limits above bound.
class CommandList {
 public:
  void push_back(const Command& c);
  size_t size() const { return packed_.size(); }
  bool empty() const { return packed_.empty(); }
  Command operator[](size_t i) const;

  class Iterator {
   public:
    Command operator*() const { return (*list_)[at_]; }
    Iterator& operator++() {
      ++at_;
      return *this;
    }
    bool operator!=(const Iterator& other) const { return at_ != other.at_; }

   private:
    friend class CommandList;
    Iterator(const CommandList* list, size_t at) : list_(list), at_(at) {}
    const CommandList* list_;
    size_t at_;
  };
  Iterator begin() const { return {this, 0}; }
  Iterator end() const { return {this, size()}; }

 private:
  static constexpr uint32_t kNone = UINT32_MAX;
  struct Packed {
    int64_t number;
    double value;  // values[0]
    int32_t line;
    Command::Op op;
    uint8_t bits;        // flag, mode and result
    uint8_t moreValues;  // of values[1..5], all up to the last that is not 0
    uint8_t padding = 0;
    uint32_t valuesAt;  // in values_, when there are more
    uint32_t wordsAt;   // in words_, or kNone
  };
  struct Words {
    size_t at;  // in text_: the name, the text and what is expected, one after another
    uint32_t name, text, expected;
  };
  std::deque<Packed> packed_;
  std::deque<double> values_;
  std::deque<Words> words_;
  std::string text_;
};

struct ParsedScript {
  CommandList commands;
  // The first kMaxErrors bad lines, in order; the script runs only if there are none.
  std::vector<ScriptError> errors;
  size_t moreErrors = 0;  // bad lines after those
  int64_t frames = 0;     // the frames its lines run at most, scene loads counted as frames
};

ParsedScript parseScript(std::istream& in);

// A piece of the script as an error message shows it: control bytes and what is not UTF-8
// as \xNN, cut after `cut` bytes with "...".
std::string shown(std::string_view text, size_t cut = kShownBytes);

}  // namespace headless
