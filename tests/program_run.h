// Runs a program as a shell command, its standard output and errors kept, for the tests that
// play the game's executable as a player's terminal would.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace testsupport {

inline std::string textOf(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct ProgramRun {
  int exitCode = -1;  // -1 when it did not exit by itself
  std::string out, err;
};

// `command` with its output and errors sent to files in `dir`, read back once it ends.
inline ProgramRun runCommand(const std::string& command, const std::filesystem::path& dir) {
  const std::string out = (dir / "stdout").string(), err = (dir / "stderr").string();
  const int status = std::system((command + " >" + out + " 2>" + err).c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, textOf(out), textOf(err)};
}

}  // namespace testsupport
