/*
 * Plays a script against an engine and gives back an exit code: 0 when every expectation was met,
 * 1 when some were not, 2 when the script could not be read, had bad lines or had to stop. The
 * whole script is parsed before the engine is touched; then the commands go one at a time through
 * a Runner, which carries the frame length, the failure count and the frames left from one to the
 * next. A failed expectation is reported and the run goes on, while a thrown Stop ends it.
 */
#include "platform/headless/runner.h"

#include <cmath>
#include <exception>
#include <string>

#include "game/content/words.h"
#include "platform/headless/replay.h"
#include "platform/headless/script.h"
#include "platform/headless/trace.h"

namespace headless {
namespace {

// Ends the run: the script asked for something that is not there.
struct Stop {
  int line;
  std::string message;
};

constexpr double kValueTolerance = 0.001;

bool near(double a, double b) {
  return std::fabs(a - b) <= kValueTolerance + 1e-9;
}
std::string yesNo(bool b) {
  return b ? "yes" : "no";
}

class Runner {
 public:
  // `framesLeft`: what the script's limit leaves for the scene loads its calls and backs make.
  Runner(hw::Engine& engine, hw::LocalAdvert& advert, TraceSink& trace, std::ostream& err,
         const RunOptions& options, int64_t framesLeft)
      : engine_(engine),
        advert_(advert),
        trace_(trace),
        err_(err),
        options_(options),
        framesLeft_(framesLeft) {}

  int failures() const { return failures_; }

  void run(const Command& c) {
    using Op = Command::Op;
    // Kept for the errors thrown by frame() and countingLoads(), which are not handed the command.
    line_ = c.line;
    switch (c.op) {
      case Op::Seed:
        engine_.random().seed(static_cast<uint32_t>(c.number));
        break;
      case Op::Fps:
        // Sets the length of later frames: 50 makes them 0.02 s. A FrameOf command brings its own
        // length and leaves this one alone.
        frameSeconds_ = 1.0 / static_cast<double>(c.number);
        break;
      case Op::Lang:
        game::words::use(c.name);
        break;
      case Op::Pref:
        engine_.store().setInt(c.name, static_cast<int32_t>(c.number));
        break;
      case Op::Trace:
        trace_.setMode(c.mode);
        break;
      case Op::Load:
        engine_.loadScene(static_cast<int>(c.number));
        frame();
        break;
      case Op::Frames:
        for (int64_t i = 0; i < c.number; ++i) frame();
        break;
      case Op::Wait:
        wait(c);
        break;
      case Op::Press:
        press(c);
        break;
      case Op::TapAt:
        tap({static_cast<float>(c.values[0]), static_cast<float>(c.values[1])});
        break;
      case Op::TapName: {
        hw::Vec3 p = object(c).worldPosition();
        tap({p.x, p.y});
        break;
      }
      case Op::Call:
        call(c);
        break;
      case Op::AdvertReady:
        advert_.setReady(c.flag);
        break;
      case Op::AdvertResult:
        advert_.setResult(c.result);
        break;
      case Op::Start:
        // Unlike Load, this runs no frame of its own: a recorded script follows it with the frames
        // that were really played.
        engine_.loadScene(static_cast<int>(c.number));
        break;
      case Op::FrameOf:
        frame(c.values[0]);
        break;
      case Op::Pointer:
        // Only hands the event to the engine; a later command has to run the frame. The number is
        // cast straight to the enum, so it must already be one of its values.
        engine_.pointer(static_cast<hw::PointerAction>(c.number),
                        {static_cast<float>(c.values[0]), static_cast<float>(c.values[1])});
        break;
      case Op::Click: {
        hw::Scene* scene = engine_.scene();
        hw::SceneObject* o =
            scene ? namesake(scene->root(), c.name, static_cast<int>(c.number)) : nullptr;
        if (!o)
          throw Stop{c.line, "no object " + shown(c.name) + " number " + std::to_string(c.number)};
        engine_.queueClick(*o);
        break;
      }
      case Op::Screen:
        // The values come in the order the replay writer puts them: width, height, then the left,
        // top, right and bottom insets, with the flag for a turned screen.
        engine_.setView(
            hw::fitView(static_cast<float>(c.values[0]), static_cast<float>(c.values[1]),
                        {static_cast<float>(c.values[2]), static_cast<float>(c.values[3]),
                         static_cast<float>(c.values[4]), static_cast<float>(c.values[5])},
                        c.flag));
        break;
      case Op::Back:
        if (!options_.back) throw Stop{c.line, "back is not there in this run"};
        // Going back may load a scene, and the parser's frame count cannot know that, so the loads
        // are counted as they happen.
        countingLoads(options_.back);
        break;
      case Op::Developer:
        if (!options_.developer) throw Stop{c.line, "developer mode cannot be set in this run"};
        options_.developer(c.flag);
        break;
      case Op::AdvertStandIn:
        if (!options_.standIn) throw Stop{c.line, "the stand-in advert is not there in this run"};
        // Takes the place of the local advert that runScript set. AdvertReady and AdvertResult
        // still act on that local one.
        engine_.setAdvertService(options_.standIn);
        break;
      default:
        expect(c);
        break;
    }
  }

 private:
  void frame() { frame(frameSeconds_); }
  void frame(double seconds) {
    if (!engine_.scene()) throw Stop{line_, "no scene is loaded"};
    engine_.runFrame(seconds);
  }

  // A missing object stops the run, even when an expectation asked for it: it does not count as a
  // failed check.
  hw::SceneObject& object(const Command& c) const {
    hw::Scene* scene = engine_.scene();
    if (!scene) throw Stop{c.line, "unknown object " + shown(c.name) + " (no scene is loaded)"};
    hw::SceneObject* o = scene->find(c.name);
    if (!o) throw Stop{c.line, "unknown object " + shown(c.name)};
    return *o;
  }

  void wait(const Command& c) {
    double until = engine_.time() + c.values[0];
    int still = 0;
    // Summed frame times can land a hair short of the target; the tolerance keeps that from
    // costing one more frame.
    while (engine_.time() < until - hw::kTimeTolerance) {
      double before = engine_.time();
      frame();
      // The very first frame stays at t = 0; after that every frame moves the clock.
      if (engine_.time() > before) {
        // Only still frames in a row count. One is let through for a scene's first frame; a second
        // would mean the loop might never end, so it stops the run.
        still = 0;
      } else if (++still > 1) {
        throw Stop{c.line, "game time does not move on"};
      }
    }
  }

  // A press on a hidden or disabled button leaves a note in the trace and runs no frame; it is
  // neither a failure nor a stop. Hidden is tested first, so an object that is both is noted as
  // hidden.
  void press(const Command& c) {
    hw::SceneObject& o = object(c);
    if (!o.activeInHierarchy()) {
      trace_.note(engine_.time(), "ignored press " + c.name + " hidden");
    } else if (!o.button() || !o.button()->enabled()) {
      trace_.note(engine_.time(), "ignored press " + c.name + " disabled");
    } else {
      engine_.queueClick(o);
      frame();
    }
  }

  // Down and up get a frame each, so the game sees the press and the release apart. A tap
  // therefore takes two frames.
  void tap(hw::Vec2 at) {
    engine_.pointer(hw::PointerAction::Down, at);
    frame();
    engine_.pointer(hw::PointerAction::Up, at);
    frame();
  }

  void call(const Command& c) {
    hw::Scene* scene = engine_.scene();
    hw::Behaviour* b = scene ? scene->findBehaviour(c.name) : nullptr;
    if (!b) throw Stop{c.line, "no behaviour of type " + shown(c.name) + " in the scene"};
    if (!b->hasOperation(c.text)) throw Stop{c.line, c.name + " has no operation " + shown(c.text)};
    // Its fields are filled in by its start step; before that an operation has nothing to act on.
    if (!b->started())
      throw Stop{c.line, c.name +
                             " has not started yet (its object is hidden, or its scene has "
                             "just loaded and needs a frame first)"};
    // The operation runs at once, with no frame after it; a script that needs its later effects
    // has to run frames itself.
    countingLoads([&] { b->invoke(c.text); });
  }

  // Runs `act`; each scene it loads counts as a frame toward the script's limit.
  template <class Act>
  void countingLoads(const Act& act) {
    struct Loads : hw::EventSink {
      int64_t n = 0;
      void onEvent(const hw::Event& e) override { n += e.kind == hw::EventKind::Scene; }
    } loads;
    engine_.addEventSink(&loads);
    // The counter lives on this stack frame, so it must leave the engine's sinks even when the act
    // throws. Being declared after it, this guard is destroyed first.
    struct Unhook {
      hw::Engine& engine;
      Loads* loads;
      ~Unhook() { engine.removeEventSink(loads); }
    } unhook{engine_, &loads};
    act();
    // Checked after the act, so the loads have already happened. With 2 frames left, two loads
    // leave 0 and pass; a third gives -1 and stops the run.
    framesLeft_ -= loads.n;
    if (framesLeft_ < 0)
      throw Stop{line_, "the script runs more than " + std::to_string(kMaxScriptFrames) +
                            " frames in all (a scene load counts as one)"};
  }

  void check(const Command& c, bool met, const std::string& got) {
    if (met) return;
    // Only counted and reported: the commands after it still run, and the count turns the exit
    // code to 1 at the end.
    ++failures_;
    err_ << "line " << c.line << ": expected " << c.expected << ", got " << got << '\n';
  }

  void expect(const Command& c) {
    using Op = Command::Op;
    switch (c.op) {
      case Op::ExpectScene: {
        hw::Scene* s = engine_.scene();
        check(c, s && s->index() == c.number, s ? std::to_string(s->index()) : "no scene");
        break;
      }
      case Op::ExpectActive: {
        // Compares the object's own flag, where press() asks activeInHierarchy(), so the two need
        // not agree about the same object.
        bool on = object(c).activeSelf();
        check(c, on == c.flag, yesNo(on));
        break;
      }
      case Op::ExpectEnabled: {
        const hw::Button* b = object(c).button();
        if (!b) return check(c, false, "no button");
        check(c, b->enabled() == c.flag, yesNo(b->enabled()));
        break;
      }
      case Op::ExpectText: {
        const hw::TextLabel* l = object(c).label();
        if (!l) return check(c, false, "no text label");
        check(c, l->text() == c.text, quote(l->text()));
        break;
      }
      case Op::ExpectPref: {
        int32_t v = engine_.store().getInt(c.name);
        check(c, v == c.number, std::to_string(v));
        break;
      }
      case Op::ExpectCount: {
        hw::Scene* s = engine_.scene();
        // No scene counts as 0 objects, so expecting 0 passes then.
        int n = s ? s->count(c.name) : 0;
        check(c, n == c.number, std::to_string(n));
        break;
      }
      case Op::ExpectAlpha: {
        hw::SceneObject& o = object(c);
        if (!o.image() && !o.label()) return check(c, false, "no image or text label");
        // An object with both an image and a label is judged by its image.
        float a = o.image() ? o.image()->color().a : o.label()->color().a;
        check(c, near(a, c.values[0]), fixed3(a));
        break;
      }
      case Op::ExpectPosition: {
        hw::Vec3 p = object(c).worldPosition();
        // Each axis has the tolerance to itself; the distance between the points is not measured.
        bool met = near(p.x, c.values[0]) && near(p.y, c.values[1]) && near(p.z, c.values[2]);
        check(c, met, fixed3(p.x) + " " + fixed3(p.y) + " " + fixed3(p.z));
        break;
      }
      default:
        break;
    }
  }

  hw::Engine& engine_;
  hw::LocalAdvert& advert_;
  TraceSink& trace_;
  std::ostream& err_;
  const RunOptions& options_;
  double frameSeconds_ = 1.0 / 60;
  int failures_ = 0;
  int line_ = 0;
  int64_t framesLeft_;
};

}  // namespace

int runScript(std::istream& script, std::string_view name, hw::Engine& engine,
              hw::LocalAdvert& advert, std::ostream& trace, std::ostream& err) {
  // The temporary options live until this call returns, which is as long as the Runner holds its
  // reference to them.
  return runScript(script, name, engine, advert, trace, err, RunOptions{});
}

int runScript(std::istream& script, std::string_view name, hw::Engine& engine,
              hw::LocalAdvert& advert, std::ostream& trace, std::ostream& err,
              const RunOptions& options) {
  ParsedScript parsed = parseScript(script);
  // Comes before the parse errors, since a failed read may have cut the script short and made
  // errors of its own.
  if (script.bad()) {
    err << name << ": cannot read the script\n";
    return 2;
  }
  if (!parsed.errors.empty()) {
    for (const ScriptError& e : parsed.errors)
      err << "line " << e.line << ": " << e.message << '\n';
    if (parsed.moreErrors > 0) err << "and " << parsed.moreErrors << " more bad lines\n";
    return 2;
  }

  // Stays set when the run ends, unlike the sink and the language, so the advert has to outlive
  // the engine's use of it.
  engine.setAdvertService(&advert);
  TraceSink sink(trace);
  engine.addEventSink(&sink);
  // The sink is local, so each way out of this function, an exception included, has to take it off
  // the engine.
  struct Unhook {
    hw::Engine& engine;
    TraceSink* sink;
    ~Unhook() { engine.removeEventSink(sink); }
  } unhook{engine, &sink};

  // A script plays in English unless it says `lang`; the language spoken before comes back.
  struct Speaking {
    // Filled before the constructor's body switches to English. It is a copy of the code, and
    // putting it back also undoes any language the script chose.
    std::string before{game::words::current().code};
    Speaking() { game::words::use("en"); }
    ~Speaking() { game::words::use(before); }
  } speaking;

  // The parser has already counted the frames it could see in the script; what remains of the
  // limit is for loads that show up only while it runs.
  Runner runner(engine, advert, sink, err, options, kMaxScriptFrames - parsed.frames);
  int line = 0;
  try {
    for (const Command c : parsed.commands) {
      // Noted before the command runs, because an exception from the engine or the game carries no
      // script line.
      line = c.line;
      runner.run(c);
    }
  } catch (const Stop& stop) {
    // Puts out the trace up to the stop before the message about it is written.
    trace.flush();
    err << "line " << stop.line << ": " << stop.message << '\n';
    return 2;
  } catch (const std::exception& e) {
    trace.flush();
    err << "line " << line << ": " << e.what() << '\n';
    return 2;
  }
  trace.flush();
  return runner.failures() > 0 ? 1 : 0;
}

}  // namespace headless
