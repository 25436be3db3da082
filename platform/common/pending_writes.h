// What a store does with values it cannot write where they last just now, written once for
// the file store (file_prefs.h) and the browser's (platform/web/local_store.h):
//   - every value set is kept and reads back at once, whatever became of its write;
//   - a value not yet written waits, and every attempt writes every waiting value, not only
//     the one being set, so once the place takes writes again all of them reach it;
//   - a failed attempt is tried again with the next set, and by flush(), which the store calls
//     when it is time (the file store twice a second and as it closes, the page when it asks);
//   - the store hears each time it starts or stops losing progress: `saving(false)` at the
//     first refusal (or at once, for a place that refuses everything from the start),
//     `saving(true)` once nothing waits;
//   - the store hears of each value written, and whether it is one being set just then, so
//     that a caller told "pending" can hear when it is saved after all.
// How the values are written (all in one transaction, or each on its own) is the store's own.
#pragma once

#include <cstdint>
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
  // Where the values last: the store itself.
  class Place {
   public:
    // Writes `entries`, marking each one written.
    virtual void write(std::vector<Entry>& entries) = 0;
    // The store starts (false) or stops (true) losing progress.
    virtual void saving(bool saving) = 0;
    // `entry` is written; `beingSet`: by the set that changed it, whose caller is told so.
    virtual void wrote(const Entry& entry, bool beingSet) {
      (void)entry;
      (void)beingSet;
    }

   protected:
    ~Place() = default;
  };

  explicit PendingWrites(Place& place) : place_(place) {}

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

  // Tries every waiting value again now.
  void flush();
  // The place takes nothing, before anything is set: told at once.
  void refuseAll();

 private:
  void attempt(const std::vector<std::string_view>& setting);
  void settle();

  Place& place_;
  Values values_;                               // every value, written or not
  std::set<std::string, std::less<>> waiting_;  // keys not yet written
  bool refused_ = false;  // the place took nothing from the start, and nothing since
  bool heard_ = true;     // what `saving_` last heard
};

}  // namespace hw
