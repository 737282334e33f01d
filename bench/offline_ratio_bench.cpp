// The offline earnings, granted in one go, against a grant of one drop at a time.
//
// BM_OfflineGrantAllProducts/N: the real TestClickOnObjectScript::OfflineTime on the SampleScene with every
// product unlocked, the time away and the helpers' strength chosen so that it counts N drops,
// with the data files written in the background as the game runs; the time runs until the
// product files it saves (one per product that got drops) are on disk. Counters: start_ms, the
// part the start itself waits for (OfflineTime returning), and compute_ms, the drawing of the
// shares alone (SplitOfflineDrops), timed in the same run.
//
// BM_OfflineRatio*/N: the same grant and, on the same data directory in the same run, the grant
// a literal port makes: N times a random pick among the unlocked products, one drop through the
// real GetProdParts and its SaveProdData, both with every file written at once on the main
// thread (a literal port's saves). Counters: fast_ms, one_at_a_time_ms and speedup. On
// disk (the machine's temporary directory) at 1e3; at 1e5 the files go to /dev/shm, because
// 1e5 synchronous file replaces on disk take minutes: there a save costs only its system calls,
// so the speed-up measured is a lower bound of the one on disk.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/data/keys.h"
#include "game/data/stats_saver.h"
#include "game/product_target/combat_stats.h"
#include "game/product_target/offline_grant.h"
#include "game/product_target/test_click_on_object_script.h"
#include "support/game_harness.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kAwaySeconds = 10800;  // the cap at RestartUpgrade_4 = 0
constexpr float kProductHp = 10;

// A save that is away for the whole cap with helpers strong enough for `drops` drops.
testing_support::HarnessOptions GrantSave(double drops, bool background_writes) {
  testing_support::HarnessOptions o;
  o.seed = 42;
  o.background_writes = background_writes;
  o.before_boot = [drops](platform::PreferencesStore& prefs, platform::DataDirectory&) {
    prefs.SetInt(game::kHatLevel, 20);  // every product unlocked: 28 files to save
    prefs.SetFloat(game::kProdHp, kProductHp);
    prefs.SetFloat(game::kHelpersStrength,
                   static_cast<float>(drops * kProductHp / (0.75 * kAwaySeconds)));
    prefs.SetInt(game::kAdProdsMultiplier, 1);
  };
  return o;
}

// The harness on a directory of our choosing (disk or memory), removed afterwards.
struct Grant {
  std::unique_ptr<testing_support::TempDir> temp;
  fs::path dir;
  std::unique_ptr<testing_support::GameHarness> game;
  game::TestClickOnObjectScript* target = nullptr;

  Grant(double drops, bool in_memory, bool background_writes = false) {
    if (in_memory) {
      static int counter = 0;
      dir = fs::path("/dev/shm") /
            ("tapkitchen-bench-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
      fs::remove_all(dir);
    } else {
      temp = std::make_unique<testing_support::TempDir>();
      dir = temp->path() / "data";
    }
    game = std::make_unique<testing_support::GameHarness>(dir, GrantSave(drops, background_writes));
    target = &game->Get<game::TestClickOnObjectScript>();
    game->Frames(1);
  }
  ~Grant() {
    game.reset();
    if (!temp) {
      std::error_code ec;
      fs::remove_all(dir, ec);
    }
  }

  // The player was away for the whole cap. An absence is paid only after the latest moment the
  // game has seen, so that moves back too: otherwise every grant after the first pays nothing.
  void ComeBack() {
    platform::LocalTime then = game->clock().Now();
    then.utc -= std::chrono::seconds(static_cast<int64_t>(kAwaySeconds) + 60);
    game->prefs().SetString(game::kLastSession, platform::FormatLocalTime(then));
    game->prefs().SetString(game::kLatestSeenTime, platform::FormatLocalTime(then));
  }

  double FastGrantSeconds() {
    ComeBack();
    auto t0 = Clock::now();
    target->OfflineTime();
    return std::chrono::duration<double>(Clock::now() - t0).count();
  }

  // One drop at a time, each saved, as the rules read literally.
  double OneAtATimeSeconds(int64_t drops) {
    const std::vector<int32_t> ids = target->possible_prod_ids;
    std::vector<int64_t> tally(game->state().catalogs._all_prods.size(), 0);
    auto& random = game->random();
    auto t0 = Clock::now();
    for (int64_t i = 0; i < drops; ++i) {
      int32_t id = ids[random.Range(0, static_cast<int32_t>(ids.size()))];
      tally[id] += 1;
      target->GetProdParts(id);
    }
    benchmark::DoNotOptimize(tally.data());
    return std::chrono::duration<double>(Clock::now() - t0).count();
  }
};

void BM_OfflineGrantAllProducts(benchmark::State& state) {
  const double drops = static_cast<double>(state.range(0));
  Grant grant(drops, /*in_memory=*/false, /*background_writes=*/true);
  grant.game->files().Flush();
  const double expected =
      game::TestClickOnObjectScript::OfflineCount(grant.game->prefs().GetFloat(game::kHelpersStrength),
                                                  game::TestClickOnObjectScript::kHelpersHitInterval,
                                                  static_cast<int32_t>(kAwaySeconds), kProductHp);
  double start_seconds = 0;
  for (auto _ : state) {
    grant.ComeBack();
    auto t0 = Clock::now();
    grant.target->OfflineTime();
    auto t1 = Clock::now();
    grant.game->files().Flush();
    auto t2 = Clock::now();
    start_seconds += std::chrono::duration<double>(t1 - t0).count();
    state.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());
  }
  state.counters["start_ms"] = start_seconds * 1e3 / static_cast<double>(state.iterations());
  // The computing alone, on the same inputs.
  std::mt19937_64 rng(7);
  const auto& ids = grant.target->possible_prod_ids;
  const int rounds = 200;
  auto t0 = Clock::now();
  for (int i = 0; i < rounds; ++i)
    benchmark::DoNotOptimize(game::SplitOfflineDrops(static_cast<uint64_t>(expected), ids, 0.05, rng));
  double compute = std::chrono::duration<double>(Clock::now() - t0).count() / rounds;
  state.counters["compute_ms"] = compute * 1e3;
  state.counters["drops"] = expected;
  state.counters["products"] = static_cast<double>(ids.size());
}
BENCHMARK(BM_OfflineGrantAllProducts)
    ->Arg(1000)->Arg(1000000)->Arg(1000000000)->Arg(1000000000000)
    ->UseManualTime()->Unit(benchmark::kMillisecond);

void OfflineRatio(benchmark::State& state, bool in_memory) {
  const int64_t drops = state.range(0);
  Grant grant(static_cast<double>(drops), in_memory);
  double fast = 0, slow = 0;
  for (auto _ : state) {
    // The fast grant a few times (it is short), the slow one once.
    const int rounds = 5;
    double sum = 0;
    for (int i = 0; i < rounds; ++i) sum += grant.FastGrantSeconds();
    fast = sum / rounds;
    slow = grant.OneAtATimeSeconds(drops);
    state.SetIterationTime(slow);
  }
  state.counters["fast_ms"] = fast * 1e3;
  state.counters["one_at_a_time_ms"] = slow * 1e3;
  state.counters["speedup"] = slow / fast;
}

void BM_OfflineRatioDisk(benchmark::State& state) { OfflineRatio(state, false); }
// Seconds per sample: three repetitions each.
BENCHMARK(BM_OfflineRatioDisk)
    ->Arg(1000)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_OfflineRatioMemory(benchmark::State& state) { OfflineRatio(state, true); }
BENCHMARK(BM_OfflineRatioMemory)
    ->Arg(1000)->Arg(100000)->Iterations(1)->Repetitions(3)->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
