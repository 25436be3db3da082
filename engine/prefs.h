// The preference store: whole numbers by string key, 0 for a key never stored.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace hw {

class PreferenceStore {
 public:
  virtual ~PreferenceStore() = default;
  virtual int32_t getInt(std::string_view key) const = 0;
  // Stores at once; a store that cannot write says so on its own error channel.
  virtual void setInt(std::string_view key, int32_t value) = 0;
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
