// `heartwood --export` and `--import`, as the built program does them: the five values go
// from one saved game to another exactly, nothing changes unless the player (or --yes) says
// so, and the save lock is respected.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <pwd.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "game/services/save_code.h"
#include "platform/common/file_prefs.h"
#include "platform/common/store_recovery.h"
#include "tests/program_run.h"
#include "tests/temp_dir.h"

namespace {

using game::SavedGame;
using ::testing::HasSubstr;

// Level 4 with a cost the ladder would not give: it must arrive as it is.
const SavedGame kAway{.level = 4, .hearts = 987, .pages = 9, .tutorial = 1, .nextCost = 150};
// Differs from kAway in level, hearts, pages and cost, so an import that carried over just some of
// these would fail the comparison. The tutorial flag is 1 in both.
const SavedGame kHome{.level = 1, .hearts = 30, .pages = 1, .tutorial = 1, .nextCost = 100};

// The test process writes and reads the saved games through the store itself, while the built
// program works on the same directory as a process of its own. What the last run printed stays in
// stdout_ and stderr_ until the next run replaces it.
class TransferTest : public ::testing::Test {
 protected:
  std::string dir(const char* name) { return (tmp_.path() / name).string(); }

  // The store is a local, so it is closed before this returns and the program started next is not
  // sharing the file with it.
  void save(const std::string& data, const SavedGame& g) {
    std::filesystem::create_directories(data);
    hw::FilePreferenceStore store(data + "/heartwood.db");
    game::writeSavedGame(store, g);
  }
  SavedGame saved(const std::string& data) {
    hw::FilePreferenceStore store(data + "/heartwood.db");
    return game::readSavedGame(store);
  }

  std::string write(const char* name, const std::string& text) {
    std::string path = dir(name);
    // The stream is a temporary that is flushed and closed at the end of the statement, so the
    // text is on disk before the path goes to a command.
    std::ofstream(path) << text;
    return path;
  }

  // Runs heartwood with `args`, stdin from `input` (none: /dev/null).
  int heartwood(const std::string& args, const std::string& input = "") {
    // The input goes through a file, so stdin is no terminal here and the program cannot ask a
    // question. Empty input is end of file at once.
    const std::string in = write("stdin", input);
    // The command is one string ending in a shell redirection, so a path with a blank in it would
    // fall apart into two arguments.
    testsupport::ProgramRun run = testsupport::runCommand(
        std::string(HEARTWOOD_BINARY) + " " + args + " <" + in, tmp_.path());
    stdout_ = std::move(run.out);
    stderr_ = std::move(run.err);
    return run.exitCode;
  }

  static std::string slurp(const std::string& path) { return testsupport::textOf(path); }

  testsupport::TempDir tmp_;
  std::string stdout_, stderr_;
};

// A "-" in place of the file name means stdout for an export and stdin for an import. The home
// game is put back before the second round, or that import would have nothing to change and would
// pass without working.
TEST_F(TransferTest, ASavedGameGoesToAnotherExactlyByFileOrByCode) {
  const std::string away = dir("away"), home = dir("home");
  save(away, kAway);
  const std::string file = dir("saved.txt");
  ASSERT_EQ(heartwood("--export " + file + " --data-dir " + away), 0) << stderr_;
  EXPECT_EQ(slurp(file), game::saveFileText(kAway));

  save(home, kHome);
  ASSERT_EQ(heartwood("--import " + file + " --yes --data-dir " + home), 0) << stderr_;
  EXPECT_EQ(saved(home), kAway);
  EXPECT_THAT(stdout_, HasSubstr("Level 1, 30 hearts, 1 page read"));  // what it was
  EXPECT_THAT(stdout_, HasSubstr("Level 4, 987 hearts, 9 pages read"));

  // Through stdout and stdin, as a bare code a player typed in lower case.
  save(home, kHome);
  ASSERT_EQ(heartwood("--export - --data-dir " + away), 0) << stderr_;
  EXPECT_EQ(stdout_, game::saveFileText(kAway));
  std::string typed = game::encodeSaveCode(kAway);
  for (char& c : typed) c = static_cast<char>(std::tolower(c));
  ASSERT_EQ(heartwood("--import - --yes --data-dir " + home, typed + "\n"), 0) << stderr_;
  EXPECT_EQ(saved(home), kAway);
}

// Status 2 is expected for input or arguments that cannot be used, 1 where the yes is missing or
// the export finds nothing to write or nowhere to write it.
TEST_F(TransferTest, NothingChangesWithoutAYesOrWithABadCode) {
  const std::string home = dir("home");
  save(home, kHome);
  const std::string good = write("good.txt", game::saveFileText(kAway));
  std::string typo = game::encodeSaveCode(kAway);
  // The third character becomes '7', or '8' if it was '7' already, so the code differs from the
  // good one in one place and keeps its length.
  typo[2] = typo[2] == '7' ? '8' : '7';
  struct Case {
    std::string args;
    std::string input;
    int status;
    std::string says;
  };
  const Case cases[] = {
      {"--import " + good, "", 1, "--yes"},  // no terminal to ask on
      {"--import -", game::encodeSaveCode(kAway), 1, "--yes"},
      {"--import - --yes", typo, 2, "a mistake in it"},
      {"--import - --yes", "", 2, "There is no code here"},
      {"--import " + write("bad.txt", "Heartwood saved game\ncode: 12\n") + " --yes", "", 2,
       "not the right length"},
      {"--import " + dir("missing.txt") + " --yes", "", 2, "cannot read"},
      {"--export " + dir("no-such-dir") + "/x.txt", "", 1, "cannot write"},
      {"--import " + good + " --seed 3", "", 2, "go alone"},
      {"--yes", "", 2, "--yes goes with --import"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(heartwood(c.args + " --data-dir " + home, c.input), c.status);
    EXPECT_THAT(stderr_, HasSubstr(c.says));
    EXPECT_EQ(saved(home), kHome);
  }
  // The directory was never made, so there is no saved game in it to export.
  EXPECT_EQ(heartwood("--export - --data-dir " + dir("empty")), 1);
  EXPECT_THAT(stderr_, HasSubstr("no saved game"));
}

// The lock is held by an open file of the test's own, as another running copy would hold it. Both
// directions must stop with status 4, and the export must leave stdout empty so that a redirected
// file gets no text that looks like a save.
TEST_F(TransferTest, AnotherCopyHoldingTheSaveStopsBoth) {
  const std::string home = dir("home");
  save(home, kHome);
  const int lock = ::open((home + "/heartwood.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(heartwood("--export - --data-dir " + home), 4);
  EXPECT_EQ(stdout_, "");
  EXPECT_EQ(heartwood("--import - --yes --data-dir " + home, game::encodeSaveCode(kAway)), 4);
  EXPECT_THAT(stderr_, HasSubstr("already open"));
  ::close(lock);
  EXPECT_EQ(saved(home), kHome);
}

// On a terminal the import asks, and only a yes replaces.
TEST_F(TransferTest, OnATerminalTheImportAsksFirst) {
  const std::string home = dir("home");
  const std::string file = write("saved.txt", game::saveFileText(kAway));
  struct Case {
    std::string answer;
    int status;
    SavedGame after;
  };
  // An empty answer counts as no, which is what the capital N in the question promises.
  const Case cases[] = {{"n\n", 1, kHome}, {"\n", 1, kHome}, {"y\n", 0, kAway}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    // The saved game is put back for each answer, so no case depends on what the one before it
    // did.
    save(home, kHome);
    int terminal = -1;
    // The child gets a new terminal as its stdin, stdout and stderr, which is what lets the
    // program ask; heartwood() above gives it a file instead.
    const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(child, 0);
    if (child == 0) {
      execl(HEARTWOOD_BINARY, HEARTWOOD_BINARY, "--import", file.c_str(), "--data-dir",
            home.c_str(), static_cast<char*>(nullptr));
      // Reached if the program could not be started. _exit keeps the forked copy of the test from
      // running on and cleaning up the parent's directory.
      _exit(127);
    }
    // Answers once the question is up.
    std::string shown;
    char buffer[256];
    // Output may come in pieces, so they are joined before the question is looked for. The loop
    // gives up after 20 seconds of silence or when the terminal closes, and the check below then
    // reports what was shown.
    while (shown.find("[y/N]") == std::string::npos) {
      pollfd p{terminal, POLLIN, 0};
      if (poll(&p, 1, 20000) <= 0) break;
      const ssize_t n = ::read(terminal, buffer, sizeof buffer);
      if (n <= 0) break;
      shown.append(buffer, static_cast<size_t>(n));
    }
    EXPECT_THAT(shown, HasSubstr("Level 4, 987 hearts, 9 pages read"));
    ASSERT_EQ(::write(terminal, c.answer.data(), c.answer.size()),
              static_cast<ssize_t>(c.answer.size()));
    int status = 0;
    // The child is waited for before the terminal is closed, because closing it earlier would hang
    // up on a program still at work.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ::close(terminal);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.status);
    EXPECT_EQ(saved(home), c.after);
  }
}

// A repair killed at any step: the export finds the saved game as the next start would.
int killAt = 0;
// Counts the repair's steps down and dies at the one asked for: with killAt at 3 the first two
// calls return and the third kills. SIGKILL lets no destructor or handler run, so the files stay
// as that step left them.
void killAtStep(const char*) {
  if (--killAt == 0) ::kill(::getpid(), SIGKILL);
}

TEST_F(TransferTest, AnExportAfterARepairCutShortFindsTheSavedGame) {
  const std::string home = dir("home");
  bool ranThrough = false;
  // Each round kills one step later on a newly made saved game, until a repair gets through to its
  // end. At most 19 steps are tried.
  for (int step = 1; !ranThrough && step < 20; ++step) {
    SCOPED_TRACE("the repair killed at step " + std::to_string(step));
    std::filesystem::remove_all(home);
    save(home, kHome);
    // Someone else's trigger: the next opening repairs the file.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((home + "/heartwood.db").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TRIGGER t AFTER UPDATE ON prefs BEGIN SELECT 1; END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Closed before the fork, since an SQLite connection must not be carried into a child process.
    sqlite3_close(db);
    const pid_t child = fork();
    if (child == 0) {
      // The hook is set in the child alone, so the parent's own stores are not killed. Opening the
      // store is enough to run the repair.
      killAt = step;
      hw::storeStepWatch = killAtStep;
      hw::FilePreferenceStore store(home + "/heartwood.db", [](const hw::StoreWarning&) {});
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A normal exit means the countdown never reached zero, so there are fewer steps than `step`
    // and no later one is left to try.
    ranThrough = WIFEXITED(status);
    EXPECT_EQ(heartwood("--export - --data-dir " + home), 0) << stderr_;
    EXPECT_EQ(stdout_, game::saveFileText(kHome));
  }
  EXPECT_TRUE(ranThrough) << "the repair has more steps than were tried";
}

// With no home anywhere (HOME unset, no XDG_DATA_HOME, an account the password database does
// not know), the saved game is never looked for in the current directory.
TEST_F(TransferTest, WithNoHomeKnownTheCurrentDirectoryIsLeftAlone) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can run as an account with no entry";
  const std::filesystem::path here = tmp_.path() / "here";
  std::filesystem::create_directory(here);
  // The account taken on below must be able to write here, or an empty directory at the end would
  // prove nothing.
  std::filesystem::permissions(here, std::filesystem::perms::all);
  const std::string err = dir("homeless.err");
  const std::string code = write("code.txt", game::encodeSaveCode(kAway));
  const pid_t child = fork();
  if (child == 0) {
    // Both files are opened while the child is still root, because the other account may have no
    // way into the temporary directory.
    const int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const int in = ::open(code.c_str(), O_RDONLY);
    // The group is changed before the user, since after setuid the process may no longer change
    // its group. The last test makes sure that the account has no entry that could supply a home.
    if (fd < 0 || in < 0 || ::dup2(fd, STDERR_FILENO) < 0 || ::dup2(in, STDIN_FILENO) < 0 ||
        ::chdir(here.c_str()) != 0 || ::setgid(54321) != 0 || ::setuid(54321) != 0 ||
        ::getpwuid(54321) != nullptr) {
      _exit(100);
    }
    ::unsetenv("HOME");
    ::unsetenv("XDG_DATA_HOME");
    // After the chdir a relative program path would not be found, so HEARTWOOD_BINARY has to be
    // absolute. Without --data-dir the program must look for a place itself.
    execl(HEARTWOOD_BINARY, HEARTWOOD_BINARY, "--import", "-", "--yes",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  // 100 is the child's own sign that its setup failed, kept apart from 127 for a program that did
  // not start and from the program's statuses.
  ASSERT_NE(WEXITSTATUS(status), 100) << "no account without an entry could be had";
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_THAT(slurp(err), HasSubstr("no place for the saved game is known"));
  EXPECT_TRUE(std::filesystem::is_empty(here)) << "something was made in the current directory";
}

}  // namespace
