// A file store in a temporary directory of its own, for the benchmarks that measure real,
// synced writes. The directory goes when the benchmark is done.
#pragma once

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/common/data_dir.h"
#include "platform/common/file_prefs.h"

namespace bench {

// Runs `body(store)` on a fresh file store; a warning from the store (unless one is expected),
// or no directory to put it in, ends the benchmark with that error.
template <class Body>
void onScratchFileStore(benchmark::State& state, Body&& body, bool warningsExpected = false) {
  namespace fs = std::filesystem;
  std::string dir = (fs::temp_directory_path() / "heartwood-bench-XXXXXX").string();
  if (mkdtemp(dir.data()) == nullptr) {
    state.SkipWithError("cannot make a temporary directory");
    return;
  }
  {
    std::string warning;
    hw::FilePreferenceStore store((fs::path(dir) / hw::kPrefsFileName).string(),
                                  [&](const hw::StoreWarning& told) { warning = told.detail; });
    body(store);
    if (!warning.empty() && !warningsExpected) state.SkipWithError(warning.c_str());
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace bench
