// heartwood_stress: the game under random abuse and under hours of normal play.
//   heartwood_stress fuzz [--steps N] [--seed S]
//   heartwood_stress soak [--hours H] [--seed S]
//   heartwood_stress kill [--count N] [--seed S]
// Each run keeps its saved game in a fresh temporary directory and removes it afterwards.
// Exit status: 0 every promise kept, 1 one was broken (the report says which), 2 bad arguments.
#include <charconv>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>

#include "tests/stress/runs.h"
#include "tests/temp_dir.h"

namespace {

constexpr const char* kUsage =
    "usage: heartwood_stress fuzz [--steps N] [--seed S]\n"
    "       heartwood_stress soak [--hours H] [--seed S]\n"
    "       heartwood_stress kill [--count N] [--seed S]\n";

template <class T>
bool parse(std::string_view text, T& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << kUsage;
    return 2;
  }
  const std::string_view mode = argv[1];
  stress::FuzzOptions fuzz;
  stress::SoakOptions soak;
  stress::KillOptions kill;
  for (int i = 2; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool hasValue = i + 1 < argc;
    const std::string_view value = hasValue ? argv[i + 1] : "";
    bool ok = hasValue;
    if (arg == "--steps" && mode == "fuzz") {
      ok = ok && parse(value, fuzz.steps);
    } else if (arg == "--hours" && mode == "soak") {
      ok = ok && parse(value, soak.hours) && soak.hours > 0 && soak.hours <= 1000;
    } else if (arg == "--count" && mode == "kill") {
      ok = ok && parse(value, kill.count) && kill.count > 0;
    } else if (arg == "--seed") {
      ok = ok && parse(value, fuzz.seed);
      soak.seed = kill.seed = fuzz.seed;
    } else {
      ok = false;
    }
    if (!ok) {
      std::cerr << "heartwood_stress: bad argument " << arg << "\n" << kUsage;
      return 2;
    }
    ++i;
  }
  if (mode != "fuzz" && mode != "soak" && mode != "kill") {
    std::cerr << kUsage;
    return 2;
  }
  testsupport::TempDir dir;
  if (dir.path().empty()) {
    std::cerr << "heartwood_stress: cannot make a temporary directory\n";
    return 2;
  }
  if (mode == "fuzz") {
    fuzz.dataDir = dir.path();
    return stress::fuzz(fuzz, std::cout);
  }
  if (mode == "kill") {
    kill.dataDir = dir.path();
    return stress::killLoop(kill, std::cout);
  }
  soak.dataDir = dir.path();
  return stress::soak(soak, std::cout);
}
