// One preference write: to the file store (a committed, fully synced transaction) and, for
// comparison, to the in-memory store.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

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

// A write while another connection holds the file's write lock: it must not wait for it.
void BM_FileStoreWriteWhileLocked(benchmark::State& state) {
  bench::onScratchFileStore(
      state,
      [&](hw::FilePreferenceStore& store) {
        store.setInt("bench.counter", 0);
        sqlite3* holder = nullptr;
        if (sqlite3_open(store.path().c_str(), &holder) != SQLITE_OK ||
            sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
          state.SkipWithError("cannot hold the lock");
        } else {
          int32_t value = 0;
          for (auto _ : state) store.setInt("bench.counter", ++value);
          if (!store.pending("bench.counter")) state.SkipWithError("the lock did not hold");
          sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        sqlite3_close(holder);
      },
      /*warningsExpected=*/true);
}
BENCHMARK(BM_FileStoreWriteWhileLocked);

// Opening a saved game of five values, as a start does: with its full integrity check, which
// compares the key's index with its table.
void BM_FileStoreOpen(benchmark::State& state) {
  std::string path;
  bench::onScratchFileStore(state, [&](hw::FilePreferenceStore& store) {
    for (const char* key : {"Heart", "HideNum", "Level", "Stg1LvNeedsHeart", "afterTuto"})
      store.setInt(key, 3);
    path = store.path();
    for (auto _ : state) {
      hw::FilePreferenceStore again(
          path, [&](const hw::StoreWarning& told) { state.SkipWithError(told.detail.c_str()); });
      benchmark::DoNotOptimize(again.getInt("Heart"));
    }
  });
}
BENCHMARK(BM_FileStoreOpen);

void BM_MemoryStoreWrite(benchmark::State& state) {
  hw::MemoryPreferenceStore store;
  int32_t value = 0;
  for (auto _ : state) store.setInt("bench.counter", ++value);
  benchmark::DoNotOptimize(store.getInt("bench.counter"));
}
BENCHMARK(BM_MemoryStoreWrite);

}  // namespace
