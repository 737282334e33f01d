// Whole saves of a late game: a rolling backup (what the main thread pays to take it, and the
// writer's whole work: encode, checksum, temporary file, fsync, rename, fsync of the folder,
// rotation), an export and an import (every check, the backup of the save it replaces, and the
// new save written). On the machine's real file system, in a fresh temporary directory.
#include <benchmark/benchmark.h>

#include "game/data/keys.h"
#include "game/data/save_check.h"
#include "game/data/stats_saver.h"
#include "game/kitchen_helpers.h"
#include "support/game_harness.h"

namespace {

using testing_support::GameHarness;
using testing_support::HarnessOptions;

// A late game: every product and dish unlocked with large stocks, every tool and cook hired,
// the upgrades near their tops, the counters in the millions. `other` makes a second late game
// whose every data file differs (other stocks, some of other lengths).
void MakeLateGame(GameHarness& game, bool other = false) {
  const double scale = other ? 0.087 : 1;
  auto& p = game.prefs();
  p.SetInt(game::kHatLevel, 22);
  p.SetFloat(game::kMoney, 8.5e12f);
  p.SetFloat(game::kRestartPoints, 123456);
  p.SetFloat(game::kDishesCoockedFixed, 9.9e7f);
  p.SetFloat(game::kProdsSmashedFixed, 4.4e6f);
  p.SetInt(game::kCoockingLevel, 180);
  for (int i = 0; i < game::kWeaponCount; ++i) p.SetInt(game::WeaponLvlKey(i), 250 + i);
  for (int i = 0; i < game::kHelperCount; ++i) p.SetInt(game::HelperLvlKey(i), 300 + i);
  for (int k = 0; k < game::kRestartUpgradeCount; ++k) p.SetFloat(game::RestartUpgradeKey(k), 20);
  game.Relaunch(0);
  for (int id = 0; id < game::kProductCount; ++id)
    kitchen_test::GrantProduct(game, id, 1.234567e9 * scale + id);
  for (int id = 0; id < game::kDishCount; ++id)
    kitchen_test::SetStock(game, id, 7.654321e6 * scale + id);
  game.Frames(2);
  game.files().Flush();
}

HarnessOptions LateGame() {
  HarnessOptions o;
  o.backups = true;
  o.background_writes = true;  // as the game and the save commands write files
  return o;
}

// The main thread's part of a backup: the save copied out of memory.
void BM_BackupTake(benchmark::State& state) {
  GameHarness game(LateGame());
  MakeLateGame(game);
  platform::DirectorySaveAccess access(dynamic_cast<platform::SqlitePreferencesStore&>(game.prefs()),
                                      game.files());
  for (auto _ : state) benchmark::DoNotOptimize(access.Take());
}
BENCHMARK(BM_BackupTake)->Unit(benchmark::kMicrosecond);

// The whole backup, as the writer thread makes it, rotation included (the shelf stays full).
void BM_BackupLateGame(benchmark::State& state) {
  GameHarness game(LateGame());
  MakeLateGame(game);
  std::string error;
  for (auto _ : state) {
    if (!game.saves().BackUpNow("timer", &error)) state.SkipWithError(error.c_str());
  }
  state.counters["save_kb"] = static_cast<double>(game.saves().ExportFile().size()) / 1024;
}
BENCHMARK(BM_BackupLateGame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExportLateGame(benchmark::State& state) {
  GameHarness game(LateGame());
  MakeLateGame(game);
  for (auto _ : state) benchmark::DoNotOptimize(game.saves().ExportFile());
}
BENCHMARK(BM_ExportLateGame)->Unit(benchmark::kMillisecond)->UseRealTime();

// An import into a data directory with a save of its own: checked, the old save backed up, the
// new one written (keys committed, every file written and synced). Two late games take turns,
// so every import changes every file, as an import from another machine does.
void BM_ImportLateGame(benchmark::State& state) {
  std::string files[2];
  for (int k = 0; k < 2; ++k) {
    GameHarness game(LateGame());
    MakeLateGame(game, k == 1);
    files[k] = game.saves().ExportFile();
  }
  GameHarness target(LateGame());
  target.Relaunch(0);
  target.Pause(true);
  std::string error;
  int turn = 0;
  for (auto _ : state) {
    if (!target.saves().ImportFile(files[turn], &error)) state.SkipWithError(error.c_str());
    turn ^= 1;
  }
}
BENCHMARK(BM_ImportLateGame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
