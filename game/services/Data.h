// The saved game: five whole numbers in the preference store. Data keeps no copy of them, so
// every Data in a scene sees the same values.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "engine/behaviour.h"

namespace game {

// The saved game's five keys, as the store holds them.
namespace saved {
inline constexpr std::string_view kHeart = "Heart";
inline constexpr std::string_view kAfterTuto = "afterTuto";
inline constexpr std::string_view kHideNum = "HideNum";
inline constexpr std::string_view kLevel = "Level";
inline constexpr std::string_view kNeedsHeart = "Stg1LvNeedsHeart";
}  // namespace saved

class Data : public hw::BehaviourOf<Data> {
 public:
  static constexpr std::string_view kTypeName = "Data";
  static std::span<const hw::Operation<Data>> operations();

  void SaveHeart(int32_t num);
  int32_t GetHeart();
  void SaveAfterTutorial();
  int32_t GetAfterTuto();
  int32_t GetHideNum();
  void SaveHideNum(int32_t num);
  void SaveLevel(int32_t num);
  int32_t GetLevel();
  void SaveStg1LvNeedsHeart(int32_t num);
  int32_t GetStg1LvNeedsHeart();
  // Forgets the hearts, the tutorial, the level and the read pages, then starts the main
  // scene afresh. The last upgrade cost stays.
  void ClearAllData();
  // The same four writes without reloading: the running scene keeps what it holds.
  void TempClearAllData();

 private:
  void clearFour();
};

}  // namespace game
