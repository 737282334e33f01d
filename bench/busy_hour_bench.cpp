// A busy hour of play on the real SampleScene, headless, on the machine's file system: helpers
// hired and hitting every 0.75 s, the player tapping four times a second, cooking every 20 s
// (the largest amount of 100, 10 or 1 that the pantry allows, on the dishes in turn) and trying
// to complete the order every minute. Every frame is timed on its own, its input included, so
// the figures show the frames that save a file or write the store, not only the average.
//
// Counters: p50_us, p99_ms, p999_ms and max_ms of the frame time, frames over 4 ms, and the frames that
// did a cooking. The benchmark's own time is the whole hour.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "game/data/keys.h"
#include "game/data/stats_saver.h"
#include "game/kitchen/coocking_handler.h"
#include "support/game_harness.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFramesPerHour = 60 * 60 * 60;
constexpr int kTapEvery = 15;        // frames: four taps a second
constexpr int kCookEvery = 20 * 60;  // frames: every 20 s
constexpr int kOrderEvery = 60 * 60;

testing_support::HarnessOptions BusySave(bool background_writes) {
  testing_support::HarnessOptions o;
  o.seed = 11;
  o.background_writes = background_writes;
  o.before_boot = [](platform::PreferencesStore& prefs, platform::DataDirectory&) {
    prefs.SetFloat(game::kMoney, 1e12f);
    prefs.SetInt(game::kHatLevel, 5);
    prefs.SetInt(game::kAdProdsMultiplier, 1);  // no bonus running
  };
  return o;
}

void BM_BusyHour(benchmark::State& state) {
  std::vector<double> frame_us;
  frame_us.reserve(kFramesPerHour);
  int64_t cookings = 0;
  double smashed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    testing_support::GameHarness game(BusySave(state.range(0) != 0));
    // A mid-game kitchen: helpers hired, a few tools bought.
    for (int i = 0; i < 25; ++i) game.Call("HelpersUpgradeHandler.UpgrHelper", 0);
    for (int i = 0; i < 15; ++i) game.Call("HelpersUpgradeHandler.UpgrHelper", 1);
    for (int i = 0; i < 8; ++i) game.Call("HelpersUpgradeHandler.UpgrHelper", 2);
    for (int i = 0; i < 10; ++i) game.Call("WeaponUpgradeHandler.UpgrWeapon", 0);
    game.Frames(2);
    const int dishes = static_cast<int>(game.state().catalogs._all_dishes.size());
    int next_dish = 0;
    frame_us.clear();
    state.ResumeTiming();

    for (int f = 0; f < kFramesPerHour; ++f) {
      auto t0 = Clock::now();
      if (f % kTapEvery == 0) game.TapProduct();
      if (f % kCookEvery == kCookEvery / 2 && dishes > 0) {
        game.state().run.full_dish_num = next_dish;
        next_dish = (next_dish + 1) % std::min(dishes, 6);
        game.state().redraw.set_coocking = true;
        for (int amount : {100, 10, 1}) {
          double before = game.state().catalogs._all_dishes[game.state().run.full_dish_num].dish_count;
          game.Call("CoockingHandler.OnFixedNumberedButtonClick", amount);
          if (game.state().catalogs._all_dishes[game.state().run.full_dish_num].dish_count != before) {
            ++cookings;
            break;
          }
        }
      }
      if (f % kOrderEvery == kOrderEvery - 1) game.Call("OrdersHandler.Order");
      game.Frames(1);
      frame_us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }

    smashed = game.prefs().GetFloat(game::kProdsSmashed);
  }
  std::vector<double> sorted = frame_us;
  std::sort(sorted.begin(), sorted.end());
  auto at = [&](double q) {
    return sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(q * sorted.size()))];
  };
  state.counters["p50_us"] = at(0.50);
  state.counters["p99_ms"] = at(0.99) / 1e3;
  state.counters["p999_ms"] = at(0.999) / 1e3;
  state.counters["max_ms"] = sorted.back() / 1e3;
  state.counters["over_4ms"] = static_cast<double>(
      std::count_if(sorted.begin(), sorted.end(), [](double us) { return us > 4000; }));
  state.counters["cookings"] = static_cast<double>(cookings);
  state.counters["products_destroyed"] = smashed;
}
// background:1 is the game as it runs (data files written by a background thread); background:0
// writes each file on the main thread, as a literal port would, for comparison.
// An hour is long enough to be its own sample: three of the game, one of the reference.
BENCHMARK(BM_BusyHour)
    ->ArgName("background")->Arg(1)
    ->Iterations(1)->Repetitions(3)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_BusyHour)
    ->ArgName("background")->Arg(0)
    ->Iterations(1)->Repetitions(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace
