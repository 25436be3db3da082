// The game against a hostile or broken saved game, and against places it cannot write: each
// time it plays on, says once what is wrong and what happens next, keeps what could be read,
// and keeps a bad file aside. What the window tells the player of the same trouble, for the
// saved game and for the sound setting kept beside it, is plain: no path, no error code.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/common/file_prefs.h"
#include "tests/own_mounts.h"
#include "tests/program_run.h"
#include "tests/save_files.h"
#include "tests/temp_dir.h"

namespace fs = std::filesystem;
using testsupport::notPlain;
using testsupport::rawQuery;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

constexpr int32_t kApplicationId = 0x48577066;

void overwrite(const fs::path& path, uintmax_t offset, size_t bytes) {
  std::fstream out(path, std::ios::in | std::ios::out | std::ios::binary);
  out.seekp(static_cast<std::streamoff>(offset));
  out << std::string(bytes, '\xa5');
}

// A saved game as the game writes it, with `heart` (an SQL literal) for the hearts.
void saveGame(const fs::path& file, const std::string& heart) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  const std::string sql =
      "PRAGMA journal_mode=WAL; PRAGMA application_id=" + std::to_string(kApplicationId) +
      "; PRAGMA user_version=1; CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER);"
      "INSERT INTO prefs VALUES('Heart', " +
      heart + "), ('afterTuto', 1), ('HideNum', 2), ('Level', 3), ('Stg1LvNeedsHeart', 50);";
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
      << sqlite3_errmsg(db);
  sqlite3_close(db);
}

struct Played {
  int status = -1;  // the exit status, or -1 if it did not exit
  std::string err;  // what it printed on stderr
};

// Plays `script` headless on `dataDir`. With `fileSizeLimit` the game runs under that limit,
// which it meets as a full disk.
Played play(const fs::path& script, const fs::path& dataDir, rlim_t fileSizeLimit = 0) {
  Played played;
  int fds[2];
  if (pipe(fds) != 0) return played;
  const pid_t child = fork();
  if (child == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(fds[1], STDERR_FILENO);
    close(fds[0]);
    if (fileSizeLimit != 0) {
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{fileSizeLimit, fileSizeLimit};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    execl(HEARTWOOD_BINARY, HEARTWOOD_BINARY, "--headless", "--script", script.c_str(),
          "--data-dir", dataDir.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  char buffer[4096];
  ssize_t got;
  while ((got = read(fds[0], buffer, sizeof buffer)) > 0) played.err.append(buffer, got);
  close(fds[0]);
  int status = 0;
  if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) {
    played.status = WEXITSTATUS(status);
  }
  testsupport::noteRun(std::string(HEARTWOOD_BINARY) + " --headless --script " + script.string() +
                           " --data-dir " + dataDir.string(),
                       played.status, played.err);
  return played;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    out.push_back(text.substr(start, end - start));
  }
  if (start < text.size()) out.push_back(text.substr(start));
  return out;
}

// What the data directory is for a case.
enum class Place {
  Plain,
  UnderAFile,  // its path runs through a regular file
  ReadOnly,    // a read-only mount (or, for a user that is not root, permissions)
  FullDisk,    // a small tmpfs filled up (or a file size limit)
};

// How a place is made where the game runs.
struct Where {
  std::function<void(const fs::path& data)> mount;     // before the saved game is written
  std::function<void(const fs::path& data)> readOnly;  // after
  std::function<void(const fs::path&data)> fill, free;
  rlim_t fileSizeLimit = 0;  // for the game
};

enum class Aside {
  None,
  Moved,   // the file, byte for byte, under "heartwood.db.bad-..."
  Copied,  // a copy holding the value as it was
};

struct Case {
  const char* name;
  std::function<void(const fs::path& file)> prepare = {};  // the saved game, if any
  Place place = Place::Plain;          // the game can write only to a plain place
  int32_t heart = 0;                   // on the heart label once scene 1 is loaded
  bool kept = true;                    // the other saved values read as saved
  std::vector<std::string> says = {};  // parts of the one line on stderr; none: nothing is said
  Aside aside = Aside::None;
  std::string heldHeart = {};  // for Aside::Copied: the copy's Heart, as SQL quotes it
};

int32_t plus200(int32_t heart) {
  return heart > INT32_MAX - 200 ? INT32_MAX : heart + 200;
}

std::string scriptFor(const Case& c) {
  const auto pref = [&](const char* key, int saved) {
    return "expect pref " + std::string(key) + " " + std::to_string(c.kept ? saved : 0) + "\n";
  };
  return "load 1\n"
         "expect text heartNumTxt \"" +
         std::to_string(c.heart) + "\"\n" + pref("HideNum", 2) + pref("Level", 3) +
         pref("Stg1LvNeedsHeart", 50) +
         "call GameControl.HeartPlus200\n"
         "expect text heartNumTxt \"" +
         std::to_string(plus200(c.heart)) + "\"\nexpect pref Heart " +
         std::to_string(plus200(c.heart)) + "\n";
}

class HostileSaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(temp_.path().empty());
    dir_ = temp_.path();
  }

  // Prepares the case in `dir`, in the place `where` makes, plays it and checks the outcome.
  void playCase(const Case& c, const fs::path& dir, const Where& where) {
    const fs::path data = dir / (c.place == Place::UnderAFile ? "blocker/data" : "data");
    const fs::path file = data / "heartwood.db";
    const fs::path script = dir / "play.hws";
    writeFile(script, scriptFor(c));
    if (c.place == Place::UnderAFile) {
      writeFile(dir / "blocker", "x");
    } else {
      fs::create_directory(data);
    }
    if (where.mount) where.mount(data);
    if (c.prepare) c.prepare(file);
    const bool existed = fs::exists(file);
    const std::string before = readFile(file);
    if (where.readOnly) where.readOnly(data);
    if (where.fill) where.fill(data);

    const Played played = play(script, data, where.fileSizeLimit);
    EXPECT_EQ(played.status, 0) << "the game played on:\n" << played.err;
    const auto said = lines(played.err);
    if (c.says.empty()) {
      EXPECT_EQ(played.err, "");
    } else {
      ASSERT_EQ(said.size(), 1u) << played.err;
      EXPECT_TRUE(said[0].starts_with("heartwood: ")) << said[0];
      EXPECT_NE(said[0].find(file.string()), std::string::npos) << said[0];
      for (const auto& part : c.says) {
        EXPECT_NE(said[0].find(part), std::string::npos) << "no \"" << part << "\" in " << said[0];
      }
    }
    if (where.free) where.free(data);

    std::vector<fs::path> aside;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(data, ec)) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with("heartwood.db.bad-") && !name.ends_with("-wal") &&
          !name.ends_with("-shm")) {
        aside.push_back(entry.path());
      }
    }
    switch (c.aside) {
      case Aside::None:
        EXPECT_TRUE(aside.empty()) << aside.front();
        break;
      case Aside::Moved:
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_TRUE(readFile(aside[0]) == before) << "the bad file is kept as it was";
        EXPECT_NE(played.err.find(aside[0].string()), std::string::npos) << played.err;
        break;
      case Aside::Copied:
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(rawQuery(aside[0], "SELECT quote(value) FROM prefs WHERE key = 'Heart'"),
                  c.heldHeart);
        EXPECT_NE(played.err.find(aside[0].string()), std::string::npos) << played.err;
        break;
    }
    if (c.place == Place::Plain) {
      EXPECT_EQ(rawQuery(file, "SELECT value FROM prefs WHERE key = 'Heart'"),
                std::to_string(plus200(c.heart)));
    } else if (existed) {
      EXPECT_TRUE(readFile(file) == before) << "the file is left as it was";
    }
    tellCase(c, dir, where);
  }

  // The same trouble made again in a place beside, met by the two stores the window opens
  // there: the saved game's and the front end's own, which holds only the sound setting.
  void tellCase(const Case& c, const fs::path& dir, const Where& where) {
    const fs::path place = dir / (c.place == Place::UnderAFile ? "blocker/window" : "window");
    const fs::path game = place / "heartwood.db", settings = place / "settings.db";
    if (c.place != Place::UnderAFile) fs::create_directory(place);
    if (where.mount) where.mount(place);
    if (c.prepare) {
      c.prepare(game);
      c.prepare(settings);
    }
    if (where.readOnly) where.readOnly(place);
    if (where.fill) where.fill(place);

    std::vector<hw::StoreWarning> progress, sound;
    const auto open = [&] {
      hw::FilePreferenceStore saved(game.string(),
                                    [&](const hw::StoreWarning& w) { progress.push_back(w); });
      hw::FilePreferenceStore kept(
          settings.string(), [&](const hw::StoreWarning& w) { sound.push_back(w); },
          hw::StoreHolds::SoundSetting);
    };
    if (where.fileSizeLimit == 0) {
      open();
    } else {
      const auto limited = testsupport::runInChild([&] {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{where.fileSizeLimit, where.fileSizeLimit};
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        open();
        checkTold(c, progress, sound, game, settings);
      });
      EXPECT_TRUE(limited.passed) << "see the failures above";
    }
    if (where.free) where.free(place);
    if (where.fileSizeLimit == 0) checkTold(c, progress, sound, game, settings);
  }

  static void checkTold(const Case& c, const std::vector<hw::StoreWarning>& progress,
                        const std::vector<hw::StoreWarning>& sound, const fs::path& game,
                        const fs::path& settings) {
    if (c.says.empty()) {
      EXPECT_TRUE(progress.empty()) << progress.front().detail;
      EXPECT_TRUE(sound.empty()) << sound.front().detail;
      return;
    }
    ASSERT_EQ(progress.size(), 1u);
    ASSERT_EQ(sound.size(), 1u);
    // The detail is what stderr says, as useful as ever.
    EXPECT_NE(progress[0].detail.find(game.string()), std::string::npos) << progress[0].detail;
    for (const auto& part : c.says) {
      EXPECT_NE(progress[0].detail.find(part), std::string::npos)
          << "no \"" << part << "\" in " << progress[0].detail;
    }
    EXPECT_NE(sound[0].detail.find(settings.string()), std::string::npos) << sound[0].detail;

    for (const hw::StoreWarning* told : {&progress[0], &sound[0]}) {
      EXPECT_EQ(notPlain(told->player), "") << told->player;
    }
    // Only the sound setting is at stake there, in either line.
    EXPECT_EQ(sound[0].player.find("progress"), std::string::npos) << sound[0].player;
    EXPECT_EQ(sound[0].player.find("saved game"), std::string::npos) << sound[0].player;
    EXPECT_NE(sound[0].player.find("sound setting"), std::string::npos) << sound[0].player;
    EXPECT_EQ(sound[0].detail.find("progress"), std::string::npos) << sound[0].detail;
  }

  testsupport::TempDir temp_;
  fs::path dir_;
};

TEST_F(HostileSaveTest, GamePlaysOnAndSaysWhatHappens) {
  const auto saved = [](const char* heart) {
    return [heart](const fs::path& file) { saveGame(file, heart); };
  };
  const std::string fresh = "started a fresh one";
  const std::string noSave = "progress will not be saved this run";
  const Case cases[] = {
      {.name = "truncated file",
       .prepare =
           [](const fs::path& f) {
             saveGame(f, "40");
             fs::resize_file(f, fs::file_size(f) - 4096);  // the last page, the key index
           },
       .heart = 40,
       .says = {"was unusable", fresh, "could still be read: \"Heart\", \"HideNum\", \"Level\""},
       .aside = Aside::Moved},
      {.name = "garbage over part of the file",
       .prepare =
           [](const fs::path& f) {
             saveGame(f, "40");
             overwrite(f, fs::file_size(f) - 4096, 2000);
           },
       .heart = 40,
       .says = {"was unusable", "integrity check", fresh, "could still be read"},
       .aside = Aside::Moved},
      {.name = "garbage bytes",
       .prepare =
           [](const fs::path& f) {
             std::string noise;
             for (int i = 0; i < 300; ++i) noise += "hearts? no, noise " + std::to_string(i * 7919);
             writeFile(f, noise);
           },
       .kept = false,
       .says = {"not a database", fresh, "none of its values could be read"},
       .aside = Aside::Moved},
      {.name = "huge value",
       .prepare = saved("5000000000"),
       .heart = INT32_MAX,
       .says = {"\"Heart\" holds 5000000000", "reads as 2147483647", "copied to"},
       .aside = Aside::Copied,
       .heldHeart = "5000000000"},
      {.name = "negative value", .prepare = saved("-5"), .heart = -5},
      {.name = "NULL value",
       .prepare = saved("NULL"),
       .says = {"\"Heart\" holds no value (NULL) and reads as 0", "copied to"},
       .aside = Aside::Copied,
       .heldHeart = "NULL"},
      {.name = "text value",
       .prepare = saved("'lots'"),
       .says = {"\"Heart\" holds the text \"lots\" and reads as 0", "copied to"},
       .aside = Aside::Copied,
       .heldHeart = "'lots'"},
      {.name = "data directory under a file",
       .place = Place::UnderAFile,
       .kept = false,
       .says = {"cannot create the directory", noSave}},
      {.name = "unwritable directory",
       .prepare = saved("40"),
       .place = Place::ReadOnly,
       .heart = 40,
       .says = {"cannot write to preference store", "its directory cannot be written",
                "its saved values are read", noSave}},
      {.name = "full disk",
       .prepare = saved("40"),
       .place = Place::FullDisk,
       .heart = 40,
       .says = {"cannot write to preference store", "its saved values are read", noSave}},
      {.name = "full disk, new game",
       .place = Place::FullDisk,
       .kept = false,
       .says = {"cannot create preference store", noSave}},
  };

  for (size_t n = 0; n < std::size(cases); ++n) {
    const Case& c = cases[n];
    SCOPED_TRACE(c.name);
    const fs::path dir = dir_ / ("case-" + std::to_string(n));
    fs::create_directory(dir);
    if (c.place == Place::Plain || c.place == Place::UnderAFile) {
      playCase(c, dir, {});
      continue;
    }

    // A read-only mount, or a small tmpfs filled up, stops root too.
    const auto mounted = testsupport::runWithOwnMounts([&] {
      Where where;
      if (c.place == Place::ReadOnly) {
        where.readOnly = [](const fs::path& data) {
          std::string error;
          ASSERT_TRUE(testsupport::mountReadOnly(data, error)) << error;
        };
      } else {
        where.mount = [](const fs::path& data) {
          std::string error;
          ASSERT_TRUE(testsupport::mountTmpfs(data, 256 * 1024, error)) << error;
        };
        where.fill = [](const fs::path& data) {
          std::ofstream out(data / "filler", std::ios::binary);
          const std::string block(4096, 'f');
          while (out.write(block.data(), block.size()).flush()) {
          }
        };
        where.free = [](const fs::path& data) { fs::remove(data / "filler"); };
      }
      playCase(c, dir, where);
    });
    if (mounted.isolated) {
      GTEST_LOG_(INFO) << c.name << ": made with mounts in a " << mounted.how;
      EXPECT_TRUE(mounted.passed) << "see the failures above";
    } else if (c.place == Place::FullDisk) {
      GTEST_LOG_(INFO) << c.name << ": made with a file size limit (" << mounted.how << ")";
      Where where;
      where.fileSizeLimit = 1;
      playCase(c, dir, where);
    } else if (geteuid() != 0) {
      GTEST_LOG_(INFO) << c.name << ": made with permissions (" << mounted.how << ")";
      Where where;
      where.readOnly = [](const fs::path& data) {
        fs::permissions(data, fs::perms::owner_read | fs::perms::owner_exec);
      };
      playCase(c, dir, where);
    } else {
      GTEST_LOG_(INFO) << c.name << ": skipped, running as root with " << mounted.how
                       << ", and permissions do not stop root";
    }
  }
}

}  // namespace
