// One copy of the game as a player's machine runs it: the real scenes on the file store in a
// data directory, a local advert service, and a watcher that checks after every step that
// the game is still sound. Used by the fuzzer and the soak run.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/save_lock.h"
#include "engine/advert.h"
#include "engine/engine.h"
#include "game/session.h"
#include "platform/common/file_prefs.h"

namespace game {
class GameControl;
}

namespace stress {

// A broken promise of the game; the message says which and where.
struct Broken : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// What is alive in the running game.
struct Census {
  size_t objects = 0;   // scene objects in the loaded scene
  size_t routines = 0;  // routines waiting to resume
  size_t hearts = 0;
  size_t lights = 0;
  size_t cloned = 0;  // objects in the hearts and light bursts, themselves included
};

// What the game got through during a run, counted from its log.
struct Tally {
  int64_t heartsPicked = 0;  // "heart +10"
  int64_t levelsPassed = 0;  // "Stage lv passed : "
  int64_t completions = 0;   // ... 12
  int64_t advertsPaid = 0;   // the advert payment line
  int64_t restarts = 0;
};

class GameRun : hw::EventSink {
 public:
  // The saved game lives in `dataDir`/heartwood.db; any warning from its store is a broken
  // promise (the directory is the run's own). Starts at the title scene.
  GameRun(std::filesystem::path dataDir, uint32_t seed);
  ~GameRun() override;
  GameRun(const GameRun&) = delete;
  GameRun& operator=(const GameRun&) = delete;

  hw::Engine& engine() { return session_->engine(); }
  hw::LocalAdvert& advert() { return advert_; }
  const std::filesystem::path& storePath() const { return storePath_; }

  // Closes the game and starts it again from its file, at scene `scene`.
  void restart(int scene);
  // Writes values into the saved game behind the game's back (a tampered or old save), then
  // restarts on it.
  void tamper(std::initializer_list<std::pair<const char*, int32_t>> values, int scene);

  void frame(double seconds);
  void loadScene(int index);
  // Deletes the save lock's file behind the game's back, or puts a file, a link or a directory
  // in its place (by `how`, 0 to 3): the next save takes the lock again and goes on writing.
  void disturbLock(unsigned how);

  // The checks, each throwing Broken. `check` runs the cheap ones (after every step);
  // `checkFile` reads the saved game back from disk with a connection of its own.
  void check();
  void checkFile() const;

  Census census() const;
  const Tally& tally() const { return tally_; }
  game::GameControl* stage() const;

 private:
  void onEvent(const hw::Event& event) override;
  void open(int scene);
  void close();
  void checkStage(game::GameControl& gc);
  void checkLifetimes();
  int32_t savedValue(std::string_view key) const;

  std::filesystem::path storePath_;
  uint32_t seed_;
  std::unique_ptr<app::SaveLock> lock_;  // held as the program holds it, over the store
  std::unique_ptr<hw::FilePreferenceStore> store_;
  hw::LocalAdvert advert_;
  std::unique_ptr<game::Session> session_;

  // The last value the game saved under each key: the file must hold exactly these.
  std::map<std::string, int32_t, std::less<>> saved_;
  std::vector<std::string> warnings_;
  Tally tally_;
  std::string lastHeartLog_;        // the value of the last "save heart : " line
  bool heartsSavedByGame_ = false;  // the last "Heart" write was the game's own save
  // The stage controller seen last, and what it had counted.
  const game::GameControl* seenStage_ = nullptr;
  int32_t seenPages_ = 0;
  int32_t seenLevel_ = 0;
  bool framed_ = false;  // whether the last step ended with a frame
  int32_t seenHearts_ = 0;
  bool restoredKeysSaved_ = false;  // "Heart", "Level" or "HideNum" saved since the last load
  mutable std::optional<game::GameControl*> stage_;  // found once a scene
  bool cloned_ = false;                              // a clone since the last look for new ones
  // When each live heart and light burst was first seen, by object.
  std::map<const hw::SceneObject*, std::pair<std::weak_ptr<hw::SceneObject>, double>> born_;
};

}  // namespace stress
