#include "platform/sdl/desktop.h"

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <iostream>
#include <memory>

#include "engine/engine.h"
#include "platform/sdl/backend.h"
#include "platform/sdl/notice.h"
#include "platform/sdl/painter.h"

namespace hw::sdl {

namespace {

constexpr double kScreenshotFrame = 1.0 / 60;

// Plays the game on without a window and paints the canvas into a picture in memory, so
// screenshots need no display.
int screenshot(Engine& engine, const DesktopOptions& o) {
  const Warn warn = warnOrStderr(o.warn);
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  // The notice goes by the steady clock played here, as a window's goes by the real one.
  NoticeBoard notice;
  notice.collect(o.notices);
  do {
    const double before = engine.time();
    engine.runFrame(kScreenshotFrame);
    notice.advance(engine.time() - before);
    notice.collect(o.notices);
  } while (engine.time() + 1e-9 < o.screenshotSeconds);

  constexpr int kWidth = static_cast<int>(kCanvasWidth), kHeight = static_cast<int>(kCanvasHeight);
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
      if (o.looks) o.looks(items);
      const bool covered = o.gameTakesTapAt && o.gameTakesTapAt(o.muteButtonCentre);
      for (DrawItem& d : muteToggle(o, false, false, covered)) items.push_back(std::move(d));
      const Letterbox box = fitCanvas(kWidth, kHeight);
      painter->draw(items, box);
      notice.draw(*painter, box);
      SDL_RenderFlush(renderer);
      if (IMG_SavePNG(surface, o.screenshotPath.c_str()) != 0) {
        error = "cannot write " + o.screenshotPath + ": " + IMG_GetError();
        status = 1;
      }
    }
    painter.reset();
    SDL_DestroyRenderer(renderer);
  }
  if (surface) SDL_FreeSurface(surface);
  if (status != 0) std::cerr << "heartwood: " << error << '\n';
  return status;
}

}  // namespace

int runDesktop(Engine& engine, const DesktopOptions& options) {
  DesktopOptions o = options;
  if (!o.gameTakesTapAt)
    o.gameTakesTapAt = [&engine](Vec2 p) { return engine.tapTargetAt(p) != nullptr; };
  if (!o.screenshotPath.empty()) return screenshot(engine, o);

  DesktopBackend backend(o);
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
    for (const PointerEvent& e : events) engine.pointer(e.action, e.position);
    engine.runFrame(frameSeconds);
    if (o.afterFrame) o.afterFrame();
    backend.present(engine.drawList());
  }
  engine.setSoundPlayer(nullptr);
  return 0;
}

std::string bundledPath(std::string_view relative) {
  namespace fs = std::filesystem;
  char* base = SDL_GetBasePath();
  if (!base) return {};
  const fs::path here = fs::path(base).parent_path();  // it ends in a separator
  SDL_free(base);
  for (const fs::path& dir : {here, here.parent_path()}) {
    std::error_code ec;
    const fs::path candidate = (dir / relative).lexically_normal();
    if (fs::exists(candidate, ec)) return candidate.string();
  }
  return {};
}

}  // namespace hw::sdl
