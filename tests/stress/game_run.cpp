#include "tests/stress/game_run.h"

#include <sqlite3.h>

#include <cstdint>
#include <fstream>
#include <string_view>

#include "game/frontend/BookReader.h"
#include "game/scenes.h"
#include "game/session.h"
#include "game/stage/GameControl.h"
#include "platform/common/data_dir.h"

namespace stress {

namespace {

namespace fs = std::filesystem;

// A heart goes 4.1 s after its spawn, at the end of the first frame that reaches that time;
// a light burst fades out in about a second. The longest frame is 1/3 s.
constexpr double kLongestFrame = 1.0 / 3;
constexpr double kHeartLife = 4.1 + kLongestFrame + 0.01;
constexpr double kLightLife = 1.0 + 2 * kLongestFrame + 0.01;

constexpr std::string_view kSaveHeart = "save heart : ";
constexpr std::string_view kLevelPassed = "Stage lv passed : ";

bool isLight(const hw::SceneObject& o) {
  for (const auto& b : o.behaviours())
    if (b->typeName() == "EfRotate") return true;
  return false;
}

template <class... Parts>
[[noreturn]] void broken(const Parts&... parts) {
  std::string message;
  ((message += parts), ...);
  throw Broken(message);
}

// The level whose story holds `page`, from the stage's table of stories.
int32_t storyLevelOf(std::string_view page) {
  for (const game::GameControl::Story& story : game::GameControl::stories())
    for (const game::GameControl::StoryPage& p : story.pages)
      if (page == p.name) return story.level;
  broken("the book has a slot for \"", std::string(page), "\", a page of no story");
}

}  // namespace

GameRun::GameRun(fs::path dataDir, uint32_t seed)
    : storePath_(std::move(dataDir) / hw::kPrefsFileName), seed_(seed) {
  open(game::kTitleScene);
}

GameRun::~GameRun() {
  close();
}

void GameRun::open(int scene) {
  lock_ = std::make_unique<app::SaveLock>(storePath_.parent_path().string());
  if (lock_->state() != app::SaveLock::State::Held) broken("the save lock is not had at a start");
  store_ = std::make_unique<hw::FilePreferenceStore>(
      storePath_.string(),
      [this](const hw::StoreWarning& told) { warnings_.push_back(told.detail); });
  app::guardSaves(*store_, *lock_, nullptr);
  for (const auto& [key, value] : saved_) {
    if (store_->getInt(key) != value)
      broken("after a restart \"", key, "\" reads ", std::to_string(store_->getInt(key)),
             ", the game saved ", std::to_string(value));
  }
  // Played in player mode (the fuzzer presses hidden buttons all the same); the scene is
  // loaded once the watcher listens, so it hears the load.
  session_ = std::make_unique<game::Session>(
      *store_,
      game::Session::Start{.seed = seed_++, .firstScene = std::nullopt, .adverts = &advert_});
  session_->engine().addEventSink(this);
  born_.clear();
  framed_ = false;
  seenStage_ = nullptr;
  stage_.reset();
  session_->engine().loadScene(scene);
}

void GameRun::close() {
  if (session_) session_->engine().removeEventSink(this);
  session_.reset();
  advert_ = hw::LocalAdvert();
  store_.reset();
  lock_.reset();
}

void GameRun::disturbLock(unsigned how) {
  const fs::path lock = storePath_.parent_path() / app::kLockFileName;
  std::error_code ec;
  fs::remove(lock, ec);
  // What earlier disturbances left set aside goes, so that the directory stays small.
  for (const auto& entry : fs::directory_iterator(storePath_.parent_path(), ec)) {
    if (entry.path().filename().string().starts_with("heartwood.lock.bad-"))
      fs::remove(entry.path(), ec);
  }
  if (how % 4 == 1) std::ofstream(lock) << "";
  if (how % 4 == 2) fs::create_symlink(storePath_.parent_path() / "nowhere", lock, ec);
  if (how % 4 == 3) fs::create_directory(lock, ec);
}

void GameRun::restart(int scene) {
  ++tally_.restarts;
  close();
  open(scene);
}

void GameRun::tamper(std::initializer_list<std::pair<const char*, int32_t>> values, int scene) {
  for (const auto& [key, value] : values) {
    store_->setInt(key, value);
    saved_[key] = value;
  }
  restart(scene);
}

void GameRun::frame(double seconds) {
  session_->engine().runFrame(seconds);
  framed_ = true;
}

void GameRun::loadScene(int index) {
  session_->engine().loadScene(index);
}

void GameRun::onEvent(const hw::Event& event) {
  if (event.kind == hw::EventKind::Scene) {
    seenStage_ = nullptr;  // the next stage controller may reuse the address
    stage_.reset();
    restoredKeysSaved_ = false;
  }
  if (event.kind == hw::EventKind::Clone) cloned_ = true;
  if (event.kind == hw::EventKind::Log) {
    const std::string& line = event.text;
    if (line.starts_with(kSaveHeart)) lastHeartLog_ = line.substr(kSaveHeart.size());
    if (line == "heart +10") ++tally_.heartsPicked;
    if (line == "광고보상 + 50") ++tally_.advertsPaid;
    if (line.starts_with(kLevelPassed)) {
      ++tally_.levelsPassed;
      if (line == std::string(kLevelPassed) + "12") ++tally_.completions;
    }
  } else if (event.kind == hw::EventKind::Save) {
    const auto value = static_cast<int32_t>(event.number);
    if (event.text == "Heart") {
      heartsSavedByGame_ = lastHeartLog_ == std::to_string(value);
      lastHeartLog_.clear();
    }
    saved_[event.text] = value;
    if (event.text == "Heart" || event.text == "Level" || event.text == "HideNum")
      restoredKeysSaved_ = true;
  }
}

game::GameControl* GameRun::stage() const {
  if (!stage_) {
    hw::Scene* scene = session_->engine().scene();
    stage_ =
        scene && scene->index() == game::kMainScene
            ? static_cast<game::GameControl*>(scene->findBehaviour(game::GameControl::kTypeName))
            : nullptr;
  }
  return *stage_;
}

void GameRun::check() {
  if (!warnings_.empty()) broken("the store warned: ", warnings_.front());
  if (!session_->engine().scene()) broken("no scene is loaded");
  if (game::GameControl* gc = stage(); gc && gc->started()) checkStage(*gc);
  checkLifetimes();
  framed_ = false;
}

// What the game last saved under `key`; a key it never saved reads 0, as the store does.
int32_t GameRun::savedValue(std::string_view key) const {
  const auto it = saved_.find(key);
  return it == saved_.end() ? 0 : it->second;
}

void GameRun::checkStage(game::GameControl& gc) {
  const int32_t level = gc.level();
  const int32_t pages = gc.pagesCounted();
  // The level passes 12 after a clear and the first story, but it is never negative.
  if (level < 0) broken("the level is ", std::to_string(level));
  if (gc.Stg1LvNeedsHeart < 0) broken("the cost went negative");
  if (pages < 0) broken("the page count went negative: ", std::to_string(pages));

  if (&gc != seenStage_) {
    // A fresh start: everything comes from the saved game, unless the step that started it
    // went on to change it.
    if (!restoredKeysSaved_ && (gc.heartNum != savedValue("Heart") ||
                                level != savedValue("Level") || pages != savedValue("HideNum")))
      broken("the stage started from other values than the saved ones");
    seenStage_ = &gc;
    if (!restoredKeysSaved_) heartsSavedByGame_ = true;
  } else {
    if (pages < seenPages_)
      broken("the page count fell from ", std::to_string(seenPages_), " to ",
             std::to_string(pages));
    // Nothing takes the level down while the stage runs: a fall is a wrap.
    if (level < seenLevel_)
      broken("the level fell from ", std::to_string(seenLevel_), " to ", std::to_string(level));
    // No step moves the count by anything near 2^31: a jump that big is a wrap.
    const int64_t change = int64_t{gc.heartNum} - seenHearts_;
    if (change > INT32_MAX || change < -int64_t{INT32_MAX})
      broken("the heart count wrapped from ", std::to_string(seenHearts_), " to ",
             std::to_string(gc.heartNum));
  }
  seenPages_ = pages;
  seenLevel_ = level;
  seenHearts_ = gc.heartNum;

  if (heartsSavedByGame_ && savedValue("Heart") != gc.heartNum)
    broken("the heart count is ", std::to_string(gc.heartNum), " but the game saved ",
           std::to_string(savedValue("Heart")));
  if (gc.heartNumTxt->label()->text() != std::to_string(gc.heartNum))
    broken("the heart label shows ", gc.heartNumTxt->label()->text(), " for ",
           std::to_string(gc.heartNum));

  // The count hides its entries in counting order: every one below the count hidden, the
  // rest shown.
  for (size_t i = 0; i < gc.hidestory.size(); ++i) {
    const bool hidden = static_cast<int64_t>(i) < pages;
    if (gc.hidestory[i]->activeSelf() == hidden)
      broken("count entry ", std::to_string(i), hidden ? " is shown" : " is hidden", " with ",
             std::to_string(pages), " pages counted");
  }
  // The book opens every page of every story up to the level reached, whatever the count; its
  // look follows in every frame it is open.
  if (!gc.PopupBook) return;
  const bool lookDue = framed_ && gc.PopupBook->activeInHierarchy();
  gc.PopupBook->visit([&](hw::SceneObject& o) {
    const auto* slot = o.find<game::BookSlot>();
    if (!slot) return;
    const bool open = level >= storyLevelOf(slot->page);
    if (slot->open() != open)
      broken("the book's slot of ", slot->page, open ? " is sealed" : " opens", " at level ",
             std::to_string(level));
    const std::string_view look = open ? game::BookSlot::kOpenLook : game::BookSlot::kSealedLook;
    if (lookDue && o.image()->sprite != look)
      broken("the book's slot of ", slot->page, " looks ", o.image()->sprite, " at level ",
             std::to_string(level));
  });
}

void GameRun::checkLifetimes() {
  const double now = session_->engine().time();
  // Hearts and light bursts come only from templates: look for new ones after a clone.
  if (cloned_) {
    cloned_ = false;
    session_->engine().scene()->root().visit([&](hw::SceneObject& o) {
      if (o.destroyed() || (o.name() != "heart" && !isLight(o))) return;
      auto [it, fresh] = born_.try_emplace(&o, o.weak(), now);
      if (!fresh && it->second.first.expired()) it->second = {o.weak(), now};  // a new one there
    });
  }
  for (auto it = born_.begin(); it != born_.end();) {
    const std::shared_ptr<hw::SceneObject> o = it->second.first.lock();
    if (!o || o->destroyed()) {
      it = born_.erase(it);
      continue;
    }
    const bool heart = o->name() == "heart";
    const double age = now - it->second.second;
    if (age > (heart ? kHeartLife : kLightLife))
      broken(heart ? "a heart" : "a light burst", " has lived ", std::to_string(age), " s (",
             o->activeInHierarchy() ? "shown" : "hidden", ")");
    ++it;
  }
}

void GameRun::checkFile() const {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(storePath_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    broken("cannot read ", storePath_.string(), " back");
  }
  std::map<std::string, int64_t, std::less<>> onDisk;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &stmt, nullptr) == SQLITE_OK) {
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      onDisk[reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))] =
          sqlite3_column_int64(stmt, 1);
    }
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  for (const auto& [key, value] : saved_) {
    const auto it = onDisk.find(key);
    if (it == onDisk.end() || it->second != value)
      broken("the file holds ", it == onDisk.end() ? "nothing" : std::to_string(it->second),
             " under \"", key, "\", the game saved ", std::to_string(value));
  }
}

Census GameRun::census() const {
  Census c;
  c.routines = session_->engine().liveRoutines();
  if (hw::Scene* scene = session_->engine().scene()) {
    scene->root().visit([&](hw::SceneObject& o) {
      ++c.objects;
      const bool heart = o.name() == "heart";
      const bool light = isLight(o);
      c.hearts += heart;
      c.lights += light;
      if (heart || light) o.visit([&](hw::SceneObject&) { ++c.cloned; });
    });
  }
  return c;
}

}  // namespace stress
