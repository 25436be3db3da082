// The file store against the ways a save was lost or the game hung: a kill in the middle of a
// repair, a nearly full disk, a companion left read-only, a lock another program holds, things
// at the save path that are not files of their own, path names SQLite would read as URIs, and
// crafted files whose schema is not ours.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "game/services/save_code.h"
#include "platform/common/file_prefs.h"
#include "platform/common/store_recovery.h"
#include "tests/own_mounts.h"
#include "tests/save_files.h"
#include "tests/store_dir.h"
#include "tests/temp_dir.h"

namespace fs = std::filesystem;
using testsupport::rawQuery;
using testsupport::readFile;

namespace {

using Values = std::map<std::string, int32_t>;

const Values kSaved = {
    {"Heart", 40}, {"HideNum", 2}, {"Level", 3}, {"Stg1LvNeedsHeart", 300}, {"afterTuto", 1}};

// Runs SQL on a file with a plain connection; the WAL is left as it is on close.
void rawExec(const fs::path& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
      << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

// A saved game with our marks in WAL mode: `table` creates prefs, `extra` follows the values.
void plantGame(const fs::path& file, const std::string& table = {}, const std::string& extra = {}) {
  std::string sql =
      "PRAGMA journal_mode=WAL; PRAGMA application_id=" + std::to_string(hw::kPrefsApplicationId) +
      "; PRAGMA user_version=1; " + (table.empty() ? std::string(hw::kCreatePrefs) : table) + ";";
  for (const auto& [key, value] : kSaved) {
    sql += "INSERT INTO prefs(key, value) VALUES('" + key + "', " + std::to_string(value) + ");";
  }
  rawExec(file, sql + extra);
}

Values readAll(const hw::FilePreferenceStore& store) {
  Values values;
  for (const auto& [key, value] : kSaved) values[key] = store.getInt(key);
  return values;
}

// Names in `dir` that start with "heartwood.db.bad-", companions and all.
std::vector<std::string> asideNames(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("heartwood.db.bad-")) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

class StoreFaultsTest : public testsupport::StoreDirTest {};

// The kill comes at the n-th step of the repair.
int killAtStep = 0;
int stepsSeen = 0;
void killAtThatStep(const char*) {
  if (++stepsSeen == killAtStep) ::kill(::getpid(), SIGKILL);
}

// A foreign file (a trigger of someone else's) in WAL mode with its log, repaired by a child
// killed at each step in turn; the next start has every value, the bad set kept whole aside.
TEST_F(StoreFaultsTest, RepairKilledAtEachStepLosesNothing) {
  bool ranThrough = false;
  for (int step = 1; !ranThrough && step < 20; ++step) {
    SCOPED_TRACE("killed at step " + std::to_string(step));
    emptyDir();
    warnings_.clear();
    plantGame(file_, {},
              "CREATE TRIGGER grow AFTER UPDATE ON prefs BEGIN "
              "UPDATE prefs SET value = value + 1 WHERE key = 'Heart'; END;");
    ASSERT_TRUE(fs::exists(file_.string() + "-wal"));
    const std::string bytes = readFile(file_), log = readFile(file_.string() + "-wal");

    const pid_t child = fork();
    if (child == 0) {
      killAtStep = step;
      hw::storeStepWatch = killAtThatStep;
      hw::FilePreferenceStore store(file_.string(), [](const hw::StoreWarning&) {});
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ranThrough = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    EXPECT_TRUE(ranThrough || (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL));

    {
      hw::FilePreferenceStore store(file_.string(), collect());
      EXPECT_TRUE(store.persistent());
      EXPECT_EQ(readAll(store), kSaved);
      EXPECT_LE(warnings_.size(), 1u);
      if (!warnings_.empty()) {
        EXPECT_NE(warnings_[0].find("moved it to"), std::string::npos) << warnings_[0];
      }
      store.setInt("Heart", 41);
    }
    EXPECT_EQ(rawQuery(file_, "SELECT value FROM prefs WHERE key = 'Heart'"), "41");
    EXPECT_EQ(rawQuery(file_, "SELECT count(*) FROM sqlite_master"), "2");
    const auto aside = asideNames(dir_);
    // One set: the file and its log, with its shared memory when that was there.
    ASSERT_GE(aside.size(), 2u) << "the file and its log";
    for (const std::string& name : aside) {
      const std::string suffix = name.substr(std::min(name.size(), aside[0].size()));
      EXPECT_TRUE(name.starts_with(aside[0]) &&
                  (suffix.empty() || suffix == "-wal" || suffix == "-shm"))
          << name;
    }
    EXPECT_EQ(readFile(dir_ / aside[0]), bytes);
    EXPECT_EQ(readFile(dir_ / (aside[0] + "-wal")), log);
  }
  EXPECT_TRUE(ranThrough) << "the repair has more steps than were tried";
}

// What lies at the save path, or beside it, is not a store of ours: it is set aside, whatever
// can still be read from a regular file of ours is kept, nothing blocks, no link is followed.
TEST_F(StoreFaultsTest, StrangeOrForeignFilesAreSetAsideWithWhatCanBeRead) {
  const fs::path elsewhere = dir_ / "elsewhere";
  const struct Case {
    const char* name;
    std::function<void(const fs::path& file)> make;
    const char* says;
    bool valuesKept;
  } cases[] = {
      {"a generated column",
       [](const fs::path& f) {
         plantGame(f,
                   "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER, "
                   "pad BLOB GENERATED ALWAYS AS (zeroblob(value * 100000)) STORED)");
       },
       "schema is not the game's own", true},
      {"a CHECK constraint",
       [](const fs::path& f) {
         plantGame(f,
                   "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER CHECK(value < 1000))");
       },
       "schema is not the game's own", true},
      {"a trigger",
       [](const fs::path& f) {
         plantGame(f, {}, "CREATE TRIGGER t AFTER UPDATE ON prefs BEGIN DELETE FROM prefs; END;");
       },
       "schema is not the game's own", true},
      {"an index of others",
       [](const fs::path& f) { plantGame(f, {}, "CREATE INDEX byValue ON prefs(value);"); },
       "schema is not the game's own", true},
      {"a view", [](const fs::path& f) { plantGame(f, {}, "CREATE VIEW v AS SELECT 1;"); },
       "schema is not the game's own", true},
      {"a second Heart with a binary key",
       [](const fs::path& f) {
         plantGame(f, {}, "INSERT INTO prefs(key, value) VALUES(x'4865617274', 7);");
       },
       "not unique text", true},
      {"a FIFO", [](const fs::path& f) { ASSERT_EQ(mkfifo(f.c_str(), 0644), 0); }, "is a FIFO",
       false},
      {"a FIFO for the log",
       [](const fs::path& f) {
         plantGame(f);
         rawExec(f, "PRAGMA wal_checkpoint(TRUNCATE)");  // the values in the file itself
         fs::remove(f.string() + "-wal");
         fs::remove(f.string() + "-shm");
         ASSERT_EQ(mkfifo((f.string() + "-wal").c_str(), 0644), 0);
       },
       "heartwood.db-wal is a FIFO", true},
      {"a directory", [](const fs::path& f) { fs::create_directory(f); }, "is a directory", false},
      {"a dangling link", [&](const fs::path& f) { fs::create_symlink(elsewhere / "made.db", f); },
       "is a symbolic link", false},
      {"a link to a saved game",
       [&](const fs::path& f) {
         plantGame(elsewhere / "real.db");
         fs::create_symlink(elsewhere / "real.db", f);
       },
       "is a symbolic link", false},
      {"a dangling link for the shared memory",
       [&](const fs::path& f) {
         plantGame(f);
         fs::remove(f.string() + "-shm");
         fs::create_symlink(elsewhere / "made-shm", f.string() + "-shm");
       },
       "heartwood.db-shm is a symbolic link", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    emptyDir();
    warnings_.clear();
    fs::create_directory(elsewhere);
    c.make(file_);
    const auto before = fs::symlink_status(file_).type();
    const std::string realBytes = readFile(elsewhere / "real.db");
    {
      hw::FilePreferenceStore store(file_.string(), collect());
      EXPECT_TRUE(store.persistent());
      EXPECT_EQ(readAll(store), c.valuesKept ? kSaved
                                             : Values({{"Heart", 0},
                                                       {"HideNum", 0},
                                                       {"Level", 0},
                                                       {"Stg1LvNeedsHeart", 0},
                                                       {"afterTuto", 0}}));
      ASSERT_EQ(warnings_.size(), 1u);
      EXPECT_NE(warnings_[0].find(c.says), std::string::npos) << warnings_[0];
      store.setInt("Level", 4);
    }
    EXPECT_FALSE(fs::exists(elsewhere / "made.db")) << "a link was followed";
    EXPECT_FALSE(fs::exists(elsewhere / "made-shm")) << "a link was followed";
    EXPECT_EQ(readFile(elsewhere / "real.db"), realBytes);
    EXPECT_EQ(fs::symlink_status(file_).type(), fs::file_type::regular);
    const auto aside = asideNames(dir_);
    ASSERT_FALSE(aside.empty());
    if (before != fs::file_type::regular) {
      EXPECT_EQ(fs::symlink_status(dir_ / aside[0]).type(), before) << "set aside as it was";
    }
    // The new store is ours exactly, and reads back with no warning.
    EXPECT_EQ(rawQuery(file_, "SELECT group_concat(sql, ';') FROM sqlite_master"),
              std::string(hw::kCreatePrefs));
    hw::FilePreferenceStore reopened(file_.string(), collect());
    EXPECT_EQ(reopened.getInt("Level"), 4);
    EXPECT_EQ(reopened.getInt("Heart"), c.valuesKept ? 40 : 0);
    EXPECT_EQ(warnings_.size(), 1u);
  }

  SCOPED_TRACE("a link on the way to the save is a directory like any other");
  emptyDir();
  warnings_.clear();
  fs::create_directory(elsewhere);
  fs::create_directory_symlink(elsewhere, dir_ / "linked");
  {
    hw::FilePreferenceStore store((dir_ / "linked" / "heartwood.db").string(), collect());
    store.setInt("Heart", 5);
    EXPECT_FALSE(store.pending("Heart"));
  }
  EXPECT_EQ(rawQuery(elsewhere / "heartwood.db", "SELECT value FROM prefs"), "5");
  EXPECT_TRUE(warnings_.empty()) << warnings_.front();
}

// The key's index and its table disagree: the start finds it, so a save lands under its own
// key, never in another row (a damaged key read 0 hearts at the next start; a crafted index
// put a save of hearts in the level's row).
TEST_F(StoreFaultsTest, KeyIndexAndTableThatDisagreeAreRepaired) {
  const auto pageOf = [](const fs::path& f, const char* name) {
    const uintmax_t page = std::stoul(rawQuery(f, "PRAGMA page_size"));
    const uintmax_t root = std::stoul(
        rawQuery(f, "SELECT rootpage FROM sqlite_master WHERE name = '" + std::string(name) + "'"));
    return std::pair{(root - 1) * page, page};
  };
  const struct Case {
    const char* name;
    std::function<void(const fs::path& file)> damage;
    int32_t heart;  // what the repaired store reads for the hearts
  } cases[] = {
      {"one bit flipped in the row's key",
       [&](const fs::path& f) {
         const auto [start, size] = pageOf(f, "prefs");
         std::string bytes = readFile(f);
         const size_t at = bytes.substr(start, size).find("Heart");
         ASSERT_NE(at, std::string::npos);
         bytes[start + at] ^= 0x20;  // "heart"
         testsupport::writeFile(f, bytes);
       },
       40},
      {"an index that points the hearts at the level's row",
       [&](const fs::path& f) {
         const std::string root =
             rawQuery(f, "SELECT rootpage FROM sqlite_master WHERE type = 'index'");
         // The table changed behind its index's back: two keys swap rows, the index does not.
         rawExec(f,
                 "PRAGMA writable_schema=ON; DELETE FROM sqlite_master WHERE type = 'index';"
                 "UPDATE sqlite_master SET sql = 'CREATE TABLE prefs(key TEXT, value INTEGER)';");
         rawExec(f,
                 "UPDATE prefs SET key = CASE key WHEN 'Heart' THEN 'Level' ELSE 'Heart' END "
                 "WHERE key IN ('Heart', 'Level')");
         rawExec(f, "PRAGMA writable_schema=ON; UPDATE sqlite_master SET sql = '" +
                        std::string(hw::kCreatePrefs) +
                        "'; INSERT INTO sqlite_master VALUES('index', "
                        "'sqlite_autoindex_prefs_1', 'prefs', " +
                        root + ", NULL);");
       },
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    emptyDir();
    warnings_.clear();
    plantGame(file_);
    rawExec(file_, "PRAGMA wal_checkpoint(TRUNCATE)");
    c.damage(file_);
    ASSERT_EQ(rawQuery(file_, "PRAGMA quick_check"), "ok") << "a damage only the full check sees";
    {
      hw::FilePreferenceStore store(file_.string(), collect());
      ASSERT_EQ(warnings_.size(), 1u);
      EXPECT_NE(warnings_[0].find("integrity check"), std::string::npos) << warnings_[0];
      EXPECT_EQ(store.getInt("Heart"), c.heart);
      store.setInt("Heart", 1350);
      EXPECT_FALSE(store.pending("Heart"));
    }
    EXPECT_FALSE(asideNames(dir_).empty()) << "the damaged file is kept";
    hw::FilePreferenceStore again(file_.string(), collect());
    EXPECT_EQ(again.getInt("Heart"), 1350);
    EXPECT_NE(again.getInt("Level"), 1350);
    EXPECT_EQ(warnings_.size(), 1u) << warnings_.back();
  }
}

// Whatever lies beside a store that is not a file of its own (at its -wal, -shm or -journal)
// goes aside, as it was, whether or not the store's file is there yet, and saving starts; for
// the saved game and for the window's settings alike.
TEST_F(StoreFaultsTest, CompanionsThatAreNoFilesGoAsideWithOrWithoutTheFile) {
  const fs::path elsewhere = dir_ / "elsewhere";
  const struct Kind {
    const char* name;
    const char* said;
    fs::file_type type;
    std::function<bool(const std::string& path)> make;  // false: it cannot be made here
  } kinds[] = {
      {"a directory", "a directory", fs::file_type::directory,
       [](const std::string& p) { return fs::create_directory(p); }},
      {"a FIFO", "a FIFO", fs::file_type::fifo,
       [](const std::string& p) { return ::mkfifo(p.c_str(), 0644) == 0; }},
      {"a socket", "a socket", fs::file_type::socket,
       [](const std::string& p) {
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         if (p.size() >= sizeof address.sun_path) return false;
         p.copy(address.sun_path, p.size());
         const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         const bool bound =
             ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
         ::close(fd);
         return bound;
       }},
      {"a link to nothing", "a symbolic link", fs::file_type::symlink,
       [&](const std::string& p) {
         fs::create_symlink(elsewhere / "made", p);
         return true;
       }},
      {"a link to a file", "a symbolic link", fs::file_type::symlink,
       [&](const std::string& p) {
         testsupport::writeFile(elsewhere / "real", "kept");
         fs::create_symlink(elsewhere / "real", p);
         return true;
       }},
      {"a device", "a device", fs::file_type::character,
       [](const std::string& p) { return ::mknod(p.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0; }},
  };
  const std::pair<const char*, hw::StoreHolds> stores[] = {
      {"heartwood.db", hw::StoreHolds::Progress}, {"settings.db", hw::StoreHolds::SoundSetting}};
  std::vector<std::string> notMade;
  for (const auto& [fileName, holds] : stores) {
    const fs::path file = dir_ / fileName;
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
      for (const Kind& kind : kinds) {
        for (const bool withFile : {false, true}) {
          SCOPED_TRACE(std::string(fileName) + suffix + " is " + kind.name +
                       (withFile ? ", beside a saved file" : ", with no file"));
          emptyDir();
          warnings_.clear();
          fs::create_directory(elsewhere);
          if (withFile) {
            plantGame(file);
            rawExec(file, "PRAGMA wal_checkpoint(TRUNCATE)");
            for (const char* companion : {"-wal", "-shm"}) fs::remove(file.string() + companion);
          }
          const std::string companion = file.string() + suffix;
          if (!kind.make(companion)) {
            notMade.push_back(kind.name);
            continue;
          }
          {
            hw::FilePreferenceStore store(file.string(), collect(), holds);
            EXPECT_TRUE(store.persistent());
            EXPECT_EQ(store.getInt("Heart"), withFile ? 40 : 0);
            store.setInt("Heart", 77);
            EXPECT_FALSE(store.pending("Heart"));
            ASSERT_EQ(warnings_.size(), 1u);
            EXPECT_NE(warnings_[0].find(companion + " is " + kind.said), std::string::npos)
                << warnings_[0];
            EXPECT_EQ(told_.back().player.empty(), !withFile)
                << "a player hears of it only when there was a saved game";
          }
          hw::FilePreferenceStore again(file.string(), collect(), holds);
          EXPECT_EQ(again.getInt("Heart"), 77);
          EXPECT_EQ(warnings_.size(), 1u) << warnings_.back();
          // Set aside as it was, beside the bad set's name; nothing was made through a link.
          bool aside = false;
          for (const auto& entry : fs::directory_iterator(dir_)) {
            const std::string name = entry.path().filename().string();
            aside = aside ||
                    (name.starts_with(std::string(fileName) + ".bad-") && name.ends_with(suffix) &&
                     fs::symlink_status(entry.path()).type() == kind.type);
          }
          EXPECT_TRUE(aside);
          EXPECT_NE(fs::symlink_status(companion).type(), kind.type);
          EXPECT_FALSE(fs::exists(elsewhere / "made"));
          if (fs::exists(elsewhere / "real")) {
            EXPECT_EQ(readFile(elsewhere / "real"), "kept");
          }
        }
      }
    }
  }
  if (!notMade.empty()) GTEST_LOG_(INFO) << "could not be made here: " << notMade.front();
}

// The directory made and the file opened are the same, whatever the name holds.
TEST_F(StoreFaultsTest, PathsAreNamesNotAddresses) {
  const char* const names[] = {"file:saves", "file:x.db?mode=memory", "a?b#c", "100%25 sure",
                               "file%3Ay"};
  const auto child = testsupport::runInChild([&] {
    ASSERT_EQ(::chdir(dir_.c_str()), 0);
    for (const char* name : names) {
      SCOPED_TRACE(name);
      const std::string path = std::string(name) + "/heartwood.db";
      {
        hw::FilePreferenceStore store(path, collect());
        EXPECT_TRUE(store.persistent());
        store.setInt("Heart", 12);
      }
      EXPECT_EQ(fs::symlink_status(path).type(), fs::file_type::regular);
      hw::FilePreferenceStore reopened(path, collect());
      EXPECT_EQ(reopened.getInt("Heart"), 12);
    }
    EXPECT_TRUE(warnings_.empty()) << warnings_.front();
    size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(".")) {
      ++entries;
      EXPECT_NE(std::find(std::begin(names), std::end(names), entry.path().filename().string()),
                std::end(names))
          << "made " << entry.path();
    }
    EXPECT_EQ(entries, std::size(names));
  });
  EXPECT_TRUE(child.passed) << "see the failures above";
}

// A run on a read-only file leaves the shared memory file read-only too; once the file may be
// written again, so may the store, silently.
TEST_F(StoreFaultsTest, CompanionLeftReadOnlyDoesNotStopSaving) {
  // Permission bits do not stop root: the run is made as a user who is not.
  const auto child = testsupport::runInChild([&] {
    if (::geteuid() == 0) {
      ASSERT_EQ(::chown(dir_.c_str(), 65534, 65534), 0);
      ASSERT_EQ(::setgid(65534), 0);
      ASSERT_EQ(::setuid(65534), 0);
    }
    {
      hw::FilePreferenceStore store(file_.string(), collect());
      store.setInt("Heart", 10);
    }
    fs::permissions(file_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    {
      hw::FilePreferenceStore store(file_.string(), collect());
      EXPECT_EQ(store.getInt("Heart"), 10);
      ASSERT_EQ(warnings_.size(), 1u);
      EXPECT_NE(warnings_[0].find("cannot write"), std::string::npos) << warnings_[0];
    }
    ASSERT_TRUE(fs::exists(file_.string() + "-shm")) << "the read-only run left no -shm";
    EXPECT_NE(::access((file_.string() + "-shm").c_str(), W_OK), 0) << "and it is writable";
    fs::permissions(file_, fs::perms::owner_write, fs::perm_options::add);
    warnings_.clear();
    for (int start = 0; start < 2; ++start) {
      hw::FilePreferenceStore store(file_.string(), collect());
      store.setInt("Heart", 20 + start);
      EXPECT_FALSE(store.pending("Heart"));
    }
    EXPECT_TRUE(warnings_.empty()) << warnings_.front();
    EXPECT_EQ(rawQuery(file_, "SELECT value FROM prefs WHERE key = 'Heart'"), "21");
  });
  EXPECT_TRUE(child.passed) << "see the failures above";
}

// A saved game replaced from a code, the program killed after each value it writes: the next
// start finds the old game or the new one whole, never the level of one and the hearts of the
// other.
TEST_F(StoreFaultsTest, ASavedGameIsReplacedWholeOrNotAtAll) {
  const game::SavedGame before{3, 40, 2, 1, 300}, after{7, 1234, 9, 1, 700};
  {
    hw::FilePreferenceStore store(file_.string(), collect());
    game::writeSavedGame(store, before);
  }
  bool ranThrough = false;
  for (int step = 1; !ranThrough && step < 10; ++step) {
    SCOPED_TRACE("killed at value " + std::to_string(step));
    const pid_t child = fork();
    if (child == 0) {
      hw::FilePreferenceStore store(file_.string(), [](const hw::StoreWarning&) {});
      stepsSeen = 0;
      killAtStep = step;
      hw::storeStepWatch = killAtThatStep;
      game::writeSavedGame(store, after);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ranThrough = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    hw::FilePreferenceStore store(file_.string(), collect());
    const game::SavedGame found = game::readSavedGame(store);
    if (ranThrough) {
      EXPECT_EQ(found, after);
    } else {
      EXPECT_EQ(found, before);
    }
  }
  EXPECT_TRUE(ranThrough);
  EXPECT_TRUE(warnings_.empty());
}

// Another program holds the file's write lock: saves do not wait for it, their values read
// back at once and are written once it lets go, with the next save, by a retry, or on close.
TEST_F(StoreFaultsTest, HeldLockKeepsSavesUntilItIsLetGo) {
  { hw::FilePreferenceStore create(file_.string(), collect()); }
  // Holds the lock in a process of its own until told to let go.
  struct Holder {
    pid_t pid = -1;
    int go = -1;
    explicit Holder(const fs::path& file) {
      int ready[2], release[2];
      if (pipe(ready) != 0 || pipe(release) != 0) return;
      pid = fork();
      if (pid == 0) {
        close(release[1]);
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        const bool held = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == 0;
        char c = held ? '1' : '0';
        if (write(ready[1], &c, 1) != 1 || read(release[0], &c, 1) < 0) _exit(1);
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        _exit(0);
      }
      char c = 0;
      EXPECT_EQ(read(ready[0], &c, 1), 1);
      EXPECT_EQ(c, '1') << "the holder has no lock";
      go = release[1];
      close(ready[0]);
      close(ready[1]);
      close(release[0]);
    }
    void letGo() {
      close(go);
      int status = 0;
      waitpid(pid, &status, 0);
    }
  };
  std::vector<std::pair<std::string, int32_t>> written;
  const hw::PreferenceStore::Written note = [&](std::string_view key, int32_t value) {
    written.emplace_back(std::string(key), value);
  };
  using Written = std::vector<std::pair<std::string, int32_t>>;
  {
    hw::FilePreferenceStore store(file_.string(), collect());
    Holder holder(file_);
    for (int32_t heart = 10; heart <= 40; heart += 10) store.setInt("Heart", heart);
    EXPECT_EQ(store.getInt("Heart"), 40);
    EXPECT_TRUE(store.pending("Heart"));
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_NE(warnings_[0].find("locked"), std::string::npos) << warnings_[0];
    store.retry(note);
    EXPECT_TRUE(written.empty());
    holder.letGo();

    SCOPED_TRACE("with the next save");
    store.setInt("Level", 2);
    EXPECT_FALSE(store.pending("Heart"));
    store.retry(note);
    EXPECT_EQ(written, (Written{{"Heart", 40}}));
    EXPECT_EQ(rawQuery(file_, "SELECT value FROM prefs WHERE key = 'Heart'"), "40");

    SCOPED_TRACE("by a retry");
    written.clear();
    Holder again(file_);
    store.setInt("Heart", 50);
    again.letGo();
    store.retry(note);  // too soon after the failed save
    EXPECT_TRUE(written.empty());
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    store.retry(note);
    EXPECT_EQ(written, (Written{{"Heart", 50}}));
    EXPECT_FALSE(store.pending("Heart"));

    SCOPED_TRACE("on close");
    Holder last(file_);
    store.setInt("Heart", 60);
    last.letGo();
  }
  EXPECT_EQ(rawQuery(file_, "SELECT value FROM prefs WHERE key = 'Heart'"), "60");
  EXPECT_EQ(warnings_.size(), 1u) << "told once a run";
}

// On a disk with 64 KiB free beyond the store, thousands of saves all reach it and the files
// stay within a few pages of what they hold; on a full disk, values wait for room.
TEST_F(StoreFaultsTest, NearlyFullDiskTakesEverySave) {
  const fs::path disk = dir_ / "disk";
  fs::create_directory(disk);
  const auto mounted = testsupport::runWithOwnMounts([&] {
    std::string error;
    ASSERT_TRUE(testsupport::mountTmpfs(disk, 2 * 1024 * 1024, error)) << error;
    const fs::path file = disk / "heartwood.db";
    const auto storeBytes = [&] {
      uintmax_t bytes = 0;
      for (const char* suffix : {"", "-wal", "-shm"}) {
        std::error_code ec;
        const uintmax_t size = fs::file_size(file.string() + suffix, ec);
        if (!ec) bytes += size;
      }
      return bytes;
    };
    const auto fill = [&](uintmax_t leave) {
      const auto free = fs::space(disk).available;
      std::ofstream out(disk / "filler", std::ios::binary | std::ios::app);
      const std::string block(4096, 'f');
      for (uintmax_t n = free > leave ? (free - leave) / 4096 : 0; n > 0 && out; --n) {
        out.write(block.data(), block.size());
      }
    };
    hw::FilePreferenceStore store(file.string(), collect());
    for (const auto& [key, value] : kSaved) store.setInt(key, value);
    const uintmax_t start = storeBytes();
    fill(64 * 1024);
    int32_t n = 0;
    for (int save = 0; save < 3000; ++save) {
      const std::string& key = std::next(kSaved.begin(), save % kSaved.size())->first;
      store.setInt(key, ++n);
      ASSERT_FALSE(store.pending(key)) << "save " << save << " did not reach the disk";
      ASSERT_LE(storeBytes(), start + 48 * 1024) << "after save " << save;
    }
    EXPECT_TRUE(warnings_.empty()) << warnings_.front();

    SCOPED_TRACE("a full disk");
    fill(0);
    store.setInt("Heart", 1'000'000);
    store.setInt("Level", 12);
    EXPECT_EQ(store.getInt("Heart"), 1'000'000);
    fs::remove(disk / "filler");
    store.setInt("HideNum", 22);
    EXPECT_FALSE(store.pending("Heart"));
    EXPECT_FALSE(store.pending("Level"));
    EXPECT_EQ(rawQuery(file,
                       "SELECT group_concat(key || '=' || value) FROM prefs "
                       "WHERE key IN ('Heart', 'Level', 'HideNum')"),
              "Heart=1000000,HideNum=22,Level=12");
  });
  if (!mounted.isolated) {
    GTEST_SKIP() << "no small disk can be made here: " << mounted.how;
  }
  EXPECT_TRUE(mounted.passed) << "see the failures above";
}

}  // namespace
