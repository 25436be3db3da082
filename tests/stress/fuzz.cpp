#include <algorithm>
#include <cmath>
#include <deque>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "game/scenes.h"
#include "game/services/save_code.h"
#include "game/stage/GameControl.h"
#include "tests/stress/game_run.h"
#include "tests/stress/runs.h"

namespace stress {

namespace {

constexpr size_t kStepsShown = 25;     // how many of the last steps a failure report shows
constexpr uint64_t kFileEvery = 1000;  // steps between reads of the saved game from disk

bool isClear(std::string_view op) {
  return op == "ClearAllData" || op == "TempClearAllData";
}

class Fuzzer {
 public:
  Fuzzer(const FuzzOptions& options) : run_(options.dataDir, options.seed), random_(options.seed) {}

  GameRun& run() { return run_; }
  const std::deque<std::string>& lastSteps() const { return steps_; }

  void step() {
    const int kind = pickWeighted({30, 14, 14, 10, 16, 3, 0.02, 0.3, 0.1, 0.2, 0.05});
    switch (kind) {
      case 0:
        frames(1 + below(12));
        break;
      case 1:
        tapAt(anywhere());
        break;
      case 2:
        tapTarget();
        break;
      case 3:
        pressAnyButton();
        break;
      case 4:
        callAnyOperation(false);
        break;
      case 5:
        adverts();
        break;
      case 6:
        callAnyOperation(true);
        break;
      case 7:
        sceneChange();
        break;
      case 8:
        restart();
        break;
      case 9:
        importCode();
        break;
      default:
        disturbLock();
        break;
    }
    run_.check();
  }

 private:
  // --- randomness
  uint64_t below(uint64_t n) { return std::uniform_int_distribution<uint64_t>(0, n - 1)(random_); }
  double between(double a, double b) {
    return std::uniform_real_distribution<double>(a, b)(random_);
  }
  int pickWeighted(std::initializer_list<double> weights) {
    std::discrete_distribution<int> d(weights);
    return d(random_);
  }
  template <class T>
  T& pick(std::vector<T>& from) {
    return from[below(from.size())];
  }
  // Frame times from 1/240 s to 1/3 s, as many short as long ones on a log scale.
  double frameTime() { return std::exp(between(std::log(1.0 / 240), std::log(1.0 / 3))); }
  hw::Vec2 anywhere() {
    return {static_cast<float>(between(-100, hw::kCanvasWidth + 100)),
            static_cast<float>(between(-100, hw::kCanvasHeight + 100))};
  }

  void note(std::string what) {
    steps_.push_back(std::to_string(run_.engine().time()).substr(0, 9) + " " + std::move(what));
    if (steps_.size() > kStepsShown) steps_.pop_front();
  }

  // --- steps
  void frames(uint64_t n) {
    note("frames " + std::to_string(n));
    for (uint64_t i = 0; i < n; ++i) run_.frame(frameTime());
  }

  // Down, perhaps a frame or two held, up where it went down or somewhere else.
  void tapAt(hw::Vec2 at) {
    const hw::Vec2 up = below(4) == 0 ? anywhere() : at;
    note("tap " + std::to_string(at.x) + "," + std::to_string(at.y));
    hw::Engine& engine = run_.engine();
    engine.pointer(hw::PointerAction::Down, at);
    run_.frame(frameTime());
    for (uint64_t held = below(3); held > 0; --held) run_.frame(frameTime());
    engine.pointer(hw::PointerAction::Up, up);
    run_.frame(frameTime());
  }

  // A tap on something worth tapping: a heart, a companion, a shown button.
  void tapTarget() {
    std::vector<hw::SceneObject*> targets;
    run_.engine().scene()->root().visit([&](hw::SceneObject& o) {
      if (!o.activeInHierarchy() || o.destroyed()) return;
      if (o.name() == "heart" || (o.button() && o.button()->enabled())) targets.push_back(&o);
    });
    if (targets.empty()) return frames(1);
    hw::SceneObject& target = *pick(targets);
    const hw::Vec3 p = target.worldPosition();
    note("aim at " + target.name());
    tapAt({p.x, p.y});
  }

  // Any button of the scene, shown or not, enabled or not: the engine must sort it out.
  void pressAnyButton() {
    std::vector<hw::SceneObject*> buttons;
    run_.engine().scene()->root().visit([&](hw::SceneObject& o) {
      if (o.button()) buttons.push_back(&o);
    });
    if (buttons.empty()) return frames(1);
    hw::SceneObject& button = *pick(buttons);
    note("press " + button.name());
    run_.engine().queueClick(button);
    run_.frame(frameTime());
  }

  // Any public operation of any started behaviour in the scene, called between frames, as the
  // script runner can. The clears take the game back to its start, so they come on their own,
  // rarer step.
  void callAnyOperation(bool clears) {
    struct Call {
      hw::Behaviour* behaviour;
      std::string_view op;
    };
    std::vector<Call> calls;
    run_.engine().scene()->root().visit([&](hw::SceneObject& o) {
      for (const auto& b : o.behaviours())
        if (b->started())
          for (std::string_view op : b->operationNames())
            if (isClear(op) == clears) calls.push_back({b.get(), op});
    });
    if (calls.empty()) return frames(1);
    const Call& call = pick(calls);
    note("call " + std::string(call.behaviour->typeName()) + "." + std::string(call.op) + " on " +
         call.behaviour->object().name());
    call.behaviour->invoke(call.op);
  }

  void adverts() {
    const bool ready = below(3) != 0;
    const auto result = static_cast<hw::AdvertResult>(below(3));
    note(std::string("advert ") + (ready ? "ready, " : "not ready, ") +
         std::string(hw::toString(result)));
    run_.advert().setReady(ready);
    run_.advert().setResult(result);
  }

  void sceneChange() {
    const int scene = static_cast<int>(below(2));
    note("load " + std::to_string(scene));
    run_.loadScene(scene);
  }

  // The program closes and starts again; now and then on a save from late in the game, or on
  // one that has piled up hearts close to the largest count there is.
  void restart() {
    // Pages counted by the time each level's story has been read to its end.
    static constexpr int32_t kPagesAt[] = {0, 0, 1, 2, 3, 4, 6, 7, 11, 12, 13, 16, 21};
    const int scene = static_cast<int>(below(2));
    const uint64_t kind = below(8);
    if (kind == 0) {
      const int32_t hearts = INT32_MAX - static_cast<int32_t>(below(3000));
      note("restart at " + std::to_string(scene) + " with " + std::to_string(hearts) + " hearts");
      run_.tamper({{"Heart", hearts}}, scene);
    } else if (kind == 1) {
      const auto level = static_cast<int32_t>(8 + below(5));
      note("restart at " + std::to_string(scene) + " on a save at level " + std::to_string(level));
      run_.tamper({{"afterTuto", 1},
                   {"Level", level},
                   {"Stg1LvNeedsHeart", level * 100},
                   {"HideNum", kPagesAt[level]},
                   {"Heart", static_cast<int32_t>(below(5000))}},
                  scene);
    } else {
      note("restart at " + std::to_string(scene));
      run_.restart(scene);
    }
  }

  // The save lock's file deleted or swapped for something else while the game runs.
  void disturbLock() {
    const auto how = static_cast<unsigned>(below(4));
    note("the lock file disturbed (" + std::to_string(how) + ")");
    run_.disturbLock(how);
  }

  // A saved game's code as a player pastes it into the import, good or not: read as every
  // front end reads it, and when taken, put in place of the saved game and played on.
  void importCode() {
    auto value = [&](bool negative) -> int32_t {
      switch (below(4)) {
        case 0:
          return static_cast<int32_t>(below(30)) - (negative ? 10 : 0);
        case 1:
          return static_cast<int32_t>(below(5000));
        case 2:
          return negative && below(2) ? INT32_MIN : INT32_MAX;
        default:
          return static_cast<int32_t>(below(uint64_t{1} << 32) >> (negative ? 0 : 1));
      }
    };
    // Pages and the cost the game never reads for a decision; the level and hearts it does.
    const game::SavedGame g{.level = value(true),
                            .hearts = value(true),
                            .pages = value(false),
                            .tutorial = static_cast<int32_t>(below(2)),
                            .nextCost = value(false)};
    std::string text = below(2) ? game::encodeSaveCode(g) : game::saveFileText(g);
    const uint64_t how = below(4);
    if (how == 1) {  // a slip of one letter
      const size_t at = text.rfind(' ') == std::string::npos ? 0 : text.rfind(' ') + 1;
      text[at + below(text.size() - at - 1)] = game::kCodeLetters[below(32)];
    } else if (how == 2) {  // pasted through a word processor
      text = "\xef\xbb\xbf" + text;
      for (size_t at = text.find('-'); at != std::string::npos; at = text.find('-', at + 3))
        text.replace(at, 1, below(2) ? "\xe2\x80\x93" : "\xc2\xa0");
    }
    const game::CodeReading r = game::readSaveCode(text);
    note("import level " + std::to_string(g.level) + ", " + std::to_string(g.hearts) + " hearts" +
         (how == 1   ? ", a slip"
          : how == 2 ? ", pasted"
                     : "") +
         (r.game ? ": taken" : ": " + r.problem));
    const bool playable = g.level >= 0 && g.hearts >= 0;
    if (how != 1 && r.game.has_value() != playable)
      throw Broken(std::string("a code of level ") + std::to_string(g.level) + " and " +
                   std::to_string(g.hearts) + " hearts was " + (r.game ? "taken" : "refused") +
                   (r.game ? "" : ": " + r.problem));
    if (!r.game) return;
    const game::SavedGame& in = *r.game;
    if (how != 1 && in != g) throw Broken("a code came back with other values than it was made of");
    run_.tamper({{"Level", in.level},
                 {"Heart", in.hearts},
                 {"HideNum", in.pages},
                 {"afterTuto", in.tutorial},
                 {"Stg1LvNeedsHeart", in.nextCost}},
                static_cast<int>(below(2)));
  }

  GameRun run_;
  std::mt19937_64 random_;
  std::deque<std::string> steps_;
};

}  // namespace

int fuzz(const FuzzOptions& options, std::ostream& out) {
  Fuzzer fuzzer(options);
  uint64_t step = 0;
  try {
    for (; step < options.steps; ++step) {
      fuzzer.step();
      if ((step + 1) % kFileEvery == 0) fuzzer.run().checkFile();
    }
    fuzzer.run().checkFile();
  } catch (const Broken& broken) {
    out << "fuzz: seed " << options.seed << ", step " << step + 1 << ": " << broken.what()
        << "\nthe last steps (game time, step):\n";
    for (const std::string& s : fuzzer.lastSteps()) out << "  " << s << '\n';
    return 1;
  }
  const Tally& t = fuzzer.run().tally();
  out << "fuzz: seed " << options.seed << ", " << options.steps << " steps kept every promise ("
      << t.levelsPassed << " levels passed, " << t.completions << " stages completed, "
      << t.heartsPicked << " hearts picked, " << t.advertsPaid << " adverts paid, " << t.restarts
      << " restarts)\n";
  return 0;
}

}  // namespace stress
