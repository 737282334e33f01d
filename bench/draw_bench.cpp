// The desktop backend's cost of one picture of the SampleScene, with the software renderer on an
// offscreen surface (the window's hardware renderer is cheaper still):
//   BM_RedrawScene/S   a redraw with warm caches, as the window does after a change; S = pixels
//                      per canvas unit x 10 (10: 540 x 960, 20: 1080 x 1920)
//   BM_FirstDraw       a new painter on the scene: fonts opened, every text and picture made
//   BM_FirstDrawPrepared  the same after the painter prepared that picture without a renderer
//                      (as the window's boot thread does): textures made from it, and the copies
//   BM_PulseFrame      one frame of the hit pulse drawn incrementally, as the window does: only
//                      the product's rectangle is repainted
//   BM_IdleRedraw      the idle window with helpers hitting: one incremental redraw of what a hit
//                      changed (hit points, money), as the window does about 12 times a second
//   BM_FrameIdle       one engine frame of the idle game, the work the window does 60 times a
//                      second whether or not anything is redrawn
#ifdef TK_HAVE_SDL
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <memory>

#include "game/data/keys.h"
#include "platform/engine/scene.h"
#include "platform/prefs/preferences_store.h"
#include "platform/paint/command_list.h"
#include "platform/sdl/scene_painter.h"
#include "support/game_harness.h"
#include "support/software_output.h"

namespace {

// 540 x 960 logical pixels at `scale`, in the window surface's format.
testing_support::SoftwareOutput Offscreen(float scale) {
  return {static_cast<int>(540 * scale), static_cast<int>(960 * scale)};
}

void BM_RedrawScene(benchmark::State& state) {
  testing_support::GameHarness game;
  game.Frames(2);
  auto out = Offscreen(state.range(0) / 10.0f);
  platform::sdl::ScenePainter painter(out.renderer);
  painter.Draw(*game.engine().scene(), out.surface->w, out.surface->h);
  for (auto _ : state) {
    painter.Draw(*game.engine().scene(), out.surface->w, out.surface->h);
    SDL_RenderFlush(out.renderer);
  }
}
BENCHMARK(BM_RedrawScene)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_FirstDraw(benchmark::State& state) {
  testing_support::GameHarness game;
  game.Frames(2);
  auto out = Offscreen(1);
  for (auto _ : state) {
    platform::sdl::ScenePainter painter(out.renderer);
    painter.Draw(*game.engine().scene(), out.surface->w, out.surface->h);
    SDL_RenderFlush(out.renderer);
  }
}
BENCHMARK(BM_FirstDraw)->Unit(benchmark::kMillisecond);

// The window's first drawing when its boot thread prepared the picture at the output's size
// (lines, pictures and panels made as surfaces while the display connected): only what is left
// on the window's thread is timed.
void BM_FirstDrawPrepared(benchmark::State& state) {
  testing_support::GameHarness game;
  game.Frames(2);
  auto out = Offscreen(1);
  for (auto _ : state) {
    state.PauseTiming();
    auto painter = std::make_unique<platform::sdl::ScenePainter>();
    painter->Prepare(*game.engine().scene(), out.surface->w, out.surface->h);
    state.ResumeTiming();
    painter->Attach(out.renderer);
    painter->Draw(*game.engine().scene(), out.surface->w, out.surface->h);
    SDL_RenderFlush(out.renderer);
    state.PauseTiming();
    painter.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstDrawPrepared)->Unit(benchmark::kMillisecond);

void BM_PulseFrame(benchmark::State& state) {
  testing_support::GameHarness game;
  game.Frames(2);
  auto out = Offscreen(1);
  platform::sdl::ScenePainter painter(out.renderer);
  painter.Draw(*game.engine().scene(), out.surface->w, out.surface->h);
  int frame = 0;
  for (auto _ : state) {
    if (frame++ % 8 == 0) game.TapProduct();  // a pulse lasts about 8 frames
    game.engine().RunFrame(1.0f / 60);
    painter.Draw(*game.engine().scene(), out.surface->w, out.surface->h, true);
    SDL_RenderFlush(out.renderer);
  }
}
BENCHMARK(BM_PulseFrame)->Unit(benchmark::kMillisecond);

testing_support::HarnessOptions HelpersHitting() {
  testing_support::HarnessOptions o;
  o.before_boot = [](platform::PreferencesStore& p, platform::DataDirectory&) {
    p.SetFloat(game::kMoney, 5000);
    for (int i = 0; i < 4; ++i) p.SetInt(game::HelperLvlKey(i), 8 - i);
    p.SetFloat(game::kHelpersStrength, 500);
  };
  return o;
}

// Runs frames until the picture changes (the next hit, or the next step of its pulse).
void NextChange(testing_support::GameHarness& game) {
  uint64_t version = game.engine().scene()->visual_version();
  for (int i = 0; i < 600 && game.engine().scene()->visual_version() == version; ++i)
    game.engine().RunFrame(1.0f / 60);
}

void BM_IdleRedraw(benchmark::State& state) {
  testing_support::GameHarness game(HelpersHitting());
  game.Frames(2);
  auto out = Offscreen(1);
  platform::sdl::ScenePainter painter(out.renderer);
  painter.Draw(*game.engine().scene(), out.surface->w, out.surface->h);
  for (auto _ : state) {
    state.PauseTiming();
    NextChange(game);
    state.ResumeTiming();
    painter.Draw(*game.engine().scene(), out.surface->w, out.surface->h, true);
    SDL_RenderFlush(out.renderer);
  }
}
BENCHMARK(BM_IdleRedraw)->Unit(benchmark::kMicrosecond);

// The painter's own share of that redraw: the walk, the layouts and the comparison with the last
// drawing, into a command list (no pixels).
void BM_IdleRedrawPainterOnly(benchmark::State& state) {
  testing_support::GameHarness game(HelpersHitting());
  game.Frames(2);
  auto out = Offscreen(1);
  platform::sdl::SdlPaintSink metrics(out.renderer);
  platform::paint::ScenePainter painter(metrics);
  platform::paint::CommandList list;
  painter.Draw(*game.engine().scene(), out.surface->w, out.surface->h, list);
  for (auto _ : state) {
    state.PauseTiming();
    NextChange(game);
    list.Clear();
    state.ResumeTiming();
    painter.Draw(*game.engine().scene(), out.surface->w, out.surface->h, list, true);
  }
}
BENCHMARK(BM_IdleRedrawPainterOnly)->Unit(benchmark::kMicrosecond);

void BM_FrameIdle(benchmark::State& state) {
  testing_support::GameHarness game;
  game.Frames(2);
  for (auto _ : state) game.engine().RunFrame(1.0f / 60);
}
BENCHMARK(BM_FrameIdle)->Unit(benchmark::kMicrosecond);

}  // namespace
#endif
