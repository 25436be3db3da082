// One preference write: to the file store (a committed, fully synced transaction) and, for
// comparison, to the in-memory store.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/file_prefs.h"
#include "engine/prefs.h"

namespace {

namespace fs = std::filesystem;

void BM_FileStoreWrite(benchmark::State& state) {
  std::string dir = (fs::temp_directory_path() / "heartwood-bench-XXXXXX").string();
  if (mkdtemp(dir.data()) == nullptr) {
    state.SkipWithError("cannot make a temporary directory");
    return;
  }
  {
    std::string warning;
    hw::FilePreferenceStore store((fs::path(dir) / hw::kPrefsFileName).string(),
                                  [&](const std::string& message) { warning = message; });
    int32_t value = 0;
    for (auto _ : state) store.setInt("bench.counter", ++value);
    if (!warning.empty()) state.SkipWithError(warning.c_str());
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
}
BENCHMARK(BM_FileStoreWrite);

void BM_MemoryStoreWrite(benchmark::State& state) {
  hw::MemoryPreferenceStore store;
  int32_t value = 0;
  for (auto _ : state) store.setInt("bench.counter", ++value);
  benchmark::DoNotOptimize(store.getInt("bench.counter"));
}
BENCHMARK(BM_MemoryStoreWrite);

}  // namespace
