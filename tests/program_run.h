// Runs a program as a shell command, its standard output and errors kept, for the tests that
// play the game's executable as a player's terminal would.
//
// Every run a test makes is noted (runCommand notes its own; a test that starts a program its
// own way calls noteRun), and a check that fails after it prints the last run's command, exit
// code and what it said on stderr, once, right under the failure: a failed program test says
// what the program said without each check having to pass it along.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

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

namespace detail {

struct NotedRun {
  std::string command, err;
  int exitCode = -1;
  bool told = true;  // nothing to tell until a run is noted
};

inline NotedRun& lastRun() {
  static NotedRun run;
  return run;
}

// At most this many of a run's last lines of stderr are printed.
inline constexpr size_t kMostLines = 40;

inline std::string lastLines(std::string_view text, size_t most) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t nl = text.find('\n');
    lines.push_back(text.substr(0, nl));
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
  }
  const size_t from = lines.size() > most ? lines.size() - most : 0;
  std::string out;
  if (from > 0) out += "    (" + std::to_string(from) + " lines before these)\n";
  for (size_t i = from; i < lines.size(); ++i) {
    out += "    ";
    out += lines[i];
    out += '\n';
  }
  return out;
}

class RunTeller : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { lastRun() = {}; }
  void OnTestPartResult(const ::testing::TestPartResult& result) override {
    NotedRun& run = lastRun();
    if (!result.failed() || run.told) return;
    run.told = true;
    std::printf("The program run last, %s (exit %d), said on stderr:\n%s", run.command.c_str(),
                run.exitCode,
                run.err.empty() ? "    (nothing)\n" : lastLines(run.err, kMostLines).c_str());
    std::fflush(stdout);
  }
};

// Installed once for any test program that includes this header.
inline const bool kRunTellerInstalled = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new RunTeller);
  return true;
}();

}  // namespace detail

// Notes a run of `command` that ended with `exitCode` (-1: not by itself), having said `err`
// on its standard errors, for a failure after it to print.
inline void noteRun(std::string command, int exitCode, std::string err) {
  detail::lastRun() = {std::move(command), std::move(err), exitCode, false};
}

// `command` with its output and errors sent to files in `dir`, read back once it ends.
inline ProgramRun runCommand(const std::string& command, const std::filesystem::path& dir) {
  const std::string out = (dir / "stdout").string(), err = (dir / "stderr").string();
  const int status = std::system((command + " >" + out + " 2>" + err).c_str());
  ProgramRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, textOf(out), textOf(err)};
  noteRun(command, run.exitCode, run.err);
  return run;
}

}  // namespace testsupport
