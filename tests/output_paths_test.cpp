// The program's outputs never touch the data directory's files: an `--export`, `--trace`,
// `--record` or `--screenshot` naming one (by name, existing or not, or by a link) is refused
// before anything is opened, and the saved game stays byte for byte as it was. Every write of
// an output is checked: a full disk or a closed standard output is an error, never a success.
// An export replaces a file whole, through a temporary file and a rename.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "game/services/save_code.h"
#include "platform/common/file_prefs.h"
#include "tests/program_run.h"
#include "tests/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

const game::SavedGame kSaved{.level = 6, .hearts = 420, .pages = 5, .tutorial = 1, .nextCost = 600};

class OutputPathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(data_);
    fs::create_directories(tmp_.path() / "out");  // the program's stdout and stderr
    {
      hw::FilePreferenceStore store((data_ / "heartwood.db").string());
      game::writeSavedGame(store, kSaved);
    }
    saveBytes_ = testsupport::textOf(data_ / "heartwood.db");
    std::ofstream(script_) << "load 1\nframes 3\n";
  }

  // Runs heartwood in the test's directory, in the shell's words `wrap` ("(%s >/dev/full)").
  int heartwood(const std::string& args, const std::string& wrap = "%s") {
    std::string command = "cd " + tmp_.path().string() +
                          " && XDG_DATA_HOME=" + (tmp_.path() / "xdg").string() + " " +
                          HEARTWOOD_BINARY + " " + args;
    std::string wrapped = wrap;
    wrapped.replace(wrapped.find("%s"), 2, command);
    const testsupport::ProgramRun run = testsupport::runCommand(wrapped, tmp_.path() / "out");
    stderr_ = run.err;
    stdout_ = run.out;
    return run.exitCode;
  }
  bool saveUntouched() const { return testsupport::textOf(data_ / "heartwood.db") == saveBytes_; }

  testsupport::TempDir tmp_;
  const fs::path data_ = tmp_.path() / "data";
  const fs::path script_ = tmp_.path() / "play.hws";
  std::string saveBytes_, stderr_, stdout_;
};

TEST_F(OutputPathsTest, AnOutputNamingADataFileIsRefusedBeforeAnythingIsOpened) {
  fs::create_hard_link(data_ / "heartwood.db", tmp_.path() / "hard-link");
  fs::create_symlink(data_ / "heartwood.db-wal", tmp_.path() / "link-to-a-companion");
  fs::create_directories(tmp_.path() / "xdg" / "heartwood");
  const std::string dir = " --data-dir data";
  const std::string play = "--headless --script play.hws";
  struct Case {
    std::string args;
    std::string names;  // what the refusal names
  };
  const Case cases[] = {
      {"--export data/heartwood.db" + dir, "heartwood.db"},
      {"--export data/../data/heartwood.db-wal" + dir, "heartwood.db-wal"},
      {"--export data/heartwood.db-journal" + dir, "heartwood.db-journal"},
      {"--export data/settings.db" + dir, "settings.db"},
      {"--export data/settings.db-shm" + dir, "settings.db-shm"},
      {"--export data/heartwood.lock" + dir, "heartwood.lock"},
      {"--export data/heartwood.db.bad-20270101-000000.new" + dir, "heartwood.db.bad-"},
      {"--export hard-link" + dir, "data/heartwood.db"},
      {"--export link-to-a-companion" + dir, "heartwood.db-wal"},
      {play + dir + " --trace data/heartwood.db", "heartwood.db"},
      {play + dir + " --trace hard-link", "data/heartwood.db"},
      {play + " --trace xdg/heartwood/heartwood.db", "heartwood.db"},  // the default directory
      {"--record data/heartwood.db-shm" + dir, "heartwood.db-shm"},
      {"--screenshot data/heartwood.db --after 1" + dir, "heartwood.db"},
      {"--record out/same --trace out/same" + dir, "one file"},
      {"--record hard-link --trace data/heartwood.db" + dir, "data/heartwood.db"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(heartwood(c.args), 2);
    EXPECT_THAT(stderr_, HasSubstr(c.names));
    EXPECT_THAT(stderr_, HasSubstr("nothing was written"));
    EXPECT_TRUE(saveUntouched());
    for (const char* made : {"heartwood.db-wal", "heartwood.db-journal", "settings.db",
                             "settings.db-shm", "heartwood.db-shm"})
      EXPECT_FALSE(fs::exists(data_ / made)) << made;
    EXPECT_FALSE(fs::exists(tmp_.path() / "out" / "same"));
  }
  // Standard output sent into the saved game.
  EXPECT_EQ(heartwood(play + dir, "(%s >>data/heartwood.db)"), 2);
  EXPECT_TRUE(saveUntouched());
}

TEST_F(OutputPathsTest, AFailedWriteOfAnOutputIsAnErrorAndSaysSo) {
  struct Case {
    std::string args, wrap;
    std::string says;
  };
  const std::string dir = " --data-dir data";
  const Case cases[] = {
      {"--export /dev/full" + dir, "%s", "cannot write /dev/full"},
      {"--export -" + dir, "(%s >/dev/full)", "standard output"},
      {"--export -" + dir, "(%s >&-)", "standard output is closed"},
      {"--headless --script play.hws --trace /dev/full", "%s", "cannot write the trace"},
      {"--headless --script play.hws", "(%s >/dev/full)", "cannot write the trace"},
      {"--headless --script play.hws" + dir, "(%s >&-)", "standard output is closed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args + " as " + c.wrap);
    EXPECT_NE(heartwood(c.args, c.wrap), 0);
    EXPECT_THAT(stderr_, HasSubstr(c.says));
    EXPECT_TRUE(saveUntouched());
  }
}

TEST_F(OutputPathsTest, AnExportReplacesAFileWholeAndFollowsItsLink) {
  const fs::path file = tmp_.path() / "saved.txt", link = tmp_.path() / "saved-link";
  std::ofstream(file) << "an older export, longer than the new one will be, every line of it\n";
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink(file, link);
  for (const fs::path& to : {file, link}) {
    SCOPED_TRACE(to.string());
    // Read afresh each time: the file the last export freed may lend its number to the next.
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    ASSERT_EQ(heartwood("--export " + to.string() + " --data-dir data"), 0) << stderr_;
    EXPECT_EQ(testsupport::textOf(file), game::saveFileText(kSaved));
    EXPECT_TRUE(fs::is_symlink(link));
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino) << "written in place";
    EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
  }
  // Nothing is left beside it, and a new file is made as well.
  ASSERT_EQ(heartwood("--export fresh.txt --data-dir data"), 0) << stderr_;
  EXPECT_EQ(testsupport::textOf(tmp_.path() / "fresh.txt"), game::saveFileText(kSaved));
  for (const auto& entry : fs::directory_iterator(tmp_.path()))
    EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
}

}  // namespace
