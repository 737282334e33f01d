// 100 game hours of the greedy bot (`tapkitchen simulate --strategy greedy --hours 100`): the
// real SampleScene at 60 frames a game second with every tap, purchase, cooking, order and
// bankruptcy of the bot, the save committed as the simulation commits it (every ten game
// minutes) in the benchmarks' directory. The run is held to one core (the thread and every
// thread the game starts inherit its affinity), as the balance lab's target is stated. Real time
// on that core, and the CPU of the whole process (every thread, user and system) as `cpu_s`,
// which other programs on the same core do not inflate. Long: one sample.
#include <benchmark/benchmark.h>

#include <sched.h>
#include <sys/resource.h>

#include "app/simulation.h"
#include "support/game_harness.h"

namespace {

double ProcessCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(u.ru_utime) + seconds(u.ru_stime);
}

void BM_SimulateGreedy(benchmark::State& state) {
  cpu_set_t before;
  sched_getaffinity(0, sizeof before, &before);
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(sched_getcpu(), &one);
  sched_setaffinity(0, sizeof one, &one);
  int64_t frames = 0;
  double cpu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    testing_support::TempDir dir;
    app::SimulateConfig config;
    config.strategy = *app::StrategyNamed("greedy");
    config.hours = static_cast<double>(state.range(0));
    config.out = dir.path();
    const double cpu_before = ProcessCpuSeconds();
    state.ResumeTiming();
    auto outcome = app::RunSimulation(config);
    state.PauseTiming();
    cpu += ProcessCpuSeconds() - cpu_before;
    if (!outcome.ok) state.SkipWithError(outcome.error.c_str());
    frames = outcome.frames;
    state.ResumeTiming();
  }
  sched_setaffinity(0, sizeof before, &before);
  state.counters["frames"] = static_cast<double>(frames);
  state.counters["cpu_s"] = cpu / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SimulateGreedy)
    ->ArgName("hours")->Arg(100)
    ->Iterations(1)->Repetitions(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace
