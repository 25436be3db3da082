/*
 * Keeps the current values in memory and tracks which of them have still to reach the place that
 * lasts. set() and rewrite() mark keys as waiting, attempt() offers the waiting ones to the place
 * and unmarks those it wrote, and settle() then reports a change of state. A waiting key must also
 * be in values_, since attempt() looks it up there unchecked.
 */
#include "platform/common/pending_writes.h"

#include <algorithm>

namespace hw {

void PendingWrites::load(Values values) {
  values_ = std::move(values);
  waiting_.clear();
}

const int32_t* PendingWrites::find(std::string_view key) const {
  const auto it = values_.find(key);
  return it == values_.end() ? nullptr : &it->second;
}

void PendingWrites::set(const PreferenceStore::Values& values) {
  std::vector<std::string_view> changed;
  for (const auto& [key, value] : values) {
    auto it = values_.find(key);
    // An unchanged value is skipped once written, but setting it again while it waits gives it
    // another try.
    if (it != values_.end() && it->second == value && !waiting_.contains(key)) continue;
    if (it == values_.end()) {
      it = values_.emplace(std::string(key), value).first;
    } else {
      it->second = value;
    }
    waiting_.insert(it->first);
    // A view into values_, whose map nodes stay put while later keys are added.
    changed.push_back(it->first);
  }
  if (!changed.empty()) attempt(changed);
}

void PendingWrites::keep(const PreferenceStore::Values& values) {
  for (const auto& [key, value] : values) values_.insert_or_assign(std::string(key), value);
}

void PendingWrites::rewrite(std::string_view key) {
  if (const auto it = values_.find(key); it != values_.end()) waiting_.insert(it->first);
}

void PendingWrites::flush() {
  // The empty list makes wrote() report beingSet as false for whatever is written here.
  if (!waiting_.empty()) attempt({});
}

void PendingWrites::refuseAll() {
  refused_ = true;
  settle();
}

// Writes every waiting value; `setting` are the keys being set, whose caller reports them.
void PendingWrites::attempt(const std::vector<std::string_view>& setting) {
  std::vector<Entry> entries;
  entries.reserve(waiting_.size());
  for (const std::string& key : waiting_) entries.push_back({key, values_.find(key)->second});
  place_.write(entries);
  for (const Entry& entry : entries) {
    if (!entry.written) continue;
    refused_ = false;
    place_.wrote(entry, std::find(setting.begin(), setting.end(), entry.key) != setting.end());
    waiting_.erase(waiting_.find(entry.key));  // last: the entry's key lives there
  }
  settle();
}

void PendingWrites::settle() {
  if (saving() == heard_) return;
  heard_ = saving();
  place_.saving(heard_);
}

}  // namespace hw
