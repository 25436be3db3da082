// The file-backed preference store: durability, recovery from bad files, fallbacks.
#include "platform/common/file_prefs.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/common/data_dir.h"
#include "tests/own_mounts.h"
#include "tests/save_files.h"
#include "tests/store_dir.h"
#include "tests/temp_dir.h"

namespace fs = std::filesystem;
using testsupport::rawQuery;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// "heartwood.db.bad-YYYYMMDD-HHMMSS"
bool looksMovedAside(const std::string& name) {
  // The two halves of the check are this fixed prefix and a stamp of 15 characters: eight digits
  // of date, a dash and six digits of time.
  const std::string prefix = "heartwood.db.bad-";
  // The length is compared exactly, so names with something after the stamp, such as "-wal" or a
  // "-1" added to dodge a name clash, do not match. It also keeps the indexes below in range.
  if (name.size() != prefix.size() + 15 || name.compare(0, prefix.size(), prefix) != 0)
    return false;
  for (size_t i = prefix.size(); i < name.size(); ++i) {
    bool dash = i == prefix.size() + 8;
    // The cast matters: isdigit is undefined for a negative char, which any byte above 127 would
    // be where char is signed.
    if (dash ? name[i] != '-' : !std::isdigit(static_cast<unsigned char>(name[i]))) return false;
  }
  return true;
}

// Runs SQL on a file with a plain connection. With `keepWal` the WAL is left as it is on close.
void rawExec(const fs::path& path, const std::string& sql, bool keepWal = false) {
  sqlite3* db = nullptr;
  // An ASSERT in a helper returns from the helper only. The calling test goes on, with the failure
  // recorded.
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  // Closing the last connection normally folds the WAL into the main file and deletes it. This
  // switch stops that, so a test can leave a "-wal" companion lying beside the file.
  if (keepWal) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  char* error = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
  // The error text is allocated by SQLite and has to go back through its own free. Freeing null
  // does nothing, so the successful path needs no check.
  sqlite3_free(error);
  sqlite3_close(db);
}

// Formats a time the way the store stamps the files it moves aside, in local time, so that a test
// can occupy those names beforehand. The text is 15 characters, well inside the buffer.
std::string stampAt(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

// Adds to the base fixture what these tests need to find files set aside. The tests hand collect()
// to a store and then read what it reported from warnings_, or from told_ when the player's line
// matters too.
class FilePrefsTest : public testsupport::StoreDirTest {
 protected:
  // Names in the directory under which a bad store was moved aside (not its companions).
  std::vector<std::string> movedAside() const {
    // A name with a counter behind the stamp counts here as well, unlike in looksMovedAside. The
    // order is whatever the directory gives, so callers check that there is exactly one name
    // before they use the first.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with("heartwood.db.bad-") && !name.ends_with("-wal") &&
          !name.ends_with("-shm")) {
        names.push_back(name);
      }
    }
    return names;
  }
  // Root passes over permission bits, so a place made read-only by permissions alone would still
  // be writable and the cases built on it would prove nothing.
  static bool isRoot() { return geteuid() == 0; }
};

TEST_F(FilePrefsTest, MissingKeyReadsZeroAndDirectoriesAreCreated) {
  // Three levels of directory are missing, so creating just the last one would not be enough.
  const fs::path nested = dir_ / "a" / "b" / "c" / "heartwood.db";
  hw::FilePreferenceStore store(nested.string(), collect());
  EXPECT_TRUE(store.persistent());
  EXPECT_EQ(store.getInt("never.set"), 0);
  EXPECT_TRUE(fs::exists(nested));
  // A first start is no trouble: neither the missing directories nor the missing file may produce
  // a warning.
  EXPECT_TRUE(warnings_.empty());
}

TEST_F(FilePrefsTest, ValuesRoundTripAcrossReopen) {
  // The keys cover what a text column could mangle: quotes, an empty key, a zero byte in the
  // middle and text outside ASCII. The length 10 is spelled out for the zero byte key because the
  // constructor without it would stop after "nul". The values include both ends of the 32-bit
  // range.
  const struct {
    std::string key;
    int32_t value;
  } cases[] = {
      {"zero", 0},
      {"one", 1},
      {"minus.one", -1},
      {"min", INT32_MIN},
      {"max", INT32_MAX},
      {"negative", -123456789},
      {"it's\"; DROP TABLE prefs; --", 42},  // keys are bound, never spliced into SQL
      {"", 7},
      {std::string("nul\0inside", 10), 8},
      {"ключ ✓", 9},
  };
  {
    // The inner block closes this store before the next one opens, so the second round of reads
    // has to get its values from the file and not from this object's memory.
    hw::FilePreferenceStore store(file_.string(), collect());
    store.setInt("one", 555);  // overwritten below
    for (const auto& c : cases) store.setInt(c.key, c.value);
    for (const auto& c : cases) EXPECT_EQ(store.getInt(c.key), c.value) << c.key;
  }
  hw::FilePreferenceStore reopened(file_.string(), collect());
  for (const auto& c : cases) EXPECT_EQ(reopened.getInt(c.key), c.value) << c.key;
  // Reads through a connection other than the store's, to show that the number really is in the
  // table under that key.
  EXPECT_EQ(rawQuery(file_, "SELECT value FROM prefs WHERE key = 'max'"), "2147483647");
  EXPECT_EQ(rawQuery(file_, "PRAGMA journal_mode"), "wal");
  // The message after << is evaluated only when the check fails, and then the list has an element,
  // so front() is never called on an empty vector.
  EXPECT_TRUE(warnings_.empty()) << warnings_.front();
}

// A child writes keys in a loop and reports each index once setInt has returned; it is killed
// with SIGKILL at various moments. Every reported value must be there, in a healthy file.
TEST_F(FilePrefsTest, KilledWriterLosesNothingCommitted) {
  // With 0 the signal may land while the child is still opening the store. The larger counts let
  // it land in the middle of a long run of writes.
  const int killAfter[] = {0, 1, 13, 120, 400};  // reports read before the kill
  for (int round = 0; round < static_cast<int>(std::size(killAfter)); ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // All rounds use the same file, so the round number is part of the key. Without it a value
    // left by an earlier round could stand in for one that this round lost.
    const auto key = [round](int i) {
      return "r" + std::to_string(round) + ".k" + std::to_string(i);
    };
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      // The child has its own copy of the fixture, and whatever it collected there would never
      // reach the parent, so its warnings are dropped.
      hw::FilePreferenceStore store(file_.string(), [](const hw::StoreWarning&) {});
      for (int i = 0; i < 1'000'000; ++i) {
        // The value can never be 0, since 7 * i is never 3: i = 0 gives -3 and i = 1 gives 4. A
        // lost key reads 0 and so cannot pass for a stored one.
        store.setInt(key(i), i * 7 - 3);
        store.setInt("last", i);
        // The report goes out only after both setInt calls have returned. That order is what lets
        // the parent treat each index it reads as a promise that the values are stored.
        if (write(fds[1], &i, sizeof i) != sizeof i) break;
      }
      // _exit leaves without running the exit handlers or flushing the output buffers that the
      // child inherited from the test process.
      _exit(0);
    }
    // The parent has to give up its own write end. While it stayed open, the draining loop below
    // would never see the end of the pipe and would wait forever.
    close(fds[1]);
    std::vector<int> reported;
    int index = 0;
    while (static_cast<int>(reported.size()) < killAfter[round] &&
           read(fds[0], &index, sizeof index) == sizeof index) {
      reported.push_back(index);
    }
    // Reports written before the signal took effect are still in the pipe, so the next loop drains
    // it until the child's end is gone. Those indexes were promised too and are checked with the
    // others.
    kill(child, SIGKILL);
    while (read(fds[0], &index, sizeof index) == sizeof index) reported.push_back(index);
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child that crashed or ran out of work would make the round meaningless, so anything but
    // death by this very signal fails the test.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child ended early";
    ASSERT_GE(static_cast<int>(reported.size()), killAfter[round]);

    {
      // This open is the first after the kill, so the store has to cope with whatever the child
      // left behind, a WAL not yet folded in included.
      hw::FilePreferenceStore store(file_.string(), collect());
      ASSERT_TRUE(store.persistent());
      for (int i : reported) ASSERT_EQ(store.getInt(key(i)), i * 7 - 3) << key(i);
      // At least, not exactly: the child may have died after storing "last" but before reporting
      // it, which leaves the file one step ahead. After an immediate kill there may be no report
      // to compare with.
      if (!reported.empty()) {
        EXPECT_GE(store.getInt("last"), reported.back());
      }
    }
    EXPECT_EQ(rawQuery(file_, "PRAGMA integrity_check"), "ok");
    EXPECT_TRUE(warnings_.empty()) << warnings_.front();
  }
}

// Each bad file is moved aside with its bytes intact, named in the warning, and replaced by a
// working fresh store.
TEST_F(FilePrefsTest, BadFileIsMovedAsideAndAFreshStoreStarted) {
  // The application id and the user version together mark a file as the game's. The case with
  // other columns carries both marks and must still be refused, so the marks alone are not enough.
  const std::string ours =
      "PRAGMA application_id=" + std::to_string(0x48577066) + "; PRAGMA user_version=1;";
  const struct {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* reason;  // part of the warning
  } cases[] = {
      {"garbage bytes",
       [](const fs::path& f) {
         // Comes to nearly 18 KB without the header that SQLite looks for, so the file is refused
         // as a database before any schema is looked at.
         std::string bytes;
         for (int i = 0; i < 600; ++i) bytes += "not a database, just noise " + std::to_string(i);
         writeFile(f, bytes);
       },
       "not a database"},
      {"foreign schema",
       [](const fs::path& f) {
         // This is a perfectly healthy database. What it lacks is the two marks, so another
         // program's data is set aside rather than written to.
         rawExec(
             f,
             "CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores VALUES('a', 1);");
       },
       "not a Heartwood preference store"},
      {"foreign schema, WAL with companions",
       [](const fs::path& f) {
         // Leaving the WAL in place means that the row 41 sits there and not yet in the main file.
         // If the store moved the main file alone, that row would be lost.
         rawExec(f, "PRAGMA journal_mode=WAL; CREATE TABLE t(x); INSERT INTO t VALUES(41);", true);
       },
       "not a Heartwood preference store"},
      {"our marks, other columns",
       [&](const fs::path& f) {
         // Just the column type differs, TEXT in place of INTEGER, so the schema itself has to be
         // compared.
         rawExec(f, ours + "CREATE TABLE prefs(key TEXT PRIMARY KEY, value TEXT);");
       },
       "its schema is not the game's own"},
      {"fails quick_check",
       [](const fs::path& f) {
         {
           // The store builds a healthy file of its own and is closed by the block before the
           // damage is done, so no open connection can write over it.
           hw::FilePreferenceStore store(f.string(), [](const hw::StoreWarning&) {});
           for (int i = 0; i < 300; ++i) store.setInt("key-number-" + std::to_string(i), i);
         }
         // Opening for both reading and writing keeps the existing contents. Opening for output
         // alone would cut the file to nothing first.
         std::fstream out(f, std::ios::in | std::ios::out | std::ios::binary);
         out.seekp(4096);  // page 2, the table's root
         out << std::string(4096, '\xa5');
       },
       "fails the integrity check: Page 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has to start from an empty directory, because the check further down expects
    // exactly one file moved aside.
    emptyDir();
    warnings_.clear();
    c.make(file_);
    // The bytes are taken before the store sees the file, the WAL's as well. They are what the
    // moved files are measured against.
    const std::string bytes = readFile(file_);
    const bool hadWal = fs::exists(file_.string() + "-wal");
    const std::string walBytes = hadWal ? readFile(file_.string() + "-wal") : "";

    {
      hw::FilePreferenceStore store(file_.string(), collect());
      EXPECT_TRUE(store.persistent());
      // In the quick_check case this key did hold 5, but the table's root page is overwritten, so
      // nothing can be found through it. In the other cases the key was never there.
      EXPECT_EQ(store.getInt("key-number-5"), 0);
      store.setInt("fresh", 11);
    }
    const auto moved = movedAside();
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_TRUE(looksMovedAside(moved[0])) << moved[0];
    const fs::path aside = dir_ / moved[0];
    EXPECT_EQ(readFile(aside), bytes) << "the moved file must keep its bytes";
    if (hadWal) {
      EXPECT_EQ(readFile(aside.string() + "-wal"), walBytes);
      // SQLite finds a WAL by the name of its database plus "-wal", so reading 41 shows that both
      // were renamed alike. This comes after the byte comparisons because opening the set may fold
      // the WAL in and change the files.
      EXPECT_EQ(rawQuery(aside, "SELECT x FROM t"), "41") << "the moved set still opens whole";
    }
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_NE(warnings_[0].find(file_.string()), std::string::npos) << warnings_[0];
    EXPECT_NE(warnings_[0].find(aside.string()), std::string::npos) << warnings_[0];
    EXPECT_NE(warnings_[0].find(c.reason), std::string::npos) << warnings_[0];
    // A warning has to stay on one line, whatever SQLite's own message or the file contained.
    EXPECT_EQ(warnings_[0].find('\n'), std::string::npos);

    hw::FilePreferenceStore reopened(file_.string(), collect());
    EXPECT_EQ(reopened.getInt("fresh"), 11);
    // Still the one warning from before: the fresh file has to open without complaint, or each
    // start would set another file aside.
    EXPECT_EQ(warnings_.size(), 1u);
  }
}

// A damaged file of ours gives up every value that can still be read, in the order the rows
// were written, up to the damage: they are in the fresh store, and the file is kept aside.
TEST_F(FilePrefsTest, DamagedFileGivesUpWhatCanStillBeRead) {
  // Must give the same names as the SQL printf below, for example "key-0007" for 7.
  const auto key = [](int i) {
    char name[16];
    std::snprintf(name, sizeof name, "key-%04d", i);
    return std::string(name);
  };
  // Zero would need i * 3 to be 1000, which is no multiple of 3: 333 gives -1 and 334 gives 2. So
  // a 0 from the store can only mean that the key is missing.
  const auto valueOf = [](int i) { return i * 3 - 1000; };  // never 0
  // Writes the file with plain SQL, not through the store, so that the application id can be
  // another program's. The recursive query yields 0 to keys - 1 in rising order, which makes the
  // order of the rows the order of the keys.
  const auto write = [](const fs::path& f, int32_t applicationId, int keys) {
    rawExec(f, "PRAGMA application_id=" + std::to_string(applicationId) +
                   "; PRAGMA user_version=1;"
                   "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER);"
                   "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                   std::to_string(keys - 1) +
                   ") INSERT INTO prefs SELECT printf('key-%04d', i), i * 3 - 1000 FROM n;");
  };
  // Overwrites in place. As long as the range ends inside the file, the size stays the same, so
  // the damage shows as bad content and not as missing pages.
  const auto spoil = [](const fs::path& f, uintmax_t offset, size_t bytes) {
    std::fstream out(f, std::ios::in | std::ios::out | std::ios::binary);
    out.seekp(static_cast<std::streamoff>(offset));
    out << std::string(bytes, '\xa5');
  };
  enum class Kept { All, Some, None };
  const int32_t ours = 0x48577066;
  // With pages of 4096 bytes, five keys make three pages: the schema, the table and the index of
  // the primary key. Cutting off the last page costs the index but no value. With 2000 keys the
  // table spans many pages, and cuts and garbage start on a page boundary near the middle. The
  // other program's file has the same readable rows, yet none may be taken over, because its
  // application id is not the game's.
  const struct {
    const char* name;
    int keys;
    int32_t applicationId;
    std::function<void(const fs::path&)> damage;
    Kept kept;
    const char* reason;  // part of the warning
  } cases[] = {
      {"truncated: the index is gone", 5, ours,
       [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) - 4096); }, Kept::All,
       "malformed"},
      {"truncated in the middle of the table", 2000, ours,
       [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 2 / 4096 * 4096); },
       Kept::Some, "malformed"},
      {"garbage over part of the table", 2000, ours,
       [&](const fs::path& f) { spoil(f, fs::file_size(f) / 4096 / 2 * 4096, 3 * 4096); },
       Kept::Some, "fails the integrity check"},
      {"garbage over the header", 5, ours, [&](const fs::path& f) { spoil(f, 0, 100); }, Kept::None,
       "not a database"},
      {"another program's file, truncated", 5, 1234,
       [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) - 4096); }, Kept::None,
       "malformed"},
  };
  for (size_t n = 0; n < std::size(cases); ++n) {
    const auto& c = cases[n];
    SCOPED_TRACE(c.name);
    warnings_.clear();
    // A directory for each case keeps the files set aside by one case out of the count of the
    // next.
    const fs::path dir = dir_ / ("case-" + std::to_string(n));
    fs::create_directory(dir);
    const fs::path file = dir / "heartwood.db";
    write(file, c.applicationId, c.keys);
    c.damage(file);
    // Taken after the damage, since the file has to be kept as the store found it.
    const std::string bytes = readFile(file);

    int kept = 0;  // the keys before the damage
    {
      hw::FilePreferenceStore store(file.string(), collect());
      EXPECT_TRUE(store.persistent());
      while (kept < c.keys && store.getInt(key(kept)) == valueOf(kept)) ++kept;
      // The loop before stops at the first key without its value, and from there on every key must
      // read 0. If 700 keys were recovered, keys 700 to 1999 have to be absent. A value after a
      // gap, or a wrong value, fails here.
      for (int i = kept; i < c.keys; ++i) ASSERT_EQ(store.getInt(key(i)), 0) << key(i);
    }
    switch (c.kept) {
      case Kept::All:
        EXPECT_EQ(kept, c.keys);
        break;
      // How many rows survive depends on how SQLite laid out the pages, so only the bounds are
      // checked: something was saved, and something was lost.
      case Kept::Some:
        EXPECT_GT(kept, 0);
        EXPECT_LT(kept, c.keys);
        break;
      case Kept::None:
        EXPECT_EQ(kept, 0);
        break;
    }

    std::vector<std::string> moved;
    for (const auto& entry : fs::directory_iterator(dir)) {
      const std::string name = entry.path().filename().string();
      // The strict form of the name is right here, since nothing in this directory could have
      // taken the stamped name first.
      if (looksMovedAside(name)) moved.push_back(name);
    }
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(readFile(dir / moved[0]), bytes) << "kept aside as it was";
    ASSERT_EQ(warnings_.size(), 1u);
    const std::string& said = warnings_[0];
    EXPECT_NE(said.find(file.string()), std::string::npos) << said;
    EXPECT_NE(said.find((dir / moved[0]).string()), std::string::npos) << said;
    EXPECT_NE(said.find(c.reason), std::string::npos) << said;
    EXPECT_NE(said.find("started a fresh one"), std::string::npos) << said;
    EXPECT_EQ(said.find('\n'), std::string::npos) << said;
    if (kept == 0) {
      EXPECT_NE(said.find("none of its values could be read"), std::string::npos) << said;
    } else {
      EXPECT_NE(said.find("could still be read: \"key-0000\""), std::string::npos) << said;
    }
    // The warning names eight keys at most and counts the others: with 20 keys recovered it says "
    // and 12 more". With five there is nothing left to count.
    if (kept > 8) {
      EXPECT_NE(said.find(" and " + std::to_string(kept - 8) + " more"), std::string::npos) << said;
    }

    // A second store shows that the recovered values were written to the fresh file and did not
    // live only in the first store's memory.
    hw::FilePreferenceStore reopened(file.string(), collect());
    for (int i = 0; i < c.keys; ++i) {
      ASSERT_EQ(reopened.getInt(key(i)), i < kept ? valueOf(i) : 0) << key(i) << " saved anew";
    }
    EXPECT_EQ(warnings_.size(), 1u);
    EXPECT_EQ(rawQuery(file, "PRAGMA integrity_check"), "ok");
  }
}

// A healthy file with values that are not 32-bit whole numbers keeps its good values; each odd
// one reads as said, once, and the file as it was is copied aside before anything is written.
TEST_F(FilePrefsTest, OddValuesAreReadAsWarnedAndTheFileCopiedAside) {
  // Numbers out of range go to the nearest limit, fractions lose their part after the point, and
  // NULL, text and binary data read as 0. 4294967296 is a telling value, because simply keeping
  // its low 32 bits would give 0 and not INT32_MAX. The line break in one text is shown as "?",
  // which keeps the warning on one line. The INTEGER column does not prevent any of this: SQLite
  // stores a value it cannot convert without loss as it came.
  const struct {
    const char* key;
    const char* stored;  // an SQL literal
    int32_t read;
    const char* says;  // part of its warning; empty for a legal value
  } cases[] = {
      {"big", "4294967296", INT32_MAX, "holds 4294967296"},
      {"largest", "9223372036854775807", INT32_MAX, "holds 9223372036854775807"},
      {"small", "-2147483649", INT32_MIN, "holds -2147483649"},
      {"fraction", "3.75", 3, "holds 3.75"},
      {"negative fraction", "-3.75", -3, "holds -3.75"},
      {"huge real", "1e20", INT32_MAX, "reads as 2147483647"},
      {"tiny real", "-1e20", INT32_MIN, "reads as -2147483648"},
      {"null", "NULL", 0, "no value (NULL)"},
      {"text", "'lots'", 0, "the text \"lots\""},
      {"text on two lines", "'a' || char(10) || 'b'", 0, "the text \"a?b\""},
      {"blob", "x'00ff'", 0, "binary data"},
      {"negative", "-5", -5, ""},
      {"min", "-2147483648", INT32_MIN, ""},
      {"good", "77", 77, ""},
  };
  std::string sql =
      "PRAGMA journal_mode=WAL; PRAGMA application_id=" + std::to_string(0x48577066) +
      "; PRAGMA user_version=1; CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER);";
  size_t odd = 0;
  for (const auto& c : cases) {
    sql += "INSERT INTO prefs VALUES('" + std::string(c.key) + "', " + c.stored + ");";
    // Adds 1 for each case that has words to look for, which makes 11 of the 14. The three legal
    // values must stay unmentioned.
    odd += *c.says != '\0';
  }
  rawExec(file_, sql);
  // quote() writes each value as an SQL literal, so its type is compared along with it. It also
  // turns NULL into the word NULL, which group_concat would otherwise leave out.
  const std::string original = rawQuery(file_, "SELECT group_concat(quote(value)) FROM prefs");

  {
    hw::FilePreferenceStore store(file_.string(), collect());
    EXPECT_TRUE(store.persistent());
    for (const auto& c : cases) EXPECT_EQ(store.getInt(c.key), c.read) << c.key;
    // An ordinary write after the copy was made. The copy must still show 77 for this key, and the
    // next start must read 78.
    store.setInt("good", 78);
  }
  const auto moved = movedAside();
  ASSERT_EQ(moved.size(), 1u);
  const fs::path copy = dir_ / moved[0];
  EXPECT_EQ(rawQuery(copy, "SELECT group_concat(quote(value)) FROM prefs"), original)
      << "the copy holds the values as they were";
  EXPECT_EQ(warnings_.size(), odd);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    // The closing quote and the space belong to the search text. Without them, "text" would also
    // be found in the warning about "text on two lines".
    const std::string named = "\"" + std::string(c.key) + "\" ";
    std::vector<std::string> about;
    for (const auto& w : warnings_) {
      if (w.find(named) != std::string::npos) about.push_back(w);
    }
    if (*c.says == '\0') {
      EXPECT_TRUE(about.empty()) << about.front();
      continue;
    }
    ASSERT_EQ(about.size(), 1u);
    EXPECT_NE(about[0].find(file_.string()), std::string::npos) << about[0];
    EXPECT_NE(about[0].find(c.says), std::string::npos) << about[0];
    EXPECT_NE(about[0].find("reads as " + std::to_string(c.read)), std::string::npos) << about[0];
    EXPECT_NE(about[0].find("copied to " + copy.string()), std::string::npos) << about[0];
    EXPECT_EQ(about[0].find('\n'), std::string::npos);
  }

  // The values as read were written back: the next start is quiet.
  warnings_.clear();
  hw::FilePreferenceStore reopened(file_.string(), collect());
  for (const auto& c : cases) {
    // The first store changed only "good". Each odd value must come back as the number it was read
    // as, now stored as a legal one.
    EXPECT_EQ(reopened.getInt(c.key), std::string(c.key) == "good" ? 78 : c.read) << c.key;
  }
  EXPECT_TRUE(warnings_.empty()) << warnings_.front();
  // No second copy: once the values are legal there is nothing more to preserve.
  EXPECT_EQ(movedAside().size(), 1u);
}

// With no room for the copy, nothing is written to the file: its values are read, and kept
// in memory for the run.
TEST_F(FilePrefsTest, OddValueWithNoRoomForACopyLeavesTheFileAsItIs) {
  // One odd value is enough to call for a copy. The thousand padding rows, with keys of 77
  // characters, are there to make the file too large for the limit set below.
  rawExec(file_, "PRAGMA journal_mode=WAL; PRAGMA application_id=" + std::to_string(0x48577066) +
                     "; PRAGMA user_version=1;"
                     "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER);"
                     "INSERT INTO prefs VALUES('big', 4294967296), ('good', 5);"
                     "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 999)"
                     " INSERT INTO prefs SELECT printf('padding-%04d-%064d', i, 0), i FROM n;");
  const std::string before = readFile(file_);
  // Guards the setup: if the file fitted within the limit, the copy would succeed and the test
  // would check nothing.
  ASSERT_GT(before.size(), 65536u);

  // The limit and the ignored signal are confined to a child process. What the store reports is
  // collected there too, so the checks on warnings_ have to be made inside.
  const auto run = testsupport::runInChild([&] {
    // Room for the file and its shared memory (32 KiB), not for a copy of any size.
    rlimit tiny{32768, RLIM_INFINITY};
    // Going over the file size limit raises this signal, which ends the process by default.
    // Ignored, it leaves the write to fail with an error that the store can handle.
    signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    hw::FilePreferenceStore store(file_.string(), collect());
    EXPECT_FALSE(store.persistent());
    EXPECT_EQ(store.getInt("big"), INT32_MAX);
    EXPECT_EQ(store.getInt("good"), 5);
    store.setInt("good", 6);
    // The new value is held in memory alone. The comparison after the child has ended shows that
    // the file never received it.
    EXPECT_EQ(store.getInt("good"), 6);
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_NE(warnings_[0].find(file_.string()), std::string::npos) << warnings_[0];
    EXPECT_NE(warnings_[0].find("cannot be copied aside"), std::string::npos) << warnings_[0];
    EXPECT_NE(warnings_[0].find("will not be saved"), std::string::npos) << warnings_[0];
  });
  EXPECT_TRUE(run.passed) << run.how << ": see the failures above";
  // Compared inside EXPECT_TRUE, so that a mismatch does not print two binary files of more than
  // 64 KB each.
  EXPECT_TRUE(readFile(file_) == before) << "left as it was";
  EXPECT_TRUE(movedAside().empty()) << "no partial copy left behind";
}

TEST_F(FilePrefsTest, MovingAsideNeverOverwritesAnEarlierBadFile) {
  // The store takes its own stamp a little later, possibly in the next second. Occupying the names
  // for this second and the two after it makes a clash certain unless the open is very slow.
  const std::time_t now = std::time(nullptr);
  std::vector<fs::path> earlier;
  for (int s = 0; s < 3; ++s) {
    earlier.push_back(dir_ / ("heartwood.db.bad-" + stampAt(now + s)));
    writeFile(earlier.back(), "earlier " + std::to_string(s));
  }
  writeFile(file_, std::string(5000, 'x'));
  hw::FilePreferenceStore store(file_.string(), collect());
  EXPECT_TRUE(store.persistent());
  // Which of the three names clashed depends on the clock, so it is enough that one of them has a
  // neighbour ending in "-1" with the bad file's bytes. All three earlier files must be unchanged.
  bool found = false;
  for (size_t s = 0; s < earlier.size(); ++s) {
    EXPECT_EQ(readFile(earlier[s]), "earlier " + std::to_string(s));
    found = found || readFile(earlier[s].string() + "-1") == std::string(5000, 'x');
  }
  EXPECT_TRUE(found);
}

TEST_F(FilePrefsTest, UnusableLocationKeepsValuesInMemory) {
  using ReadOnly = std::function<void(const fs::path&)>;
  // The store is a temporary and is destroyed at the end of the statement, so the file is closed
  // before a case cuts it short or makes it read-only.
  const auto saveK = [](const fs::path& file, int32_t value) {
    hw::FilePreferenceStore(file.string(), [](const hw::StoreWarning&) {}).setInt("k", value);
  };
  // Each case builds its files first and calls readOnly last, since nothing could be created there
  // afterwards. The means of making a place read-only is passed in, so the same table serves both
  // for mounts and for permissions.
  const struct {
    const char* name;
    std::function<fs::path(const fs::path& dir, const ReadOnly& readOnly)> make;  // the path
    bool needsReadOnly;  // needs a place that cannot be written
    int32_t saved;       // readable from the start
    const char* says;    // part of the warning
  } cases[] = {
      {"directory path runs through a file",
       [](const fs::path& d, const ReadOnly&) {
         writeFile(d / "blocker", "x");
         return d / "blocker" / "sub" / "heartwood.db";
       },
       false, 0, "cannot create the directory"},
      {"read-only directory",
       [](const fs::path& d, const ReadOnly& readOnly) {
         fs::create_directory(d / "ro");
         readOnly(d / "ro");
         return d / "ro" / "heartwood.db";
       },
       true, 0, "cannot create preference store"},
      {"saved game in a read-only directory",
       [&](const fs::path& d, const ReadOnly& readOnly) {
         fs::create_directory(d / "ro");
         saveK(d / "ro" / "heartwood.db", 6);
         readOnly(d / "ro");
         return d / "ro" / "heartwood.db";
       },
       true, 6, "its saved values are read"},
      {"bad file in a read-only directory",
       [](const fs::path& d, const ReadOnly& readOnly) {
         fs::create_directory(d / "ro");
         // Moving a file aside is a rename, and that needs a writable directory. The bad file
         // therefore has to stay where it is.
         writeFile(d / "ro" / "heartwood.db", std::string(5000, 'x'));
         readOnly(d / "ro");
         return d / "ro" / "heartwood.db";
       },
       true, 0, "cannot be set aside"},
      {"damaged file in a read-only directory",
       [&](const fs::path& d, const ReadOnly& readOnly) {
         fs::create_directory(d / "ro");
         const fs::path file = d / "ro" / "heartwood.db";
         // One key makes a file of three pages, and cutting off the last takes the index but
         // leaves the table. That is why 7 can still be read.
         saveK(file, 7);
         fs::resize_file(file, fs::file_size(file) - 4096);  // loses the index page
         readOnly(d / "ro");
         return file;
       },
       true, 7, "\"k\" could still be read and are kept in memory"},
      {"read-only file",
       [&](const fs::path& d, const ReadOnly& readOnly) {
         saveK(d / "heartwood.db", 5);
         readOnly(d / "heartwood.db");
         return d / "heartwood.db";
       },
       true, 5, "the file is read-only"},
  };
  const auto check = [&](const ReadOnly& readOnly, bool skipReadOnly) {
    for (size_t i = 0; i < std::size(cases); ++i) {
      const auto& c = cases[i];
      if (c.needsReadOnly && skipReadOnly) continue;
      SCOPED_TRACE(c.name);
      warnings_.clear();
      const fs::path dir = dir_ / ("case-" + std::to_string(i));
      fs::create_directory(dir);
      const fs::path path = c.make(dir, readOnly);
      // A path that runs through a file counts as not existing, so exists() returns false there
      // instead of throwing. Cases without a file leave this empty and skip the comparison at the
      // end.
      const std::string before = fs::exists(path) ? readFile(path) : "";
      hw::FilePreferenceStore store(path.string(), collect());
      EXPECT_FALSE(store.persistent());
      EXPECT_EQ(store.getInt("k"), c.saved);
      // Two writes, the second over the first: the later value must win in memory, and neither may
      // add a warning to the one given at the start.
      store.setInt("k", 12);
      store.setInt("k", 13);
      EXPECT_EQ(store.getInt("k"), 13);
      ASSERT_EQ(warnings_.size(), 1u);
      EXPECT_NE(warnings_[0].find(path.string()), std::string::npos) << warnings_[0];
      EXPECT_NE(warnings_[0].find(c.says), std::string::npos) << warnings_[0];
      EXPECT_NE(warnings_[0].find("will not be saved"), std::string::npos) << warnings_[0];
      if (!before.empty()) {
        EXPECT_EQ(readFile(path), before) << "left untouched";
      }
    }
  };

  // Read-only mounts stop root too; permissions are the fallback for other users.
  const auto mounted = testsupport::runWithOwnMounts([&] {
    // Nothing is skipped here, because a read-only mount refuses writes from root too.
    check(
        [](const fs::path& p) {
          std::string error;
          ASSERT_TRUE(testsupport::mountReadOnly(p, error)) << error;
        },
        false);
  });
  // If the process could have mounts of its own, the result of that run is final and the function
  // returns. Otherwise the same cases are run again below with permission bits.
  if (mounted.isolated) {
    GTEST_LOG_(INFO) << "read-only places made with bind mounts in a " << mounted.how;
    EXPECT_TRUE(mounted.passed) << "see the failures above";
    return;
  }
  GTEST_LOG_(INFO) << "read-only places made with permissions (" << mounted.how << ")";
  if (isRoot()) GTEST_LOG_(INFO) << "running as root: the permission cases were skipped";
  check(
      [](const fs::path& p) {
        // A directory keeps its execute bit as well, because without it the files inside could not
        // be reached at all and their saved values could not be read.
        fs::permissions(p, fs::is_directory(p) ? fs::perms::owner_read | fs::perms::owner_exec
                                               : fs::perms::owner_read);
      },
      isRoot());
}

TEST_F(FilePrefsTest, DefaultWarningGoesToStderrPrefixed) {
  writeFile(dir_ / "blocker", "x");
  const fs::path path = dir_ / "blocker" / "heartwood.db";
  // No callback is given to the store, so its default one has to speak. The capture starts before
  // the store is made and is read after the store is gone, so it covers the store's whole life.
  testing::internal::CaptureStderr();
  { hw::FilePreferenceStore store(path.string()); }
  const std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(printed.starts_with("heartwood: ")) << printed;
  EXPECT_NE(printed.find(path.string()), std::string::npos) << printed;
}

// Every problem is told twice: the detail above, and a line for the player that is the one for
// its situation and for what the file holds. Each odd value has a detail line of its own, but
// the player hears of them once.
TEST_F(FilePrefsTest, EachProblemTellsThePlayerWhatItCosts) {
  using Trouble = hw::StoreTrouble;
  // Builds a file with the game's marks and table, so that whatever is wrong with it comes from
  // the rows or from the damage done afterwards.
  const auto ours = [](const fs::path& f, const std::string& rows) {
    rawExec(f, "PRAGMA journal_mode=WAL; PRAGMA application_id=" + std::to_string(0x48577066) +
                   "; PRAGMA user_version=1;"
                   "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER);" +
                   rows);
  };
  // Has to be called in a child process, as it is in each use below, because it never puts the old
  // limit or the old signal handling back.
  const auto fileSizeLimit = [](rlim_t bytes) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, RLIM_INFINITY};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  };
  const struct {
    const char* name;
    std::function<fs::path(const fs::path& dir)> make;            // the store's path
    // A case that needs something to happen just before the store opens gets the opening as a
    // function and chooses the moment. An empty one counts as false where it is tested below.
    std::function<void(const std::function<void()>& open)> play;  // empty: just opens it
    Trouble trouble;
    size_t lines = 1;  // detail lines
  } cases[] = {
      {"garbage bytes",
       [](const fs::path& d) {
         writeFile(d / "heartwood.db", std::string(5000, 'x'));
         return d / "heartwood.db";
       },
       {},
       Trouble::Replaced},
      {"truncated, values still read",
       [&](const fs::path& d) {
         ours(d / "heartwood.db", "INSERT INTO prefs VALUES('muted', 1), ('Heart', 40);");
         // With so few rows the last page is the index, so both values survive and the trouble is
         // Repaired rather than Replaced.
         fs::resize_file(d / "heartwood.db", fs::file_size(d / "heartwood.db") - 4096);
         return d / "heartwood.db";
       },
       {},
       Trouble::Repaired},
      {"two odd values",
       [&](const fs::path& d) {
         ours(d / "heartwood.db", "INSERT INTO prefs VALUES('muted', 'yes'), ('Heart', 1e20);");
         return d / "heartwood.db";
       },
       {},
       Trouble::OddValues,
       2},
      {"odd value, no room for a copy",
       [&](const fs::path& d) {
         ours(d / "heartwood.db",
              "INSERT INTO prefs VALUES('muted', NULL);"
              "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 999)"
              " INSERT INTO prefs SELECT printf('padding-%04d-%064d', i, 0), i FROM n;");
         return d / "heartwood.db";
       },
       [&](const auto& open) {
         // The limit is set after the file has been built, which is larger than 32768 bytes. Set
         // earlier, it would have made the building fail.
         fileSizeLimit(32768);
         open();
       },
       Trouble::OddValuesUnsaved},
      {"directory path runs through a file",
       [](const fs::path& d) {
         writeFile(d / "blocker", "x");
         return d / "blocker" / "heartwood.db";
       },
       {},
       Trouble::CannotSave},
  };
  // Each trouble is played for both kinds of file, because the player's words depend on what the
  // file holds as well as on what went wrong.
  for (const hw::StoreHolds holds : {hw::StoreHolds::Progress, hw::StoreHolds::SoundSetting}) {
    for (size_t i = 0; i < std::size(cases); ++i) {
      const auto& c = cases[i];
      SCOPED_TRACE(std::string(c.name) + (holds == hw::StoreHolds::Progress ? "" : ", settings"));
      const fs::path dir =
          dir_ / ("case-" + std::to_string(static_cast<int>(holds)) + "-" + std::to_string(i));
      fs::create_directory(dir);
      const fs::path path = c.make(dir);
      // Each case runs in a child of its own, so told_ starts empty every time and a file size
      // limit does not carry over to the next case.
      const auto run = testsupport::runInChild([&] {
        const auto open = [&] { hw::FilePreferenceStore store(path.string(), collect(), holds); };
        c.play ? c.play(open) : open();
        ASSERT_EQ(told_.size(), c.lines);
        EXPECT_EQ(told_[0].player, hw::playerLine(holds, c.trouble)) << told_[0].detail;
        // Further lines carry an empty text for the player. With two odd values there are two
        // details, and only the first brings a notice.
        for (size_t n = 1; n < told_.size(); ++n) {
          EXPECT_EQ(told_[n].player, "") << "told once: " << told_[n].detail;
        }
        for (const auto& told : told_) {
          EXPECT_NE(told.detail.find(path.string()), std::string::npos) << told.detail;
          // The detail has to suit the file as well: a file that holds the sound setting must not
          // speak of lost progress.
          if (holds == hw::StoreHolds::SoundSetting) {
            EXPECT_EQ(told.detail.find("progress"), std::string::npos) << told.detail;
          }
        }
      });
      EXPECT_TRUE(run.passed) << run.how << ": see the failures above";
    }
  }

  SCOPED_TRACE("a write that fails");
  const auto run = testsupport::runInChild([&] {
    hw::FilePreferenceStore store(file_.string(), collect(), hw::StoreHolds::SoundSetting);
    // The order matters: the store is created with room to spare, so the failure falls on the
    // write and not on the opening, which would be a different trouble.
    fileSizeLimit(1);
    store.setInt("muted", 1);
    ASSERT_EQ(told_.size(), 1u);
    EXPECT_EQ(told_[0].player, hw::playerLine(hw::StoreHolds::SoundSetting, Trouble::SaveFailing));
  });
  EXPECT_TRUE(run.passed) << run.how << ": see the failures above";
}

// What the player reads in the window: a short line for each situation, with no path, no
// number (an error code, say) and nothing of the store's workings; for the sound setting's
// file never a word of progress or of the saved game.
TEST(StoreWords, PlayerLinesArePlainAndSpeakOfWhatTheFileHolds) {
  for (const hw::StoreHolds holds : {hw::StoreHolds::Progress, hw::StoreHolds::SoundSetting}) {
    // Started anew for each kind of file, so lines are compared only with others about the same
    // kind.
    std::vector<std::string_view> seen;
    for (const hw::StoreTrouble trouble : hw::kStoreTroubles) {
      const std::string line(hw::playerLine(holds, trouble));
      SCOPED_TRACE(line);
      EXPECT_LE(line.size(), 140u) << "two lines of the notice at most";
      // notPlain gives back an empty text when it has nothing to object to.
      EXPECT_EQ(testsupport::notPlain(line), "");
      if (holds == hw::StoreHolds::SoundSetting) {
        EXPECT_NE(line.find("sound setting"), std::string::npos);
        EXPECT_EQ(line.find("progress"), std::string::npos);
        EXPECT_EQ(line.find("saved game"), std::string::npos);
      } else {
        EXPECT_EQ(line.find("sound"), std::string::npos);
      }
      EXPECT_EQ(std::find(seen.begin(), seen.end(), line), seen.end()) << "said of two troubles";
      // The function's own result is kept, not `line`: that string is destroyed at the end of the
      // turn, and a view of it would be left dangling.
      seen.push_back(hw::playerLine(holds, trouble));
    }
  }
}

// A full disk, made with a file size limit: the write fails, says so once, the value stays
// readable, and it is saved with the next write that succeeds.
TEST_F(FilePrefsTest, FailedWriteWarnsOnceAndIsSavedLater) {
  {
    // The block ends this store's life before the file is opened again, so the later reads show
    // what reached the file.
    hw::FilePreferenceStore store(file_.string(), collect());
    store.setInt("a", 1);

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Only the soft limit is lowered. The hard one stays as it was, which is what allows the soft
    // limit to be raised again without privileges.
    rlimit tiny = saved;
    tiny.rlim_cur = 1;
    // This test works in its own process, not in a child, so the old handler is remembered here
    // and put back together with the limit.
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    for (int i = 0; i < 50; ++i) store.setInt("b", i);  // a new frame each time
    store.setInt("c", 3);
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);

    // 49 is the last of the fifty values. All of those writes failed, and the store still has to
    // answer with the newest one.
    EXPECT_EQ(store.getInt("b"), 49);
    EXPECT_EQ(store.getInt("c"), 3);
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_NE(warnings_[0].find(file_.string()), std::string::npos) << warnings_[0];
    EXPECT_TRUE(warnings_[0].find("disk") != std::string::npos) << warnings_[0];  // SQLite's words

    // The first write with room again has to take "b" and "c" along with it. The reopened store
    // below finds all four keys, although only "a" and "d" were set while writing was possible.
    store.setInt("d", 4);
    EXPECT_EQ(warnings_.size(), 1u);
  }
  hw::FilePreferenceStore reopened(file_.string(), collect());
  EXPECT_EQ(reopened.getInt("a"), 1);
  EXPECT_EQ(reopened.getInt("b"), 49);
  EXPECT_EQ(reopened.getInt("c"), 3);
  EXPECT_EQ(reopened.getInt("d"), 4);
  EXPECT_EQ(warnings_.size(), 1u);
  EXPECT_EQ(rawQuery(file_, "PRAGMA integrity_check"), "ok");
}

// A full disk: no store can be created on it; a store whose disk fills up keeps its values for
// the run and saves them all with the first write once there is room; a saved game on a disk
// that is already full is read.
TEST_F(FilePrefsTest, FullDiskKeepsValuesForTheRun) {
  // A way to leave no room for writes and a way to undo it. The check below knows nothing else
  // about the disk, so it can run on a real small one or under a size limit.
  struct Disk {
    std::function<void()> fill, free;
  };
  // The blocks depend on their order: the second creates the file with a, b, c and d, and the
  // third opens that same file with no room left. Each block calls free before it ends, since the
  // next one starts from a disk with room.
  const auto check = [this](const fs::path& dir, const Disk& disk) {
    const fs::path file = dir / "heartwood.db";
    {
      SCOPED_TRACE("created on a full disk");
      warnings_.clear();
      disk.fill();
      const fs::path path = dir / "new.db";
      hw::FilePreferenceStore store(path.string(), collect());
      EXPECT_FALSE(store.persistent());
      store.setInt("k", 3);
      EXPECT_EQ(store.getInt("k"), 3);
      ASSERT_EQ(warnings_.size(), 1u);
      EXPECT_NE(warnings_[0].find(path.string()), std::string::npos) << warnings_[0];
      EXPECT_NE(warnings_[0].find("will not be saved"), std::string::npos) << warnings_[0];
      disk.free();
    }
    {
      SCOPED_TRACE("the disk fills up");
      warnings_.clear();
      hw::FilePreferenceStore store(file.string(), collect());
      store.setInt("a", 1);
      // Comes after "a" is stored, so the store is already open and working when the room runs
      // out.
      disk.fill();
      for (int i = 0; i < 50; ++i) store.setInt("b", i);  // a new frame each time
      store.setInt("c", 3);
      EXPECT_EQ(store.getInt("a"), 1);
      EXPECT_EQ(store.getInt("b"), 49);
      EXPECT_EQ(store.getInt("c"), 3);
      ASSERT_EQ(warnings_.size(), 1u);
      EXPECT_NE(warnings_[0].find(file.string()), std::string::npos) << warnings_[0];
      EXPECT_NE(warnings_[0].find("kept for this run"), std::string::npos) << warnings_[0];
      disk.free();
      store.setInt("d", 4);
      EXPECT_EQ(warnings_.size(), 1u);
    }
    {
      SCOPED_TRACE("a saved game on a full disk");
      warnings_.clear();
      disk.fill();
      hw::FilePreferenceStore store(file.string(), collect());
      EXPECT_EQ(store.getInt("a"), 1);
      EXPECT_EQ(store.getInt("b"), 49);
      EXPECT_EQ(store.getInt("c"), 3);
      EXPECT_EQ(store.getInt("d"), 4);
      // This value can only be kept in memory, as the store warned on opening that it will not
      // save.
      store.setInt("e", 5);
      EXPECT_EQ(store.getInt("e"), 5);
      ASSERT_EQ(warnings_.size(), 1u);
      EXPECT_NE(warnings_[0].find(file.string()), std::string::npos) << warnings_[0];
      EXPECT_NE(warnings_[0].find("will not be saved"), std::string::npos) << warnings_[0];
      disk.free();
    }
    EXPECT_EQ(rawQuery(file, "PRAGMA integrity_check"), "ok");
    // "e" must not appear, even though there was room again before that store closed. "k" is
    // absent because it belonged to the other file.
    EXPECT_EQ(rawQuery(file, "SELECT group_concat(key || '=' || value) FROM prefs"),
              "a=1,b=49,c=3,d=4");
  };

  const fs::path disk = dir_ / "disk";
  fs::create_directory(disk);
  const auto mounted = testsupport::runWithOwnMounts([&] {
    std::string error;
    // 256 KiB is ample for the store's files and is quickly filled by the loop below.
    ASSERT_TRUE(testsupport::mountTmpfs(disk, 256 * 1024, error)) << error;
    const fs::path filler = disk / "filler";
    check(disk, {[&] {
                   // Appending lets each call go on from whatever is there. Flushing after every
                   // block brings the failure out at once, and the stream then tests false and
                   // ends the loop when the disk has no room.
                   std::ofstream out(filler, std::ios::binary | std::ios::app);
                   const std::string block(4096, 'f');
                   while (out.write(block.data(), block.size()).flush()) {
                   }
                 },
                 [&] { fs::remove(filler); }});
  });
  // As in the test of unusable places, a run with mounts of its own settles the matter, and the
  // size limit is used only where there were none.
  if (mounted.isolated) {
    GTEST_LOG_(INFO) << "full disk made with a small tmpfs in a " << mounted.how;
    EXPECT_TRUE(mounted.passed) << "see the failures above";
    return;
  }
  GTEST_LOG_(INFO) << "full disk made with a file size limit (" << mounted.how << ")";
  // A child process again, so that the ignored signal and the changed limit end with it.
  const auto limited = testsupport::runInChild([&] {
    rlimit normal{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &normal), 0);
    signal(SIGXFSZ, SIG_IGN);
    check(disk, {[&] {
                   rlimit tiny = normal;
                   // A limit of one byte makes practically every write to a file fail, which
                   // stands in for a full disk. The hard limit is untouched, so free can restore
                   // the old one.
                   tiny.rlim_cur = 1;
                   setrlimit(RLIMIT_FSIZE, &tiny);
                 },
                 [&] { setrlimit(RLIMIT_FSIZE, &normal); }});
  });
  EXPECT_TRUE(limited.passed) << "see the failures above";
}

// XDG_DATA_HOME, then HOME, then the account's home in the password database; never the
// current directory.
TEST(DefaultDataDir, HonoursXdgDataHomeThenHomeThenTheAccount) {
  // An unset variable is nullopt and one set to nothing is "", and both must be passed over. So
  // must a relative path: "relative/data" falls through to HOME, and "relative/home" to the
  // account. When no absolute path is left, the result is empty rather than a place under the
  // current directory.
  const struct {
    std::optional<std::string> xdg, home;
    std::string account;  // the password database's home
    std::string expected;
  } cases[] = {
      {"/xdg/data", "/home/u", "/acct", "/xdg/data/heartwood"},
      {"relative/data", "/home/u", "/acct", "/home/u/.local/share/heartwood"},
      {"", "/home/u", "/acct", "/home/u/.local/share/heartwood"},
      {std::nullopt, "/home/u", "/acct", "/home/u/.local/share/heartwood"},
      {"/xdg/data", std::nullopt, "", "/xdg/data/heartwood"},
      {std::nullopt, "", "/acct", "/acct/.local/share/heartwood"},
      {std::nullopt, std::nullopt, "/acct", "/acct/.local/share/heartwood"},
      {"relative/data", "relative/home", "/acct", "/acct/.local/share/heartwood"},
      {std::nullopt, std::nullopt, "", ""},
      {std::nullopt, "", "relative", ""},
  };
  // Copies the text, because the pointer from getenv may no longer be valid once the variable is
  // changed.
  const auto keep = [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  };
  const auto put = [](const char* name, const std::optional<std::string>& value) {
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  };
  // The environment belongs to the whole test process, so both variables are saved here and put
  // back at the end for the tests that follow.
  const auto savedXdg = keep("XDG_DATA_HOME");
  const auto savedHome = keep("HOME");
  for (const auto& c : cases) {
    put("XDG_DATA_HOME", c.xdg);
    put("HOME", c.home);
    // The account's home comes in through a function, so the cases do not depend on who runs the
    // test.
    EXPECT_EQ(hw::defaultDataDir([&] { return c.account; }), c.expected)
        << "XDG_DATA_HOME=" << c.xdg.value_or("<unset>") << " HOME=" << c.home.value_or("<unset>")
        << " account " << c.account;
  }
  // The real account's home, as the system's own lookup gives it.
  put("XDG_DATA_HOME", std::nullopt);
  put("HOME", std::nullopt);
  const passwd* account = ::getpwuid(::getuid());
  // The user may have no entry in the password database, as can happen in a container, or one
  // without an absolute home. There is then nothing to compare, and the check is left out.
  if (account != nullptr && account->pw_dir != nullptr && account->pw_dir[0] == '/') {
    EXPECT_EQ(hw::defaultDataDir(),
              (fs::path(account->pw_dir) / ".local/share/heartwood").string());
  }
  put("XDG_DATA_HOME", "/xdg/data");
  // The default file is heartwood.db inside the default directory, so it follows the same
  // variables.
  EXPECT_EQ(hw::defaultPrefsPath(), "/xdg/data/heartwood/heartwood.db");
  put("XDG_DATA_HOME", savedXdg);
  put("HOME", savedHome);
}

}  // namespace
