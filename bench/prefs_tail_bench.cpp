// The slowest preference writes: a commit must never stall a frame. Each step writes two keys and
// ends its unit as a frame does; the store's thread commits and checkpoints (passively, automatic
// WAL checkpoints are off), so the worst of many steps should stay far below a 16 ms frame.
// Reports the 99.9th percentile and the maximum of each batch.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "platform/log/debug_log.h"
#include "platform/prefs/sqlite_preferences_store.h"
#include "support/game_harness.h"

namespace {

void BM_PrefsWriteTail(benchmark::State& state) {
  testing_support::TempDir dir;
  platform::DebugLog log(platform::LogLevel::Off);
  auto prefs = platform::SqlitePreferencesStore::Open(dir.path() / "prefs.sqlite3", log);
  for (int i = 0; i < 200; ++i) prefs->SetInt("key_" + std::to_string(i), i);
  const int batch = static_cast<int>(state.range(0));
  std::vector<double> micros(static_cast<std::size_t>(batch));
  double p999 = 0, worst = 0;
  float money = 0;
  for (auto _ : state) {
    for (int i = 0; i < batch; ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      prefs->SetFloat("money", money += 1);
      prefs->SetInt("key_" + std::to_string(i % 200), i);
      prefs->CommitChanges();
      const auto t1 = std::chrono::steady_clock::now();
      micros[static_cast<std::size_t>(i)] = std::chrono::duration<double, std::micro>(t1 - t0).count();
    }
    std::sort(micros.begin(), micros.end());
    p999 = std::max(p999, micros[micros.size() * 999 / 1000]);
    worst = std::max(worst, micros.back());
  }
  state.counters["p99.9_us"] = p999;
  state.counters["max_us"] = worst;
  state.SetItemsProcessed(state.iterations() * batch * 2);
}
BENCHMARK(BM_PrefsWriteTail)->Arg(10000)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
