// Whole-number arithmetic for the game's counters: results stick at the 32-bit limits instead
// of wrapping, so a tampered saved game can only ever show and store the largest numbers.
#pragma once

#include <cstdint>
#include <limits>

namespace game {

constexpr int32_t clampToInt32(int64_t v) {
  constexpr int64_t lo = std::numeric_limits<int32_t>::min();
  constexpr int64_t hi = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(v < lo ? lo : (v > hi ? hi : v));
}

constexpr int32_t satAdd(int32_t a, int32_t b) {
  return clampToInt32(static_cast<int64_t>(a) + b);
}

constexpr int32_t satSub(int32_t a, int32_t b) {
  return clampToInt32(static_cast<int64_t>(a) - b);
}

constexpr int32_t satMul(int32_t a, int32_t b) {
  return clampToInt32(static_cast<int64_t>(a) * b);
}

}  // namespace game
