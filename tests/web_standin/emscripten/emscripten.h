// The native tests' stand-in for emscripten's main header: only what the web build's plain
// C++ files use of it.
#pragma once

#include "emscripten/em_js.h"

#define EMSCRIPTEN_KEEPALIVE
