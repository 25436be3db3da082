#include "platform/common/pending_writes.h"

#include <algorithm>

namespace hw {

PendingWrites::PendingWrites(Write write, Saving saving, std::chrono::milliseconds retryEvery,
                             bool reportLate)
    : write_(std::move(write)),
      saving_(std::move(saving)),
      retryEvery_(retryEvery),
      reportLate_(reportLate) {}

void PendingWrites::load(Values values) {
  values_ = std::move(values);
  waiting_.clear();
  told_.clear();
}

const int32_t* PendingWrites::find(std::string_view key) const {
  const auto it = values_.find(key);
  return it == values_.end() ? nullptr : &it->second;
}

void PendingWrites::set(const PreferenceStore::Values& values) {
  std::vector<std::string_view> changed;
  for (const auto& [key, value] : values) {
    auto it = values_.find(key);
    if (it != values_.end() && it->second == value && !waiting_.contains(key)) continue;
    if (it == values_.end()) {
      it = values_.emplace(std::string(key), value).first;
    } else {
      it->second = value;
    }
    // The caller hears of this value now, written or waiting, so not again later.
    if (auto told = told_.find(key); told != told_.end()) told_.erase(told);
    waiting_.insert(it->first);
    changed.push_back(it->first);
  }
  if (changed.empty()) return;
  attempt(changed);
  if (!reportLate_) return;
  for (const std::string_view key : changed)
    if (auto it = waiting_.find(key); it != waiting_.end()) told_.insert(*it);
}

void PendingWrites::keep(const PreferenceStore::Values& values) {
  for (const auto& [key, value] : values) values_.insert_or_assign(std::string(key), value);
}

void PendingWrites::rewrite(std::string_view key) {
  if (const auto it = values_.find(key); it != values_.end()) waiting_.insert(it->first);
}

void PendingWrites::retry() {
  if (!waiting_.empty() && std::chrono::steady_clock::now() - lastTry_ >= retryEvery_) flush();
}

void PendingWrites::flush() {
  if (!waiting_.empty()) attempt({});
}

void PendingWrites::refuseAll() {
  refused_ = true;
  settle();
}

void PendingWrites::takeLate(const PreferenceStore::Written& written) {
  std::vector<std::pair<std::string, int32_t>> late;
  late.swap(late_);
  for (const auto& [key, value] : late) written(key, value);
}

// Writes every waiting value; `setting` are the keys being set, whose caller reports them.
void PendingWrites::attempt(const std::vector<std::string_view>& setting) {
  lastTry_ = std::chrono::steady_clock::now();
  std::vector<Entry> entries;
  entries.reserve(waiting_.size());
  for (const std::string& key : waiting_) entries.push_back({key, values_.find(key)->second});
  if (write_) write_(entries);
  for (const Entry& entry : entries) {
    if (!entry.written) continue;
    refused_ = false;
    const auto told = told_.find(entry.key);
    if (told != told_.end()) {
      if (std::find(setting.begin(), setting.end(), entry.key) == setting.end())
        late_.emplace_back(*told, entry.value);
      told_.erase(told);
    }
    waiting_.erase(waiting_.find(entry.key));  // last: the entry's key lives there
  }
  settle();
}

void PendingWrites::settle() {
  if (saving() == heard_) return;
  heard_ = saving();
  if (saving_) saving_(heard_);
}

}  // namespace hw
