#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "game/scenes.h"
#include "game/stage/GameControl.h"
#include "tests/stress/game_run.h"
#include "tests/stress/heap_count.h"
#include "tests/stress/runs.h"

namespace stress {

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr int kSamples = 12;          // evenly spread over the run, after the warm-up one
constexpr double kAdvertGap = 180;    // the bot watches an advert at most this often
constexpr double kRestartGap = 3600;  // and closes and reopens the game about this often
constexpr double kBookGap = 600;      // and looks into the book about this often
constexpr double kCompanionGap = 3;   // a companion stays some seconds where it shows

// What the bot taps, in order of preference, by the operation the button calls.
constexpr std::string_view kPaging[] = {
    "LoadTutorial2",   "LoadTutorial3",  "LoadTutorial4",   "CloseTutorial",    "Lv6SecAppear",
    "Lv8SecAppear",    "Lv8ThirdAppear", "Lv8FourthAppear", "Lv8FirthAppear",   "Lv11SecAppear",
    "Lv11ThirdAppear", "Lv12SecAppear",  "Lv12ThirdAppear", "Lv12FourthAppear", "Closebutton"};

struct Sample {
  double hour;
  Census census;
  HeapCount heap;
  int64_t sqliteBytes;
};

class Bot {
 public:
  Bot(GameRun& run, uint32_t seed) : run_(run), random_(seed) {}

  int completions = 0;
  int upgrades = 0;
  int heartsTapped = 0;
  int adverts = 0;
  int restarts = 0;

  // Plays one frame; every so often it looks at the screen and taps one thing.
  void frame() {
    if (releaseAt_) {
      run_.engine().pointer(hw::PointerAction::Up, *releaseAt_);
      releaseAt_.reset();
    } else if (clock_ >= nextLook_) {
      look();
      nextLook_ = clock_ + std::uniform_real_distribution<double>(0.3, 0.9)(random_);
    }
    run_.frame(kFrame);
    clock_ += kFrame;
    run_.check();
  }

 private:
  struct Choice {
    hw::SceneObject* object;
    std::string_view op;  // of a button; empty for a heart
  };

  void look() {
    hw::Engine& engine = run_.engine();
    const double now = clock_;
    if (now >= nextRestart_) {
      nextRestart_ = now + kRestartGap;
      ++restarts;
      run_.restart(game::kTitleScene);
      return;
    }
    std::vector<Choice> shown;
    engine.scene()->root().visit([&](hw::SceneObject& o) {
      if (!o.activeInHierarchy() || o.destroyed()) return;
      if (o.name() == "heart" && o.collider() && o.collider()->enabled()) {
        shown.push_back({&o, {}});
      } else if (o.button() && o.button()->enabled() && !o.button()->actions().empty() &&
                 engine.buttonAt(at(o)) == &o) {
        shown.push_back({&o, o.button()->actions().front().operation});
      }
    });
    const auto find = [&](std::string_view op) -> hw::SceneObject* {
      for (const Choice& c : shown)
        if (c.op == op) return c.object;
      return nullptr;
    };
    const game::GameControl* gc = run_.stage();
    if (!gc) {  // the title: on to the game
      if (hw::SceneObject* o = find("MoveScene")) tap(*o);
      return;
    }

    for (std::string_view op : kPaging)
      if (hw::SceneObject* o = find(op)) return tap(*o);
    if (gc->level() == 0)
      if (hw::SceneObject* o = find("StoryLv1Start")) return tap(*o);
    for (const Choice& c : shown)
      if (c.op.empty()) {
        ++heartsTapped;
        return tap(*c.object);
      }
    // A companion is worth a tap once it has faded in, and once each time it shows.
    if (now >= nextCompanion_)
      for (std::string_view op : {"DogTouch", "TreeTouch"})
        if (hw::SceneObject* o = find(op); o && showing(*o)) {
          nextCompanion_ = now + kCompanionGap;
          return tap(*o);
        }
    if (gc->level() < 12 && gc->heartNum >= gc->level() * 100)
      if (hw::SceneObject* o = find("Upgrade")) {
        ++upgrades;
        return tap(*o);
      }
    if (now >= nextAdvert_)
      if (hw::SceneObject* o = find("ClickAddHeartBtn")) {
        nextAdvert_ = now + kAdvertGap;
        ++adverts;
        return tap(*o);
      }
    if (gc->level() >= 12) return finishStage(find);
    if (now >= nextBook_) {
      if (hw::SceneObject* o = find("BookClick")) {
        nextBook_ = now + kBookGap;
        return tap(*o);
      }
    }
    if (hw::SceneObject* o = find("ClosePopup")) return tap(*o);
  }

  // The stage is complete: look at the endings, then start over.
  template <class Find>
  void finishStage(const Find& find) {
    if (!sawEndings_) {
      if (hw::SceneObject* o = find("OpenEndingImage")) {
        sawEndings_ = true;
        return tap(*o);
      }
    }
    if (hw::SceneObject* o = find("CloseEndingImage")) return tap(*o);
    if (hw::SceneObject* o = find("ClearAllData")) {
      ++completions;
      sawEndings_ = false;
      return tap(*o);
    }
    if (hw::SceneObject* o = find("OpenPopupRestart")) return tap(*o);
  }

  static bool showing(const hw::SceneObject& companion) {
    const hw::SceneObject* image = companion.child("Image");
    return image && image->image() && image->image()->enabled() && image->image()->color().a > 0.5f;
  }

  static hw::Vec2 at(const hw::SceneObject& o) {
    const hw::Vec3 p = o.worldPosition();
    return {p.x, p.y};
  }

  void tap(hw::SceneObject& o) {
    run_.engine().pointer(hw::PointerAction::Down, at(o));
    releaseAt_ = at(o);
  }

  GameRun& run_;
  std::mt19937 random_;
  std::optional<hw::Vec2> releaseAt_;
  double clock_ = 0;  // game time played, across restarts
  double nextLook_ = 0;
  double nextCompanion_ = 0;
  double nextAdvert_ = 60;
  double nextRestart_ = kRestartGap;
  double nextBook_ = kBookGap;
  bool sawEndings_ = false;
};

size_t fixedObjects(const Census& c) {
  return c.objects - c.cloned;
}

}  // namespace

int soak(const SoakOptions& options, std::ostream& out) {
  GameRun run(options.dataDir, options.seed);
  Bot bot(run, options.seed);
  const double total = options.hours * 3600;
  const double warmUp = std::min(600.0, total / (kSamples + 1));
  const double gap = (total - warmUp) / kSamples;
  std::vector<Sample> samples;
  double nextSample = warmUp;
  // The run's game time goes on across restarts.
  double elapsed = 0;
  double lastTime = run.engine().time();
  try {
    while (elapsed < total) {
      bot.frame();
      const double now = run.engine().time();
      elapsed += now >= lastTime ? now - lastTime : now;
      lastTime = now;
      // Samples are taken in the main scene, where the bot spends its time.
      if (elapsed >= nextSample && run.stage()) {
        samples.push_back({elapsed / 3600, run.census(), heapNow(), sqlite3_memory_used()});
        while (nextSample <= elapsed) nextSample += gap;
      }
    }
    run.checkFile();
  } catch (const Broken& broken) {
    out << "soak: seed " << options.seed << ", after " << elapsed
        << " s of game time: " << broken.what() << '\n';
    return 1;
  }

  out << "soak: " << options.hours << " h of game time, seed " << options.seed << ": "
      << bot.completions << " stages completed, " << bot.upgrades << " upgrades, "
      << bot.heartsTapped << " hearts tapped, " << bot.adverts << " adverts, " << bot.restarts
      << " restarts\n"
      << "  hour  objects  scene  hearts  lights  routines  heap blocks  heap bytes  sqlite "
         "bytes\n";
  for (const Sample& s : samples) {
    out << std::fixed << std::setprecision(2) << std::setw(6) << s.hour << std::setw(9)
        << s.census.objects << std::setw(7) << fixedObjects(s.census) << std::setw(8)
        << s.census.hearts << std::setw(8) << s.census.lights << std::setw(10) << s.census.routines
        << std::setw(13) << s.heap.blocks << std::setw(12) << s.heap.bytes << std::setw(14)
        << s.sqliteBytes << '\n';
  }
  if (samples.size() < 2) {
    out << "soak: too short to compare samples\n";
    return 1;
  }
  // Flat: the second half of the run holds no more than the first half did, give or take what
  // a few hearts, lights and their routines bring and go.
  const size_t half = samples.size() / 2;
  const auto most = [&](size_t from, size_t to, auto field) {
    int64_t m = 0;
    for (size_t i = from; i < to; ++i) m = std::max(m, field(samples[i]));
    return m;
  };
  struct Measure {
    const char* name;
    int64_t (*field)(const Sample&);
    int64_t slack;
  };
  const Measure measures[] = {
      {"scene objects",
       [](const Sample& s) { return static_cast<int64_t>(fixedObjects(s.census)); }, 0},
      {"routines", [](const Sample& s) { return static_cast<int64_t>(s.census.routines); }, 40},
      {"heap blocks", [](const Sample& s) { return s.heap.blocks; }, 400},
      {"sqlite bytes", [](const Sample& s) { return s.sqliteBytes; }, 64 * 1024},
  };
  int status = 0;
  for (const Measure& m : measures) {
    const int64_t before = most(0, half, m.field);
    const int64_t after = most(half, samples.size(), m.field);
    if (after > before + m.slack) {
      out << "soak: " << m.name << " grew from at most " << before << " to " << after << '\n';
      status = 1;
    }
  }
  if (status == 0) out << "soak: objects, routines and memory stayed flat\n";
  return status;
}

}  // namespace stress
