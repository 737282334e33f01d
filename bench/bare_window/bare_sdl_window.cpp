// The yardstick for the window's start: a bare SDL window the game's size, one frame drawn by the
// software renderer into the window's surface and shown, then closed. bench/report.py runs it in
// turn with `tapkitchen --quit-after-frames 1` and compares the moments each says its first frame
// is presented.
#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "platform/time/start_marks.h"

int main(int, char**) {
  platform::MarkStart("main");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "bare_sdl_window: %s\n", SDL_GetError());
    return 2;
  }
  platform::MarkStart("display connected");
  SDL_Rect usable{0, 0, 1280, 1024};
  SDL_GetDisplayUsableBounds(0, &usable);
  int h = std::clamp(static_cast<int>(usable.h * 0.92), 480, 960);
  int w = h * 540 / 960;
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  platform::MarkStart("window made");
  SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
  SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  if (!renderer) {
    std::fprintf(stderr, "bare_sdl_window: %s\n", SDL_GetError());
    return 2;
  }
  platform::MarkStart("renderer and fonts");
  SDL_PumpEvents();
  SDL_SetRenderDrawColor(renderer, 255, 248, 235, 255);
  SDL_RenderClear(renderer);
  SDL_RenderFlush(renderer);
  SDL_UpdateWindowSurface(window);
  platform::MarkStart("first frame presented");
  SDL_PumpEvents();
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
