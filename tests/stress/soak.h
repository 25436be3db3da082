// The soak run: a bot plays the game as a player would, for hours of game time, and the
// objects, routines and heap the game holds are sampled every game hour.
#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>

namespace stress {

struct SoakOptions {
  double hours = 8;
  uint32_t seed = 1;
  std::filesystem::path dataDir;  // the run's own, empty directory
};

// 0 when the game kept every promise and stayed flat; 1 otherwise. The samples are written
// to `out` either way.
int soak(const SoakOptions& options, std::ostream& out);

}  // namespace stress
