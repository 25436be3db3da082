// heartwood: the game. In a window by default; headless to replay a script.
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "app/output_paths.h"
#include "app/play_record.h"
#include "app/save_lock.h"
#include "app/save_transfer.h"
#include "app/window_game.h"
#include "engine/advert.h"
#include "engine/prefs.h"
#include "game/ads/OverlayAdvert.h"
#include "game/content/words.h"
#include "game/scenes.h"
#include "game/session.h"
#include "platform/common/data_dir.h"
#include "platform/common/file_prefs.h"
#include "platform/common/store_words.h"
#include "platform/headless/runner.h"
#include "platform/sdl/desktop.h"
#include "platform/sdl/language.h"
#include "platform/sdl/message.h"

namespace {

// Also returned when a script, trace or record file cannot be opened and when refuseOutputs turns
// an output down, not for bad arguments alone.
constexpr int kUsageError = 2;
// Kept apart from 1 and 2 so that a caller can tell a held lock from a failed run; headless,
// window and transfer runs all return it.
constexpr int kAlreadyOpen = 4;

constexpr const char* kUsage =
    "usage: heartwood [--data-dir DIR] [--seed N] [--scene N] [--dev]\n"
    "                 [--screenshot FILE --after SECONDS [--size WxH]] [--record FILE]\n"
    "                 [--trace FILE]\n"
    "       heartwood --headless --script FILE [--data-dir DIR] [--seed N] [--trace FILE]\n"
    "       heartwood --export FILE|- [--data-dir DIR]\n"
    "       heartwood --import FILE|- [--yes] [--data-dir DIR]\n"
    "       heartwood --help | --version\n"
    "\n"
    "  --data-dir DIR      where the saved game lives (DIR/heartwood.db); in a window the\n"
    "                      default is $XDG_DATA_HOME/heartwood or ~/.local/share/heartwood,\n"
    "                      headless it is kept in memory\n"
    "  --seed N            seed the random generator (0 to 4294967295)\n"
    "  --scene N           start on scene N: 0 the title (default), 1 the stage\n"
    "  --dev               developer mode: the stage shows its cheat and reset buttons\n"
    "                      (+100, +200 hearts, Clear); headless runs are always in it\n"
    "  --screenshot FILE   play SECONDS of game time, write the picture to FILE (PNG, 1280 x 720)\n"
    "  --after SECONDS     and stop; no display is needed\n"
    "  --size WxH          the screenshot's size in pixels, of any shape (default 1280x720)\n"
    "  --headless          play without a window, at a fixed frame rate\n"
    "  --script FILE       the script to play; the trace goes to stdout, failed\n"
    "                      expectations and errors to stderr\n"
    "  --record FILE       write what the player does in the window as a script that\n"
    "                      plays it again headless, frame for frame\n"
    "  --trace FILE        write the trace of what the game does to FILE (headless: instead\n"
    "                      of stdout); a recorded play replayed headless traces the same\n"
    "  --export FILE|-     write the saved game to FILE (- for stdout) as a short code that\n"
    "                      the game on the web or on another computer takes back\n"
    "  --import FILE|-     put the saved game in FILE (a code, or an exported file; - for\n"
    "                      stdin) in place of this one; asks first, on a terminal\n"
    "  --yes               replace without asking (for scripts)\n"
    "\n"
    "In the window: tap or click to play, M or the speaker to mute, F11 for full screen,\n"
    "Esc to close a popup, turn a story's page or go back to the title; Tab and Shift+Tab\n"
    "move the focus ring over the controls and the hearts, Enter or Space press.\n"
    "\n"
    "One copy of the game plays a saved game at a time: another copy started on the same\n"
    "data directory says so and stops without touching it.\n"
    "\n"
    "exit status: 0 fine (headless: all expectations met), 1 some expectations failed, the\n"
    "window failed, or nothing was exported or imported, 2 a bad script, arguments or code,\n"
    "4 the saved game is already open\n";

// What the command line asked for. The optionals tell an option that was left out from one given
// with any value, which the checks at the end of parseArguments depend on. `scene` has no such
// state: naming the title scene reads the same as leaving --scene out.
struct Options {
  bool help = false;
  bool version = false;
  bool headless = false;
  bool developer = false;
  std::optional<std::string> script;
  std::optional<std::string> dataDir;
  std::optional<uint32_t> seed;
  int scene = game::kTitleScene;
  std::optional<std::string> screenshot;
  std::optional<double> after;
  std::optional<std::pair<int, int>> size;
  std::optional<std::string> record;
  std::optional<std::string> trace;
  std::optional<std::string> exportTo;
  std::optional<std::string> importFrom;
  bool yes = false;
};

// Thrown by number and parseArguments and caught in main, which prints the message above the usage
// text and exits with kUsageError.
struct BadArguments {
  std::string message;
};

// Reads the whole of `s` as an N or throws. from_chars skips no leading space, takes no plus sign
// and ignores the locale. It reports a value outside N's range through `ec`, so 4294967296 is
// refused for a uint32_t instead of wrapping to 0, and so is -1, since a minus sign is read only
// for signed types.
template <class N>
N number(std::string_view flag, const std::string& s, const char* what) {
  N n{};
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  // The second test refuses trailing text: for "12x" the parse succeeds with 12, but `end` stops
  // at the x. An empty string is caught by `ec`.
  if (ec != std::errc() || end != s.data() + s.size())
    throw BadArguments{std::string(flag) + " needs " + what + ", not " + s};
  return n;
}

// Works in two steps: the loop turns arguments into fields, a later one replacing an earlier one
// of the same name, and the checks after it judge the combination. The order in which options are
// typed therefore does not matter to those checks.
Options parseArguments(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // Takes the next argument as the option's value and moves the loop's own index past it, so the
    // loop does not read it as an option. It is taken whatever it looks like: in `--seed -1` the
    // -1 gets as far as number, which refuses it.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) throw BadArguments{std::string(arg) + " needs a value"};
      return argv[++i];
    };
    if (arg == "--help" || arg == "-h") {
      o.help = true;
    } else if (arg == "--version") {
      o.version = true;
    } else if (arg == "--headless") {
      o.headless = true;
    } else if (arg == "--dev") {
      o.developer = true;
    } else if (arg == "--export") {
      o.exportTo = value();
    } else if (arg == "--import") {
      o.importFrom = value();
    } else if (arg == "--yes") {
      o.yes = true;
    } else if (arg == "--script") {
      o.script = value();
    } else if (arg == "--data-dir") {
      o.dataDir = value();
      // An empty directory must stop here: openStore would join it into a path at the root of the
      // file system, and runWindow takes an empty directory to mean that no home is known.
      if (o.dataDir->empty()) throw BadArguments{"--data-dir needs a directory"};
    } else if (arg == "--seed") {
      o.seed = number<uint32_t>(arg, value(), "a whole number from 0 to 4294967295");
    } else if (arg == "--scene") {
      o.scene = number<int>(arg, value(), "0 (the title) or 1 (the stage)");
      if (o.scene != game::kTitleScene && o.scene != game::kMainScene)
        throw BadArguments{"--scene needs 0 (the title) or 1 (the stage)"};
    } else if (arg == "--record") {
      o.record = value();
    } else if (arg == "--trace") {
      o.trace = value();
    } else if (arg == "--screenshot") {
      o.screenshot = value();
    } else if (arg == "--after") {
      o.after = number<double>(arg, value(), "a number of seconds");
      // Written as a negated range so that NaN is refused too. from_chars reads "nan" as a double,
      // and every ordered comparison with it is false, so testing for below 0 or above 3600 would
      // let it through.
      if (!(*o.after >= 0 && *o.after <= 3600))
        throw BadArguments{"--after needs a number of seconds from 0 to 3600"};
    } else if (arg == "--size") {
      const std::string v = value();
      // 1280x720 splits at index 4 into 1280 and 720. The first x is the one that splits, so 1x2x3
      // leaves "2x3" as the height, which number refuses.
      const size_t x = v.find('x');
      const char* what = "a width and height from 16 to 8192, as 1280x720";
      if (x == std::string::npos) throw BadArguments{"--size needs " + std::string(what)};
      const int w = number<int>(arg, v.substr(0, x), what),
                h = number<int>(arg, v.substr(x + 1), what);
      if (w < 16 || h < 16 || w > 8192 || h > 8192)
        throw BadArguments{"--size needs " + std::string(what)};
      o.size = {w, h};
    } else {
      throw BadArguments{"unknown argument " + std::string(arg)};
    }
  }
  // Help and version win over any combination of options, so the checks below are skipped for
  // them; an unknown or malformed argument has already thrown in the loop.
  if (o.help || o.version) return o;
  if (o.exportTo || o.importFrom) {
    if ((o.exportTo && o.importFrom) || o.headless || o.script || o.screenshot || o.after ||
        o.scene != game::kTitleScene || o.developer || o.seed || o.record || o.trace)
      throw BadArguments{"--export and --import go alone, with --data-dir DIR at most"};
    if ((o.exportTo && o.exportTo->empty()) || (o.importFrom && o.importFrom->empty()))
      throw BadArguments{"--export and --import need a file, or - for stdout and stdin"};
    // Transfers leave here, so the checks below concern only window and headless runs.
    return o;
  }
  if (o.yes) throw BadArguments{"--yes goes with --import"};
  // Past these two checks a headless run has a script, which is why runHeadless dereferences
  // `o.script` without testing it.
  if (o.headless && !o.script) throw BadArguments{"--headless needs --script FILE"};
  if (!o.headless && o.script) throw BadArguments{"scripts run only with --headless"};
  if (o.headless && (o.screenshot || o.after || o.record || o.scene != game::kTitleScene))
    throw BadArguments{"--screenshot, --after, --record and --scene are for the window"};
  if (o.size && !o.screenshot) throw BadArguments{"--size is the screenshot's"};
  // Both or neither: runWindow reads `*o.after` whenever a screenshot is asked for.
  if (o.screenshot.has_value() != o.after.has_value())
    throw BadArguments{"--screenshot FILE and --after SECONDS go together"};
  return o;
}

// The saved game: in DIR/heartwood.db, or in memory. Its problems go to `warn`; by default
// to stderr.
std::unique_ptr<hw::PreferenceStore> openStore(const std::optional<std::string>& dataDir,
                                               hw::FilePreferenceStore::WarnFn warn = {}) {
  // `warn` is dropped on this path; only the file store is given it.
  if (!dataDir) return std::make_unique<hw::MemoryPreferenceStore>();
  return std::make_unique<hw::FilePreferenceStore>(*dataDir + "/" + std::string(hw::kPrefsFileName),
                                                   std::move(warn));
}

// Said when no data directory can be found.
constexpr const char* kHomeless =
    "no place for the saved game is known (HOME is unset or not absolute, there is no absolute "
    "XDG_DATA_HOME, and the account has no home directory)";

// Said on stderr when another copy has the saved game in `dir`.
void sayAlreadyOpen(const std::string& dir) {
  std::cerr << "heartwood: the game is already open with the saved game in " << dir
            << "; this copy does not start, so nothing of it is touched\n";
}

// Says on stderr what the lock had to do, and when a second copy is not kept out; that also
// as a notice in the window.
void tellLock(const app::SaveLock& lock, hw::sdl::NoticeQueue* notices) {
  // Callers return on State::Taken before calling this, so the run goes on whatever is said here,
  // even when no lock could be had.
  if (!lock.said().empty()) std::cerr << "heartwood: " << lock.said() << '\n';
  if (!lock.unguarded()) return;
  std::cerr << "heartwood: no lock on the saved game can be had (" << lock.whyNot()
            << "): a second copy of the game started on it is not kept out\n";
  // `notices` is null for headless runs and transfers, which have no window to show it in.
  if (notices) notices->push(std::string(app::kNotKeptOut));
}

void sayOnStderr(const std::string& line) {
  std::cerr << "heartwood: " << line << '\n';
}

// Plays a script without a window. The lock comes first, then the script and the trace file, and
// only then the store, so an unreadable script or an unwritable trace ends the run before the
// saved game is opened. Without --data-dir the game is in memory and there is nothing to lock.
int runHeadless(const Options& o) {
  // Taken before anything else is opened, and held until the end.
  std::optional<app::SaveLock> lock;
  if (o.dataDir) {
    lock.emplace(*o.dataDir);
    if (lock->state() == app::SaveLock::State::Taken) {
      sayAlreadyOpen(*o.dataDir);
      return kAlreadyOpen;
    }
    tellLock(*lock, nullptr);
  }
  std::ifstream file(*o.script);
  if (!file) {
    std::cerr << "heartwood: cannot read script " << *o.script << '\n';
    return kUsageError;
  }
  std::ofstream traceFile;
  if (o.trace) {
    // Opening truncates the file at once, so this relies on main having called refuseOutputs: a
    // trace path leading to the saved game would empty it here.
    traceFile.open(*o.trace, std::ios::out | std::ios::trunc);
    if (!traceFile) {
      std::cerr << "heartwood: cannot write the trace to " << *o.trace << '\n';
      return kUsageError;
    }
  }
  // Declared after the lock and so destroyed before it: the lock is still held while the store
  // closes.
  auto store = openStore(o.dataDir);
  if (lock) app::guardSaves(*store, *lock, sayOnStderr);
  hw::LocalAdvert advert;
  game::Session session(*store, game::scriptStart(advert, o.seed));
  // What a replay of real play needs: the players' advert and the back action.
  game::OverlayAdvert standIn(session.engine());
  hw::Engine& engine = session.engine();
  // The callbacks capture the session and the engine by reference, so the options may not be used
  // once this function returns. The developer callback registers the scenes again on the same
  // engine with the flag it is given.
  headless::RunOptions options{
      .standIn = &standIn,
      .back = [&session] { session.back(); },
      .developer = [&engine](bool on) { game::registerScenes(engine, {.developer = on}); }};
  std::ostream& trace = o.trace ? traceFile : std::cout;
  const int status =
      headless::runScript(file, *o.script, session.engine(), advert, trace, std::cerr, options);
  const std::string traceName = "the trace to " + o.trace.value_or("standard output");
  // A trace that did not arrive whole fails a run that was otherwise fine: status 0 becomes 1,
  // while a status that is already non-zero is kept.
  if (std::string error; !app::finishOutput(trace, traceName, error)) {
    std::cerr << "heartwood: " << error << '\n';
    return status ? status : 1;
  }
  return status;
}

// Sets up and plays the game in a window, or takes a screenshot. The order of the locals matters,
// as they are destroyed in reverse: the lock outlives the settings and the store, and the notice
// queue outlives both of these, which may push to it.
int runWindow(const Options& o) {
  hw::sdl::DesktopOptions window;
  window.assetsDir = hw::sdl::bundledPath(hw::sdl::kBundledAssets);
  window.fontFile = hw::sdl::bundledPath(hw::sdl::kBundledFont);
  if (window.assetsDir.empty() || window.fontFile.empty()) {
    std::cerr << "heartwood: the game's pictures and font are missing beside the program "
                 "(expected an assets folder next to it)\n";
    return 1;
  }
  window.dataDir = o.dataDir ? *o.dataDir : hw::defaultDataDir();
  // No home is known at all: the game plays, in memory, and says so.
  const bool homeless = window.dataDir.empty();
  if (o.screenshot) {
    window.screenshotPath = *o.screenshot;
    window.screenshotSeconds = *o.after;
    // Without --size the width and height keep the defaults that DesktopOptions gives them.
    if (o.size) std::tie(window.screenshotWidth, window.screenshotHeight) = *o.size;
  }
  // A screenshot starts from a fresh game so that it shows the same picture every time.
  const bool inMemory = (o.screenshot && !o.dataDir) || homeless;

  const auto env = [](const char* name) -> const char* { return std::getenv(name); };
  // The language is set before the lock is tried because the already-open message below is
  // translated, and the player's settings are not open by then.
  game::words::use(hw::sdl::systemLanguage(env).code);

  // One copy to a saved game. The second is told so where the player looks, and never starts.
  std::optional<app::SaveLock> lock;
  // A game in memory shares no file with another copy. `lock` then stays empty, which the later
  // `if (lock)` tests rely on.
  if (!inMemory) {
    lock.emplace(window.dataDir);
    if (lock->state() == app::SaveLock::State::Taken) {
      sayAlreadyOpen(window.dataDir);
      // A screenshot run needs no display, so it reports on stderr alone and opens no message
      // window.
      if (!o.screenshot)
        hw::sdl::showMessage(
            window,
            {std::string(game::words::tr("Heartwood is already open with this saved game.")),
             std::string(game::words::tr("Play on there, or close it and start again."))});
      return kAlreadyOpen;
    }
  }

  // The window's settings before the game: they say which language it is built in.
  hw::sdl::NoticeQueue notices;
  window.notices = &notices;
  if (lock) tellLock(*lock, &notices);
  // A screenshot without --data-dir is kept in memory whether or not a home is known, so only a
  // game that is played gets this warning.
  if (homeless && !o.screenshot) {
    std::cerr << "heartwood: " << kHomeless << "; the game is kept in memory for this run\n";
    notices.push(
        std::string(hw::playerLine(hw::StoreHolds::Progress, hw::StoreTrouble::CannotSave)));
  }
  // The choice follows `inMemory`, not `window.dataDir`: for a screenshot without --data-dir that
  // field still holds the default directory, and the player's settings there would change the
  // picture.
  auto settings = hw::sdl::openSettings(inMemory ? std::string() : window.dataDir, &notices, {});
  window.settings = settings.get();
  hw::sdl::speakDesktopLanguage(*settings, env);
  // Calls onChosen with an empty argument on every way out of the function, early returns
  // included. It is declared after `settings` and so runs before they are destroyed; moved above
  // them, it would run too late.
  struct Forget {
    ~Forget() { game::words::onChosen({}); }
  } forget;
  // Has to follow speakDesktopLanguage, since the name is translated into the language in force at
  // this call.
  window.title = std::string(game::words::trIn("game name", "Heartwood"));

  // What goes wrong with the saved game is said in full on stderr as ever, and in a few plain
  // words in the window, where the player reads it: whether it happens as the store opens or
  // later in play. The queue outlives the store, which may still have something to say as it
  // closes.
  auto tell = [&notices](const hw::StoreWarning& warning) {
    std::cerr << "heartwood: " << warning.detail << '\n';
    // A warning without a line for the player stays on stderr.
    if (!warning.player.empty()) notices.push(warning.player);
  };
  app::PlayRecord record;
  // The files are opened before the store, so a path that cannot be written ends the run before
  // the saved game is opened. An empty string stands for an option that was not given.
  if (std::string error; !record.open(o.record.value_or(""), o.trace.value_or(""), error)) {
    std::cerr << "heartwood: " << error << '\n';
    return kUsageError;
  }
  auto store = inMemory ? openStore(std::nullopt) : openStore(window.dataDir, tell);
  if (lock) app::guardSaves(*store, *lock, sayOnStderr);
  // Kept in a variable because the session and the record must have the same seed; a replay
  // started from another one would draw different random numbers.
  const uint32_t seed = o.seed ? *o.seed : static_cast<uint32_t>(std::random_device{}());
  // The first scene loads once the record and the trace listen.
  game::Session session(*store, {.scenes = {.developer = o.developer, .settings = settings.get()},
                                 .seed = seed,
                                 .firstScene = std::nullopt});
  record.attach(session, seed, o.developer, o.scene);
  session.engine().loadScene(o.scene);
  app::WindowGame game(session, *settings, &record);
  const int status = hw::sdl::runDesktop(session.engine(), window, game);
  // Must run while the session is alive, because finish takes the sinks off its engine. It also
  // clears the record's engine pointer, which matters because `record` is declared before
  // `session` and so is destroyed after it. As in a headless run, a failed write turns status 0
  // into 1.
  if (std::string error; !record.finish(error)) {
    std::cerr << "heartwood: " << error << '\n';
    return status ? status : 1;
  }
  return status;
}

// Export and import, under the same lock as play.
int runTransfer(const Options& o) {
  app::Transfer t;
  t.dataDir = o.dataDir ? *o.dataDir : hw::defaultDataDir();
  // Unlike a window, a transfer does not fall back on memory: it would have no saved game to
  // export and nowhere to keep an imported one.
  if (t.dataDir.empty()) {
    std::cerr << "heartwood: " << kHomeless << "; name one with --data-dir DIR\n";
    return 1;
  }
  // main calls this only when one of the two is set, and parseArguments refuses both together, so
  // the dereference holds.
  t.file = o.exportTo ? *o.exportTo : *o.importFrom;
  t.yes = o.yes;
  // False when stdin is a file or a pipe, as when a code is piped in.
  t.terminal = ::isatty(STDIN_FILENO) == 1;
  // Held until the export or import below has returned, so a copy of the game started meanwhile
  // finds it taken.
  app::SaveLock lock(t.dataDir);
  if (lock.state() == app::SaveLock::State::Taken) {
    sayAlreadyOpen(t.dataDir);
    return kAlreadyOpen;
  }
  tellLock(lock, nullptr);
  return o.exportTo ? app::exportSavedGame(t, std::cout, std::cerr)
                    : app::importSavedGame(t, std::cin, std::cout, std::cerr);
}

// Without a display there is still the game: replay the example play-through.
int runExampleHeadless(const Options& o) {
  // The copy keeps the other options as given. Only the script is replaced, which runHeadless
  // needs and a window run never has.
  Options example = o;
  example.script = hw::sdl::bundledPath(hw::sdl::kBundledExample);
  if (example.script->empty()) {
    std::cerr << "heartwood: the example script is missing beside the program\n";
    return 1;
  }
  std::cerr << "heartwood: playing the example " << *example.script << " headless instead\n";
  return runHeadless(example);
}

}  // namespace

// Settles the standard streams, the arguments and the outputs, in that order, then hands over to
// one way of running. The one fallback is from a window without a display to the headless example.
int main(int argc, char** argv) {
  app::guardStandardStreams();
  Options o;
  try {
    o = parseArguments(argc, argv);
  } catch (const BadArguments& bad) {
    std::cerr << "heartwood: " << bad.message << "\n\n" << kUsage;
    return kUsageError;
  }
  if (o.help) {
    std::cout << kUsage;
    return 0;
  }
  if (o.version) {
    std::cout << "heartwood " HEARTWOOD_VERSION "\n";
    return 0;
  }
  // The last field marks a headless run without --trace: its trace goes to stdout, which then has
  // to be checked like a named output.
  const app::Outputs outputs{o.exportTo, o.trace, o.record, o.screenshot, o.headless && !o.trace};
  // The default directory is passed along with the chosen one, so that an output cannot land on
  // the usual saved game while --data-dir names another. Either may be empty, and lookAt skips it
  // then.
  if (auto why = app::refuseOutputs(outputs, {o.dataDir.value_or(""), hw::defaultDataDir()});
      !why.empty()) {
    std::cerr << "heartwood: " << why << '\n';
    return kUsageError;
  }
  if (o.exportTo || o.importFrom) return runTransfer(o);
  if (o.headless) return runHeadless(o);
  const int status = runWindow(o);
  // runWindow has returned by now, so its lock and store are gone and runHeadless can lock the
  // same directory afresh.
  if (status == hw::sdl::kExitNoDisplay) return runExampleHeadless(o);
  return status;
}
