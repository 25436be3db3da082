// The saved game in the browser's localStorage, one entry a key, under "heartwood.<key>" so it
// shares the origin with anything else.
//
// What it promises:
//   - every value reads back as the game last set it, for the whole visit, whatever the
//     browser did with the write; an entry found in storage reads as the file store reads a
//     value (platform/common/stored_text.h): a number out of range is clamped, a fraction is
//     cut, anything else is 0;
//   - a write the browser refuses (storage full, off, or private mode) keeps the value in
//     memory and leaves it unsaved; every later write, and every save(), tries every unsaved
//     value again, so once the browser takes writes again all of them reach storage, not only
//     the one being written (the file store's own rules, platform/common/pending_writes.h;
//     here each value is written on its own);
//   - `saving` hears each time the store starts or stops losing progress: false at once when
//     the browser takes no writes at the start, or at the first refusal; true when every
//     unsaved value has been written again. The last refusal's detail is in
//     Module.storageError for the page's console;
//   - the values of one setInts() (an import) reach storage all together or not at all: a
//     refusal part-way puts back what that try had written, and they wait, together;
//   - each try that writes counts on a number kept in "heartwood.__seq" and hands what it
//     wrote, with that number, to Module.keep (the page's copy that lasts through the browser
//     being killed, shell/durable.js), which decides at the next start which copy is newer.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "engine/prefs.h"
#include "platform/common/pending_writes.h"

namespace hw::web {

inline constexpr std::string_view kKeyPrefix = "heartwood.";

class LocalStore : public PreferenceStore, PendingWrites::Place {
 public:
  explicit LocalStore(std::function<void(bool saving)> saving);

  // False while some value set in this visit is not in storage.
  bool saving() const { return pending_.saving(); }
  int32_t getInt(std::string_view key) const override;
  void setInt(std::string_view key, int32_t value) override;
  void setInts(const Values& values) override;
  // Tries every unsaved value again; nothing to do when all are saved.
  void save();

 private:
  void write(std::vector<PendingWrites::Entry>& entries) override;
  void saving(bool saving) override;
  void writeWhole(std::vector<PendingWrites::Entry>& entries);
  void numbered(const std::vector<PendingWrites::Entry>& entries);

  std::function<void(bool)> saving_;
  // Every value set in this visit, so a refused write still reads back, and those unsaved.
  PendingWrites pending_;
  // The waiting values came with a setInts() and are written as one.
  bool whole_ = false;
  int64_t seq_ = 0;  // the number of the last try that wrote
};

}  // namespace hw::web
