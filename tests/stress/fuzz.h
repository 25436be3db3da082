// The fuzzer: random steps against the real game, every promise checked after each step.
#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>

namespace stress {

struct FuzzOptions {
  uint64_t steps = 100000;
  uint32_t seed = 1;
  std::filesystem::path dataDir;  // the run's own, empty directory
};

// 0 when every step kept every promise; 1 with the broken one, the seed and the last steps
// written to `out`.
int fuzz(const FuzzOptions& options, std::ostream& out);

}  // namespace stress
