// The preference store: whole numbers by string key, 0 for a key never stored.
//
// A value set reads back at once, whatever became of its write. A store that keeps its values
// somewhere lasting may not be able to write one just now (a full disk, a lock held by another
// program): it keeps it, says so through pending(), and writes it later, with a later write or
// when retry() finds it is time, never making the caller wait for it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace hw {

class PreferenceStore {
 public:
  using Written = std::function<void(std::string_view key, int32_t value)>;

  virtual ~PreferenceStore() = default;
  virtual int32_t getInt(std::string_view key) const = 0;
  // Stores at once; a store that cannot write says so on its own error channel.
  virtual void setInt(std::string_view key, int32_t value) = 0;
  // Stores several values as one: a store that keeps them somewhere lasting writes all of them
  // or none (none then stay pending), never a part. The plain form sets them one by one.
  using Values = std::vector<std::pair<std::string_view, int32_t>>;
  virtual void setInts(const Values& values) {
    for (const auto& [key, value] : values) setInt(key, value);
  }
  // Whether the value last set for `key` is kept but not yet written where it lasts.
  virtual bool pending(std::string_view key) const {
    (void)key;
    return false;
  }
  // Tries again to write what is kept, when it is time; each value that was pending when it
  // was set and has been written since (by this call or with a later write) goes to `written`,
  // once.
  virtual void retry(const Written& written) { (void)written; }
};

class MemoryPreferenceStore : public PreferenceStore {
 public:
  int32_t getInt(std::string_view key) const override {
    auto it = values_.find(key);
    return it == values_.end() ? 0 : it->second;
  }
  void setInt(std::string_view key, int32_t value) override { values_[std::string(key)] = value; }

 private:
  std::map<std::string, int32_t, std::less<>> values_;
};

}  // namespace hw
