// The desktop backend's cost of one picture of the SampleScene, with the software renderer on an
// offscreen surface (the window's hardware renderer is cheaper still):
//   BM_RedrawScene/S   a redraw with warm caches, as the window does after a change; S = pixels
//                      per canvas unit x 10 (10: 540 x 960, 20: 1080 x 1920)
//   BM_FirstDraw       a new painter on the scene: fonts opened, every text and picture made
//   BM_PulseFrame      one frame of the hit pulse drawn incrementally, as the window does: only
//                      the product's rectangle is repainted
//   BM_FrameIdle       one engine frame of the idle game, the work the window does 60 times a
//                      second whether or not anything is redrawn
#ifdef TK_HAVE_SDL
#include <benchmark/benchmark.h>

#include <SDL.h>

#include "platform/engine/scene.h"
#include "platform/sdl/scene_painter.h"
#include "support/game_harness.h"

namespace {

struct Offscreen {
  SDL_Surface* surface;
  SDL_Renderer* renderer;
  explicit Offscreen(float scale)
      : surface(SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(540 * scale),
                                               static_cast<int>(960 * scale), 32,
                                               SDL_PIXELFORMAT_RGBA32)),
        renderer(SDL_CreateSoftwareRenderer(surface)) {}
  ~Offscreen() {
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
};

void BM_RedrawScene(benchmark::State& state) {
  testing_support::GameHarness game;
  game.Frames(2);
  Offscreen out(state.range(0) / 10.0f);
  platform::sdl::ScenePainter painter(out.renderer);
  painter.Draw(*game.engine().scene(), out.surface->w, out.surface->h, nullptr);
  for (auto _ : state) {
    painter.Draw(*game.engine().scene(), out.surface->w, out.surface->h, nullptr);
    SDL_RenderFlush(out.renderer);
  }
}
BENCHMARK(BM_RedrawScene)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_FirstDraw(benchmark::State& state) {
  testing_support::GameHarness game;
  game.Frames(2);
  Offscreen out(1);
  for (auto _ : state) {
    platform::sdl::ScenePainter painter(out.renderer);
    painter.Draw(*game.engine().scene(), out.surface->w, out.surface->h, nullptr);
    SDL_RenderFlush(out.renderer);
  }
}
BENCHMARK(BM_FirstDraw)->Unit(benchmark::kMillisecond);

void BM_PulseFrame(benchmark::State& state) {
  testing_support::GameHarness game;
  game.Frames(2);
  Offscreen out(1);
  platform::sdl::ScenePainter painter(out.renderer);
  painter.Draw(*game.engine().scene(), out.surface->w, out.surface->h, nullptr);
  int frame = 0;
  for (auto _ : state) {
    if (frame++ % 8 == 0) game.TapProduct();  // a pulse lasts about 8 frames
    game.engine().RunFrame(1.0f / 60);
    painter.Draw(*game.engine().scene(), out.surface->w, out.surface->h, nullptr, true);
    SDL_RenderFlush(out.renderer);
  }
}
BENCHMARK(BM_PulseFrame)->Unit(benchmark::kMillisecond);

void BM_FrameIdle(benchmark::State& state) {
  testing_support::GameHarness game;
  game.Frames(2);
  for (auto _ : state) game.engine().RunFrame(1.0f / 60);
}
BENCHMARK(BM_FrameIdle)->Unit(benchmark::kMicrosecond);

}  // namespace
#endif
