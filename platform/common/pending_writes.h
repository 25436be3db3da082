// What a store does with values it cannot write where they last just now, written once for
// the file store (file_prefs.h) and the browser's (platform/web/local_store.h):
//   - every value set is kept and reads back at once, whatever became of its write;
//   - a value not yet written waits, and every attempt writes every waiting value, not only
//     the one being set, so once the place takes writes again all of them reach it;
//   - a failed attempt is tried again with the next set, by retry() once `retryEvery` has
//     passed since the last attempt, and by flush() (as the store closes, or when the page
//     asks);
//   - the store hears each time it starts or stops losing progress: `saving(false)` at the
//     first refusal (or at once, for a place that refuses everything from the start),
//     `saving(true)` once nothing waits;
//   - when asked to, the values still waiting after they were set and written since are handed
//     on once (takeLate()), so a caller told "pending" hears when they are saved after all.
// How the values are written (all in one transaction, or each on its own) is the store's own.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/prefs.h"

namespace hw {

class PendingWrites {
 public:
  using Values = std::map<std::string, int32_t, std::less<>>;
  struct Entry {
    std::string_view key;
    int32_t value = 0;
    bool written = false;  // set by the writer for each it wrote
  };
  // Writes `entries` where they last, marking each one written.
  using Write = std::function<void(std::vector<Entry>& entries)>;
  using Saving = std::function<void(bool saving)>;

  PendingWrites(Write write, Saving saving, std::chrono::milliseconds retryEvery, bool reportLate);

  // The values read where they last: none of them waits.
  void load(Values values);
  const Values& values() const { return values_; }
  // The value last set or read for `key`, or null.
  const int32_t* find(std::string_view key) const;

  // Sets `values`: each that changes (or still waits) waits, and every waiting value is tried.
  void set(const PreferenceStore::Values& values);
  // Sets them with nowhere to write them: kept for reading only.
  void keep(const PreferenceStore::Values& values);
  // The value read for `key` waits to be written back as it is.
  void rewrite(std::string_view key);

  bool waiting(std::string_view key) const { return waiting_.contains(key); }
  bool anyWaiting() const { return !waiting_.empty(); }
  bool saving() const { return waiting_.empty() && !refused_; }

  // Tries every waiting value again, if it is time.
  void retry();
  // Tries every waiting value again now.
  void flush();
  // The place takes nothing, before anything is set: told at once.
  void refuseAll();
  // Each value that still waited after its set and has been written since, once.
  void takeLate(const PreferenceStore::Written& written);

 private:
  void attempt(const std::vector<std::string_view>& setting);
  void settle();

  Write write_;
  Saving saving_;
  std::chrono::milliseconds retryEvery_;
  bool reportLate_;
  Values values_;                                      // every value, written or not
  std::set<std::string, std::less<>> waiting_;         // keys not yet written
  std::set<std::string, std::less<>> told_;            // of those, the ones set as waiting
  std::vector<std::pair<std::string, int32_t>> late_;  // told waiting, written since
  std::chrono::steady_clock::time_point lastTry_;
  bool refused_ = false;  // the place took nothing from the start, and nothing since
  bool heard_ = true;     // what `saving_` last heard
};

}  // namespace hw
