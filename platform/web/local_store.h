// The saved game in the browser's localStorage, one entry a key, under "heartwood.<key>" so it
// shares the origin with anything else. When the browser will not keep it (private mode,
// storage turned off or full) the game plays on from memory and the page is told once.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/prefs.h"

namespace hw::web {

inline constexpr std::string_view kKeyPrefix = "heartwood.";

class LocalStore : public PreferenceStore {
 public:
  // `lost` hears, once, that what the game stores from now on will not outlive the page: at
  // once when the browser offers no storage, else at the first write it refuses.
  explicit LocalStore(std::function<void()> lost);

  bool persistent() const { return persistent_; }
  int32_t getInt(std::string_view key) const override;
  void setInt(std::string_view key, int32_t value) override;

 private:
  void markLost();

  std::function<void()> lost_;
  bool persistent_;
  // Every value written in this page, so a failed write still reads back.
  std::map<std::string, int32_t, std::less<>> written_;
};

// A stored entry's text as a number: 0 unless it is a whole number that fits.
int32_t parseStored(std::string_view text);

}  // namespace hw::web
