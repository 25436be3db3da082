// The game's window as the program opens it (the window, its pictures and font, the game on
// the title or the stage, an in-memory saved game), saying "first frame" on stdout once the
// first frame is presented, then playing on until closed or sent SIGTERM. Measured against
// bare_window for the time from start to the first frame. With SHOT it writes the first frame,
// as drawn to be shown, to that PNG file and stops, so that two versions' pictures can be
// compared pixel for pixel.
//   start_window [SCENE] [LEVEL] [SHOT]
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/prefs.h"
#include "game/session.h"
#include "platform/sdl/backend.h"

int main(int argc, char** argv) {
  const int scene = argc > 1 ? std::atoi(argv[1]) : 0;
  const int level = argc > 2 ? std::atoi(argv[2]) : 0;
  hw::MemoryPreferenceStore store;
  if (level > 0) {
    store.setInt("afterTuto", 1);
    store.setInt("Level", level);
    store.setInt("Stg1LvNeedsHeart", level * 100);
  }
  hw::sdl::DesktopOptions options;
  options.assetsDir = HEARTWOOD_BENCH_ASSETS;
  options.fontFile = HEARTWOOD_BENCH_FONT;
  game::Session session(store, {.seed = 20261223, .firstScene = scene});
  hw::Engine& engine = session.engine();
  options.firstItems = [&engine](const hw::View& view) {
    engine.setView(view);
    return engine.drawList();
  };
  hw::sdl::DesktopBackend backend(options);
  std::string error;
  if (backend.open(error) != hw::sdl::DesktopBackend::Opened::Ok) {
    std::fprintf(stderr, "start_window: %s\n", error.c_str());
    return 1;
  }
  engine.setSoundPlayer(&backend);
  double seconds = 0;
  std::vector<hw::PointerEvent> events;
  bool first = true;
  int status = 0;
  while (backend.nextFrame(seconds, events)) {
    engine.setView(backend.view());
    for (const hw::PointerEvent& e : events) engine.pointer(e.action, e.position);
    engine.runFrame(seconds);
    if (first && argc > 3) {
      // The first frame as it goes to the window, read back before it is shown.
      backend.draw(engine.drawList());
      SDL_Surface* shot = backend.capture();
      status = shot && IMG_SavePNG(shot, argv[3]) == 0 ? 0 : 1;
      if (shot) SDL_FreeSurface(shot);
      if (status != 0) std::fprintf(stderr, "start_window: cannot write %s\n", argv[3]);
      break;
    }
    backend.present(engine.drawList());
    if (first) {
      std::printf("first frame\n");
      std::fflush(stdout);
      first = false;
    }
  }
  engine.setSoundPlayer(nullptr);
  return status;
}
