// The runner's script language: one command a line, `#` starts a comment, strings in double
// quotes with \n, \" and \\ escapes. A script is parsed whole before any of it runs.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "engine/advert.h"

namespace headless {

enum class TraceMode { Default, All, Off };

struct Command {
  enum class Op {
    Seed,            // number
    Fps,             // number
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
  };

  Op op = Op::Frames;
  int line = 0;
  std::string name;
  std::string text;
  int64_t number = 0;
  double values[3] = {0, 0, 0};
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

struct ParsedScript {
  std::vector<Command> commands;
  std::vector<ScriptError> errors;  // every bad line, in order; the script runs only if none
};

ParsedScript parseScript(std::istream& in);

}  // namespace headless
