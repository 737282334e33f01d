// A Max press on the cooks' list that buys a thousand levels: the one-level hire run a thousand
// times, the labels, the frame that follows it, and the store's commit of that frame's writes
// (with the store committing in frame units on its own thread, as the game runs, and waited for).
#include <benchmark/benchmark.h>

#include "game/data/keys.h"
#include "game/economy/bulk_buy_handler.h"
#include "platform/prefs/sqlite_preferences_store.h"
#include "support/game_harness.h"

namespace {

using testing_support::GameHarness;
using testing_support::HarnessOptions;

void BM_MaxPurchase1000Levels(benchmark::State& state) {
  HarnessOptions o;
  o.background_writes = true;  // as the app runs
  o.commit_each_write = false;
  o.before_boot = [](platform::PreferencesStore& p, platform::DataDirectory&) {
    p.SetFloat(game::kMoney, 1e30f);  // prices cannot dent it: every press buys the most
  };
  GameHarness game(o);
  auto& store = dynamic_cast<platform::SqlitePreferencesStore&>(game.prefs());
  game.Call("PanelsController.SetUpgradePanel", 1);
  game.Call("BulkBuyHandler.SetHelpersAmount", 3);
  game.Frames(1);
  for (auto _ : state) {
    game.Click("HelpersPanel/HelpersList/Content/HelperRow0/Buy");
    game.Frames(1);
    store.WaitForDisk();
  }
  state.counters["levels"] = game.prefs().GetInt(game::HelperLvlKey(0));
}
BENCHMARK(BM_MaxPurchase1000Levels)->UseRealTime()->Iterations(30);

}  // namespace
