// The yardstick for the idle window: a bare SDL window the game's size that draws one frame by the
// software renderer, then keeps an event loop ticking at 60 Hz and draws nothing more, until it
// is closed or sent SIGTERM. bench/report.py runs it beside the game's idle window and compares
// the share of a core each uses and each one's peak resident memory.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>

namespace {
volatile std::sig_atomic_t g_stop = 0;  // set by SIGTERM; read by the loop
void OnTerm(int) { g_stop = 1; }
}  // namespace

int main(int, char**) {
  std::signal(SIGTERM, OnTerm);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "bare_idle_loop: %s\n", SDL_GetError());
    return 2;
  }
  SDL_Rect usable{0, 0, 1280, 1024};
  SDL_GetDisplayUsableBounds(0, &usable);
  int h = std::clamp(static_cast<int>(usable.h * 0.92), 480, 960);
  int w = h * 540 / 960;
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
  SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  if (!renderer) {
    std::fprintf(stderr, "bare_idle_loop: %s\n", SDL_GetError());
    return 2;
  }
  SDL_SetRenderDrawColor(renderer, 255, 248, 235, 255);
  SDL_RenderClear(renderer);
  SDL_RenderFlush(renderer);
  SDL_UpdateWindowSurface(window);

  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  auto now = [freq] { return static_cast<double>(SDL_GetPerformanceCounter()) / freq; };
  double next = now() + 1.0 / 60;
  bool quit = false;
  while (!quit && !g_stop) {
    double wait = next - now();
    SDL_Event e;
    bool got = wait > 0 ? SDL_WaitEventTimeout(&e, static_cast<int>(std::ceil(wait * 1000))) != 0
                        : SDL_PollEvent(&e) != 0;
    while (got) {
      if (e.type == SDL_QUIT) quit = true;
      got = SDL_PollEvent(&e) != 0;
    }
    double t = now();
    if (t >= next) next = std::max(next + 1.0 / 60, t);  // a tick: nothing to draw
  }
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
