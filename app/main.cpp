// heartwood: the game. Until the window front end exists it plays scripts headless.
#include <charconv>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/engine.h"
#include "engine/file_prefs.h"
#include "engine/prefs.h"
#include "game/scenes.h"
#include "platform/headless/runner.h"

namespace {

constexpr int kUsageError = 2;

constexpr const char* kUsage =
    "usage: heartwood --headless --script FILE [--data-dir DIR] [--seed N]\n"
    "       heartwood --help | --version\n"
    "\n"
    "  --headless       play without a window, at a fixed frame rate\n"
    "  --script FILE    the script to play; the trace goes to stdout, failed\n"
    "                   expectations and errors to stderr\n"
    "  --data-dir DIR   keep preferences in DIR/heartwood.db (default: in memory)\n"
    "  --seed N         seed the random generator before the script runs\n"
    "\n"
    "exit status: 0 all expectations met, 1 some failed, 2 a bad script or arguments\n";

struct Options {
  bool help = false;
  bool version = false;
  bool headless = false;
  std::optional<std::string> script;
  std::optional<std::string> dataDir;
  std::optional<uint32_t> seed;
};

struct BadArguments {
  std::string message;
};

Options parseArguments(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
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
    } else if (arg == "--script") {
      o.script = value();
    } else if (arg == "--data-dir") {
      o.dataDir = value();
      if (o.dataDir->empty()) throw BadArguments{"--data-dir needs a directory"};
    } else if (arg == "--seed") {
      std::string s = value();
      uint32_t n = 0;
      auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
      if (ec != std::errc() || end != s.data() + s.size())
        throw BadArguments{"--seed needs a whole number from 0 to 4294967295, not " + s};
      o.seed = n;
    } else {
      throw BadArguments{"unknown argument " + std::string(arg)};
    }
  }
  if (o.help || o.version) return o;
  if (o.headless && !o.script) throw BadArguments{"--headless needs --script FILE"};
  if (!o.headless && (o.script || o.dataDir || o.seed))
    throw BadArguments{"scripts run only with --headless"};
  return o;
}

int runHeadless(const Options& o) {
  std::ifstream file(*o.script);
  if (!file) {
    std::cerr << "heartwood: cannot read script " << *o.script << '\n';
    return kUsageError;
  }

  hw::MemoryPreferenceStore memory;
  std::unique_ptr<hw::FilePreferenceStore> onDisk;
  hw::PreferenceStore* store = &memory;
  if (o.dataDir) {
    onDisk = std::make_unique<hw::FilePreferenceStore>(*o.dataDir + "/" +
                                                       std::string(hw::kPrefsFileName));
    store = onDisk.get();
  }

  hw::Engine engine(*store);
  game::registerScenes(engine);
  if (o.seed) engine.random().seed(*o.seed);
  hw::LocalAdvert advert;
  return headless::runScript(file, *o.script, engine, advert, std::cout, std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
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
  if (!o.headless) {
    std::cerr << "heartwood: the window front end is not built yet.\n"
                 "To play a script without a window: heartwood --headless --script FILE\n"
                 "(try examples/basics.hws; see --help)\n";
    return kUsageError;
  }
  return runHeadless(o);
}
