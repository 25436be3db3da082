// The kill loop: the real program plays the example play-through on a saved game of its own
// and is killed with SIGKILL at a random moment, again and again: on a first start (the store
// is being created), in play on a healthy saved game, on a bad saved game (it is being
// repaired as it starts), and with something that is no file at the save lock's path (it is
// set aside as the program starts). After each kill no lock is left held. After each kill the saved
// game is opened as the next start would open it, and must hold what the trace last said was saved,
// or the one save after that which may have reached the disk before its line was written: never
// less (a store behind the last `save` line) and nothing else (a lost value). The trace must end
// with a whole line.
//
// A run is deterministic for its seed and its saved game, so the saves a killed run traced
// are the first of those a whole run traces, and the states to compare with follow from the
// whole run's saves, applied in order to the saved game's values as the store reads them.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/common/file_prefs.h"
#include "platform/common/store_recovery.h"
#include "tests/stress/runs.h"

namespace stress {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Values = std::map<std::string, int32_t>;
using Saves = std::vector<std::pair<std::string, int32_t>>;

// Where a run starts.
enum class Start {
  First,      // no saved game: the store is created
  Play,       // a healthy saved game in the middle of the stage
  Foreign,    // the same game in a file with a trigger of someone else's, and its log
  Truncated,  // the same game cut short by its last page
  OddLock     // a healthy saved game with a FIFO, a directory or a link at heartwood.lock
};
constexpr Start kStarts[] = {Start::First, Start::Play, Start::Foreign, Start::Truncated,
                             Start::OddLock};
const char* const kStartNames[] = {"first start", "play", "repair of a foreign file",
                                   "repair of a truncated file", "a lock path that is no file"};

const Values kMidGame = {
    {"Heart", 1234}, {"HideNum", 4}, {"Level", 5}, {"afterTuto", 1}, {"Stg1LvNeedsHeart", 500}};

void rawExec(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

void plant(Start start, const fs::path& dir, unsigned variant = 0) {
  fs::create_directories(dir);
  const fs::path file = dir / "heartwood.db";
  switch (start) {
    case Start::First:
      return;
    case Start::OddLock: {
      const fs::path lock = dir / "heartwood.lock";
      if (variant % 3 == 0) mkfifo(lock.c_str(), 0644);
      if (variant % 3 == 1) fs::create_directory(lock);
      if (variant % 3 == 2) fs::create_symlink(dir / "nowhere", lock);
    }
      [[fallthrough]];
    case Start::Play:
    case Start::Truncated: {
      hw::FilePreferenceStore store(file.string(), [](const hw::StoreWarning&) {});
      for (const auto& [key, value] : kMidGame) store.setInt(key, value);
      // Enough rows for the table to need pages of its own, the last of which is cut.
      if (start == Start::Truncated) {
        for (int i = 0; i < 400; ++i) store.setInt("note-" + std::to_string(i), i);
      }
      break;
    }
    case Start::Foreign: {
      std::string sql = "PRAGMA journal_mode=WAL; PRAGMA application_id=" +
                        std::to_string(hw::kPrefsApplicationId) + "; PRAGMA user_version=1; " +
                        hw::kCreatePrefs + ";";
      for (const auto& [key, value] : kMidGame) {
        sql += "INSERT INTO prefs VALUES('" + key + "', " + std::to_string(value) + ");";
      }
      rawExec(file, sql + "CREATE TRIGGER t AFTER UPDATE ON prefs BEGIN SELECT 1; END;");
      break;
    }
  }
  if (start == Start::Truncated) fs::resize_file(file, fs::file_size(file) - 4096);
}

// What the store reads from a start's saved game, before the run saves anything.
Values startValues(Start start, const fs::path& scratch) {
  if (start == Start::First) return {};
  if (start == Start::Play || start == Start::OddLock) return kMidGame;
  plant(start, scratch);
  hw::StoredValues read = hw::salvage((scratch / "heartwood.db").string());
  fs::remove_all(scratch);
  return Values(read.begin(), read.end());
}

struct Played {
  std::string trace;
  std::string err;        // what it said on stderr
  int status = -1;        // its exit status, -1 when it did not exit by itself
  bool killed = false;    // the kill came before the program ended
  bool exited = false;    // it ended by itself, with status 0 or 1
  double firstLine = -1;  // seconds from the start to the first byte of the trace
  double seconds = 0;     // from the start to the end
};

// Plays the example on `dir`; with `killAfter` >= 0 the program is killed that many seconds
// after it started. Its stderr is kept beside `dir` while it runs.
Played play(const fs::path& dir, double killAfter) {
  Played played;
  int out[2];
  if (pipe(out) != 0) return played;
  const std::string errFile = dir.string() + ".stderr";
  const auto started = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out[1], STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    close(out[0]);
    execl(HEARTWOOD_BINARY, HEARTWOOD_BINARY, "--headless", "--script",
          HEARTWOOD_EXAMPLES_DIR "/playthrough.hws", "--data-dir", dir.c_str(), "--seed", "7",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  const auto since = [&] { return std::chrono::duration<double>(Clock::now() - started).count(); };
  bool open = true;
  while (open) {
    int wait = -1;
    if (killAfter >= 0 && !played.killed) {
      const double left = killAfter - since();
      if (left <= 0) {
        kill(child, SIGKILL);
        played.killed = true;
        continue;
      }
      wait = static_cast<int>(left * 1000);
    }
    pollfd fd{out[0], POLLIN, 0};
    if (poll(&fd, 1, wait) <= 0) continue;
    char buffer[4096];
    const ssize_t got = read(out[0], buffer, sizeof buffer);
    if (got <= 0) {
      open = false;
    } else {
      if (played.firstLine < 0) played.firstLine = since();
      played.trace.append(buffer, static_cast<size_t>(got));
    }
  }
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  played.seconds = since();
  if (WIFEXITED(status)) played.status = WEXITSTATUS(status);
  std::ostringstream said;
  said << std::ifstream(errFile).rdbuf();
  played.err = said.str();
  fs::remove(errFile);
  played.exited = WIFEXITED(status) && WEXITSTATUS(status) <= 1;
  if (played.exited) played.killed = false;  // the kill came too late to matter
  return played;
}

// The `save KEY N` lines of a trace; false when a save was not written (`save-failed`).
bool savesOf(const std::string& trace, Saves& saves) {
  bool allWritten = true;
  size_t start = 0;
  for (size_t end; (end = trace.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = trace.substr(start, end - start);
    const size_t event = line.find(' ');
    if (event == std::string::npos) continue;
    if (line.compare(event + 1, 12, "save-failed ") == 0) allWritten = false;
    if (line.compare(event + 1, 5, "save ") != 0) continue;
    const size_t key = event + 6;
    const size_t value = line.find(' ', key);
    if (value == std::string::npos) continue;
    saves.emplace_back(line.substr(key, value - key),
                       static_cast<int32_t>(std::stol(line.substr(value + 1))));
  }
  return allWritten;
}

// Whether a copy started now would find the saved game in `dir` locked: by its directory or
// by a regular heartwood.lock.
bool lockLeftHeld(const fs::path& dir) {
  bool held = false;
  for (const fs::path& path : {dir, dir / "heartwood.lock"}) {
    std::error_code ec;
    if (path != dir && fs::symlink_status(path, ec).type() != fs::file_type::regular) continue;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) continue;
    held = held || flock(fd, LOCK_EX | LOCK_NB) != 0;
    close(fd);
  }
  return held;
}

Values read(const fs::path& file, const std::set<std::string>& keys, int& warnings) {
  hw::FilePreferenceStore store(file.string(), [&](const hw::StoreWarning&) { ++warnings; });
  Values values;
  for (const std::string& key : keys) values[key] = store.getInt(key);
  return values;
}

struct Reference {
  Values start;
  Saves saves;
  std::set<std::string> keys;
  double seconds = 0;
  double firstLine = 0;
  // The state after the first n saves, over every key the run knows.
  Values after(size_t n) const {
    Values state;
    for (const std::string& key : keys) state[key] = 0;
    for (const auto& [key, value] : start) state[key] = value;
    for (size_t i = 0; i < n && i < saves.size(); ++i) state[saves[i].first] = saves[i].second;
    return state;
  }
};

// What a run said on stderr (its first 20 lines), indented under the lines that tell what went
// wrong with it.
std::string saidBy(const Played& played) {
  std::string text = "  (exit " + std::to_string(played.status) + ") it said on stderr:\n";
  if (played.err.empty()) return text + "    (nothing)\n";
  std::istringstream lines(played.err);
  int n = 0;
  for (std::string line; std::getline(lines, line); ++n)
    if (n < 20) text += "    " + line + "\n";
  if (n > 20) text += "    (and " + std::to_string(n - 20) + " lines more)\n";
  return text;
}

std::string describe(const Values& values) {
  std::string text;
  for (const auto& [key, value] : values) {
    if (!key.starts_with("note-")) text += " " + key + "=" + std::to_string(value);
  }
  return text;
}

}  // namespace

int killLoop(const KillOptions& options, std::ostream& out) {
  std::mt19937 random(options.seed);
  Reference references[std::size(kStarts)];
  for (const Start start : kStarts) {
    Reference& ref = references[static_cast<int>(start)];
    const fs::path dir = options.dataDir / "reference";
    ref.start = startValues(start, options.dataDir / "scratch");
    plant(start, dir);
    const Played whole = play(dir, -1);
    if (!whole.exited || !savesOf(whole.trace, ref.saves) || ref.saves.empty()) {
      out << "kill loop: the whole run (" << kStartNames[static_cast<int>(start)]
          << ") did not play through with every save written\n"
          << saidBy(whole);
      return 1;
    }
    for (const auto& [key, value] : ref.start) ref.keys.insert(key);
    for (const auto& save : ref.saves) ref.keys.insert(save.first);
    int warnings = 0;
    if (read(dir / "heartwood.db", ref.keys, warnings) != ref.after(ref.saves.size())) {
      out << "kill loop: the whole run (" << kStartNames[static_cast<int>(start)]
          << ") did not end with its saves in the store\n";
      return 1;
    }
    ref.seconds = whole.seconds;
    ref.firstLine = whole.firstLine;
    fs::remove_all(dir);
  }

  int killed = 0, inRepair = 0, behind = 0, lost = 0, cut = 0, damaged = 0, locked = 0;
  for (int run = 0; run < options.count; ++run) {
    const Start start = kStarts[random() % std::size(kStarts)];
    const Reference& ref = references[static_cast<int>(start)];
    const bool repair = start == Start::Foreign || start == Start::Truncated;
    // Half the repairs are killed before the script starts, where the repair is.
    const double span = repair && random() % 2 == 0 ? ref.firstLine : ref.seconds;
    const double when = std::uniform_real_distribution<double>(0, span)(random);
    const fs::path dir = options.dataDir / ("run-" + std::to_string(run));
    plant(start, dir, static_cast<unsigned>(run));
    const Played played = play(dir, when);
    const int faultsBefore = behind + lost + cut + damaged + locked;
    killed += played.killed;
    inRepair += played.killed && repair && played.trace.empty();

    const std::string where = "run " + std::to_string(run) + " (" +
                              kStartNames[static_cast<int>(start)] + ", killed after " +
                              std::to_string(static_cast<int>(when * 1000)) + " ms): ";
    if (!played.trace.empty() && !played.trace.ends_with('\n')) {
      ++cut;
      out << where << "the trace ends in the middle of a line\n";
    }
    Saves saves;
    savesOf(played.trace, saves);
    const bool prefix = saves.size() <= ref.saves.size() &&
                        std::equal(saves.begin(), saves.end(), ref.saves.begin());
    int warnings = 0;
    const Values found = read(dir / "heartwood.db", ref.keys, warnings);
    if (!prefix) {
      ++lost;
      out << where << "its saves are not those of the whole run\n";
    } else if (found != ref.after(saves.size()) && found != ref.after(saves.size() + 1)) {
      bool earlier = false;
      for (size_t n = 0; n < saves.size() && !earlier; ++n) earlier = found == ref.after(n);
      ++(earlier ? behind : lost);
      out << where << (earlier ? "the store is behind the last save line" : "values are lost")
          << " after " << saves.size() << " saves:" << describe(found) << "; expected"
          << describe(ref.after(saves.size())) << "\n";
    }
    // A healthy file, killed or not, opens as it is; a bad one is repaired, and told, once.
    if (warnings > (repair ? 1 : 0)) {
      ++damaged;
      out << where << "the next start found the saved game damaged\n";
    }
    if (lockLeftHeld(dir)) {
      ++locked;
      out << where << "the saved game is still locked after the program ended\n";
    }
    if (behind + lost + cut + damaged + locked != faultsBefore) out << saidBy(played);
    fs::remove_all(dir);
  }
  out << "kill loop: " << options.count << " runs, " << killed << " killed while running ("
      << inRepair << " before the script began, in the repair), " << behind
      << " stores behind the last save line, " << lost << " with lost values, " << cut
      << " traces cut mid-line, " << damaged << " damaged saved games, " << locked
      << " locks left held\n";
  return behind + lost + cut + damaged + locked == 0 ? 0 : 1;
}

}  // namespace stress
