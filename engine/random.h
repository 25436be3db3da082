// The one seedable random generator. Its draws are the same on every platform and compiler:
// the bits come from mt19937, whose sequence the language fixes, and the ranges are ours.
#pragma once

#include <cstdint>
#include <random>

namespace hw {

class Random {
 public:
  explicit Random(uint32_t seed = 5489u) : gen_(seed) {}
  void seed(uint32_t s) { gen_.seed(s); }
  // A float from a to b, both ends included.
  float range(float a, float b) {
    double u = static_cast<double>(gen_()) / 4294967295.0;
    return static_cast<float>(a + (static_cast<double>(b) - a) * u);
  }
  // A whole number from a up to but not including b; a when the range is empty.
  int range(int a, int b) {
    if (b <= a) return a;
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
    return static_cast<int>(a + static_cast<int64_t>((static_cast<uint64_t>(gen_()) * span) >> 32));
  }

 private:
  std::mt19937 gen_;
};

}  // namespace hw
