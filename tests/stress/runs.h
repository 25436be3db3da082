// The stress runs. Each keeps its saved game in `dataDir`, the run's own empty directory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>

namespace stress {

// The fuzzer: random steps against the real game, every promise checked after each step.
struct FuzzOptions {
  uint64_t steps = 100000;
  uint32_t seed = 1;
  std::filesystem::path dataDir;
};

// 0 when every step kept every promise; 1 with the broken one, the seed and the last steps
// written to `out`.
int fuzz(const FuzzOptions& options, std::ostream& out);

// The soak run: a bot plays the game as a player would, for hours of game time, and the
// objects, routines and heap the game holds are sampled along the way.
struct SoakOptions {
  double hours = 8;
  uint32_t seed = 1;
  std::filesystem::path dataDir;
};

// 0 when the game kept every promise and stayed flat; 1 otherwise. The samples are written
// to `out` either way.
int soak(const SoakOptions& options, std::ostream& out);

// The kill loop: the program killed at random moments of a first start, of play and of a
// repair, and its saved game checked after each kill.
struct KillOptions {
  int count = 500;
  uint32_t seed = 1;
  std::filesystem::path dataDir;
};

// 0 when no store was behind the last save its trace told of, no value was lost, no trace was
// cut mid-line and no healthy saved game was found damaged; 1 otherwise, each case and a
// summary written to `out`.
int killLoop(const KillOptions& options, std::ostream& out);

}  // namespace stress
