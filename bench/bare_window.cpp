// The bare programs the game's window is measured against: an SDL window of the game's size
// that each frame clears and presents ("clear"), or also draws one full-window texture
// ("texture"), paced as the game paces itself (vsync, or 60 a second where vsync returns at
// once). Says "first frame" on stdout once the first frame is presented; runs until closed or
// sent SIGTERM.
#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
  const bool texture = argc > 1 && std::strcmp(argv[1], "texture") == 0;
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        1280, 720, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_Renderer* renderer =
      SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!window || !renderer) {
    std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Texture* picture = nullptr;
  if (texture) {
    // A full-window picture with something in every pixel, blended as the game blends.
    std::vector<Uint32> pixels(1280 * 720);
    for (int y = 0; y < 720; ++y)
      for (int x = 0; x < 1280; ++x)
        pixels[static_cast<size_t>(y * 1280 + x)] =
            0xff000000u | static_cast<Uint32>((x * 255 / 1280) << 16) |
            static_cast<Uint32>((y * 255 / 720) << 8) | 0x40u;
    picture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1280, 720);
    SDL_UpdateTexture(picture, nullptr, pixels.data(), 1280 * 4);
    SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_BLEND);
  }
  const double tick = static_cast<double>(SDL_GetPerformanceFrequency());
  const auto period = static_cast<Uint64>(tick / 60);
  Uint64 last = SDL_GetPerformanceCounter(), turn = last;
  int quick = 0;
  bool paced = false, first = true;
  for (;;) {
    SDL_Event e;
    bool quit = false;
    while (SDL_PollEvent(&e))
      if (e.type == SDL_QUIT) quit = true;
    if (quit) break;
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    if (picture) SDL_RenderCopy(renderer, picture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    if (first) {
      std::printf("first frame\n");
      std::fflush(stdout);
      first = false;
    }
    Uint64 now = SDL_GetPerformanceCounter();
    if (!paced && static_cast<double>(now - last) / tick < 1.0 / 400 && ++quick >= 30) paced = true;
    if (paced) {
      turn = (turn + period + period < now) ? now : turn + period;
      if (now < turn) SDL_Delay(static_cast<Uint32>(static_cast<double>(turn - now) * 1000 / tick));
      now = SDL_GetPerformanceCounter();
    }
    last = now;
  }
  if (picture) SDL_DestroyTexture(picture);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
