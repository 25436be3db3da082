// One preference write: to the file store (a committed, fully synced transaction) and, for
// comparison, to the in-memory store.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "bench/scratch_store.h"
#include "engine/prefs.h"
#include "platform/common/file_prefs.h"

namespace {

void BM_FileStoreWrite(benchmark::State& state) {
  bench::onScratchFileStore(state, [&](hw::FilePreferenceStore& store) {
    int32_t value = 0;
    for (auto _ : state) store.setInt("bench.counter", ++value);
  });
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
