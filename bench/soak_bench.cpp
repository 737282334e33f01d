// The frame over a long session: the soak bot (tests/support/soak_bot.h) plays HOURS of game time
// fast-forwarded, then the benchmark times minutes of its play (61 frames and a minute's worth of
// purchases, a cooking and an order each). HOURS 0 and 23 should time alike: a frame that gets
// slower as the day goes on (a list, a log or a file that grows) shows as a rise at 23.
#include <benchmark/benchmark.h>

#include <chrono>

#include "support/game_harness.h"
#include "support/soak_bot.h"

namespace {

void BM_SoakMinuteAfterHours(benchmark::State& state) {
  testing_support::HarnessOptions o;
  o.background_writes = true;
  testing_support::GameHarness game(o);
  testing_support::SoakBot bot(game);
  for (int h = 0; h < state.range(0); ++h) {
    bot.PlayHour();
    game.TakeLog();
  }
  double busy_us = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    bot.PlayMinute();
    busy_us += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    state.PauseTiming();
    game.TakeLog();
    state.ResumeTiming();
  }
  state.counters["us_per_frame"] = busy_us / (static_cast<double>(state.iterations()) * 61);
}
BENCHMARK(BM_SoakMinuteAfterHours)->Arg(0)->Arg(23)->Unit(benchmark::kMillisecond)->Iterations(60);

}  // namespace
