// The native tests' stand-in for emscripten's EM_JS: each function written in JavaScript for
// the page is only declared here, with C linkage, and the test that links the file defines it
// over a browser of its own making (tests/web_local_store_test.cpp).
#pragma once

#define EM_JS(ret, name, params, ...) extern "C" ret name params
