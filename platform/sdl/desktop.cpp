/*
 * Plays an engine in one of two ways and finds the game's data files on disk. With a screenshot
 * path set, the game runs at a fixed step with no window and its last state is painted into a
 * memory surface and saved as PNG. Otherwise a window backend is opened and drives the loop: it
 * supplies time and pointer events, the engine plays the frame, and its draw list goes back to be
 * shown. The backend borrows both engine and game, so both must outlive the run.
 */
#include "platform/sdl/desktop.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>

#include "engine/engine.h"
#include "platform/sdl/backend.h"
#include "platform/sdl/notice.h"
#include "platform/sdl/painter.h"
#include "platform/sdl/settings.h"

namespace hw::sdl {

namespace {

constexpr double kScreenshotFrame = 1.0 / 60;

// Plays the game on without a window and paints the canvas into a picture in memory, so
// screenshots need no display.
int screenshot(Engine& engine, const DesktopOptions& o, DesktopGame& game) {
  const Warn warn = warnOrStderr(o.warn);
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  // The notice goes by the steady clock played here, as a window's goes by the real one.
  NoticeBoard notice;
  notice.collect(o.notices);
  // At least one frame is played, even for 0 seconds. The 1e-9 keeps a clock that rounding left
  // just short of the target from costing an extra frame.
  do {
    const double before = engine.time();
    game.beforeFrame({}, kScreenshotFrame);
    engine.runFrame(kScreenshotFrame);
    notice.advance(engine.time() - before);
    notice.collect(o.notices);
  } while (engine.time() + 1e-9 < o.screenshotSeconds);

  const int kWidth = std::max(1, o.screenshotWidth), kHeight = std::max(1, o.screenshotHeight);
  const View view = fitView(static_cast<float>(kWidth), static_cast<float>(kHeight));
  // Set before the draw list is taken, so the list is made for the picture's shape.
  engine.setView(view);
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  int status = 0;
  std::string error;
  if (!renderer) {
    error = std::string("cannot draw the screenshot: ") + SDL_GetError();
    status = 1;
  } else {
    auto painter = std::make_unique<Painter>(renderer, o.assetsDir, warn);
    if (!painter->openFont(o.fontFile, error)) {
      status = 1;
    } else {
      std::vector<DrawItem> items = engine.drawList();
      game.looks(items);
      painter->draw(items, view);
      notice.draw(*painter, view);
      // SDL may queue drawing commands; the surface holds the finished picture only after the
      // flush.
      SDL_RenderFlush(renderer);
      if (IMG_SavePNG(surface, o.screenshotPath.c_str()) != 0) {
        error = "cannot write " + o.screenshotPath + ": " + IMG_GetError();
        status = 1;
      }
    }
    // Torn down in order of use: painter, then its renderer, then the surface underneath.
    painter.reset();
    SDL_DestroyRenderer(renderer);
  }
  if (surface) SDL_FreeSurface(surface);
  if (status != 0) std::cerr << "heartwood: " << error << '\n';
  return status;
}

}  // namespace

int runDesktop(Engine& engine, const DesktopOptions& options, DesktopGame& game) {
  DesktopOptions o = options;
  if (!o.screenshotPath.empty()) return screenshot(engine, o, game);
  // Called during open(), before the first frame, so the engine gets the window's view early.
  if (!o.firstItems)
    o.firstItems = [&engine](const View& view) {
      engine.setView(view);
      return engine.drawList();
    };

  DesktopBackend backend(o, &game);
  std::string error;
  switch (backend.open(error)) {
    case DesktopBackend::Opened::Ok:
      break;
    case DesktopBackend::Opened::NoDisplay:
      std::cerr << "heartwood: there is no display to open a window on (" << error << ")\n";
      return kExitNoDisplay;
    case DesktopBackend::Opened::Failed:
      std::cerr << "heartwood: " << error << '\n';
      return 1;
  }

  engine.setSoundPlayer(&backend);
  double frameSeconds = 0;
  std::vector<PointerEvent> events;
  while (backend.nextFrame(frameSeconds, events)) {
    // The view first: the frame's taps land where the last picture drew things.
    engine.setView(backend.view());
    for (const PointerEvent& e : events) engine.pointer(e.action, e.position);
    game.beforeFrame(events, frameSeconds);
    engine.runFrame(frameSeconds);
    game.afterFrame();
    backend.present(engine.drawList());
  }
  // The backend dies on return while the engine lives on, so its pointer must be dropped here.
  engine.setSoundPlayer(nullptr);
  return 0;
}

int runDesktop(Engine& engine, const DesktopOptions& options) {
  DesktopGame engineAlone;
  return runDesktop(engine, options, engineAlone);
}

std::string bundledPathFrom(const std::string& programDir, std::string_view relative) {
  namespace fs = std::filesystem;
  const fs::path here = fs::path(programDir);
  // The first match wins: from /opt/x/bin, "assets" is tried as /opt/x/share/heartwood/assets,
  // /opt/x/bin/assets, then /opt/x/assets.
  for (const fs::path& dir :
       {here.parent_path() / "share" / "heartwood", here, here.parent_path()}) {
    // With an error code, a folder that cannot be examined counts as a miss instead of throwing.
    std::error_code ec;
    const fs::path candidate = (dir / relative).lexically_normal();
    if (fs::exists(candidate, ec)) return candidate.string();
  }
  return {};
}

std::string bundledPath(std::string_view relative) {
  char* base = SDL_GetBasePath();
  if (!base) return {};
  // Left on, the slash would make the next parent_path() yield the program's own folder.
  const std::string dir = std::filesystem::path(base).parent_path().string();  // it ends in a /
  SDL_free(base);
  return bundledPathFrom(dir, relative);
}

}  // namespace hw::sdl
