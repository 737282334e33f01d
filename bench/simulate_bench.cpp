// 100 game hours of the greedy bot (`tapkitchen simulate --strategy greedy --hours 100`): the
// real SampleScene at 60 frames a game second with every tap, purchase, cooking, order and
// bankruptcy of the bot and every save they make. The save is on a RAM disk when there is one,
// as scripts/balance plays it (on a disk the run mostly waits for the syncs). The run is held to
// one core (the thread and every thread the game starts inherit its affinity), as the balance
// lab's target is stated. Long: one sample.
#include <benchmark/benchmark.h>

#include <sched.h>

#include <filesystem>
#include <random>

#include "app/simulation.h"
#include "support/game_harness.h"

namespace {

void BM_SimulateGreedy(benchmark::State& state) {
  cpu_set_t before;
  sched_getaffinity(0, sizeof before, &before);
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(sched_getcpu(), &one);
  sched_setaffinity(0, sizeof one, &one);
  int64_t frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    testing_support::TempDir fallback;
    std::filesystem::path out = fallback.path();
    std::error_code ec;
    const std::filesystem::path ram = "/dev/shm";
    if (std::filesystem::is_directory(ram, ec))
      out = ram / ("tapkitchen-bench-" + std::to_string(std::random_device()()));
    app::SimulateConfig config;
    config.strategy = *app::StrategyNamed("greedy");
    config.hours = static_cast<double>(state.range(0));
    config.out = out;
    state.ResumeTiming();
    auto outcome = app::RunSimulation(config);
    if (!outcome.ok) state.SkipWithError(outcome.error.c_str());
    frames = outcome.frames;
    state.PauseTiming();
    if (out != fallback.path()) std::filesystem::remove_all(out, ec);
    state.ResumeTiming();
  }
  sched_setaffinity(0, sizeof before, &before);
  state.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(BM_SimulateGreedy)
    ->ArgName("hours")->Arg(100)
    ->Iterations(1)->Repetitions(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace
