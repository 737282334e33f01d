// The kitchen through the real SampleScene (headless harness, real SQLite store and real files in
// a temporary directory): one cooking of 1000 portions of the longest recipe, completing an order
// at orders' level 1000 (8 lines), and the cooking station's refresh.
#include <benchmark/benchmark.h>

#include "game/data/dishes_handler.h"
#include "game/data/stats_saver.h"
#include "game/kitchen/coocking_handler.h"
#include "game/kitchen/orders_handler.h"
#include "support/game_harness.h"

namespace {

using game::CoockingHandler;
using game::StatsSaver;

// Dish 40, "Лазанья": the longest recipe, 8 ingredients, so 8 product files per cooking.
constexpr int kLongestRecipe = 40;

void BM_CookThousandPortions(benchmark::State& state) {
  testing_support::GameHarness game;
  const auto& dh = game.Get<game::DishesHandler>();
  auto& station = game.Get<CoockingHandler>();
  game.state().run.full_dish_num = kLongestRecipe;
  const auto& recipe = dh.ingredients[kLongestRecipe];
  const auto& needed = dh.ingredients_needed[kLongestRecipe];
  for (auto _ : state) {
    // Refill the pantry in memory only; the cooking itself writes every file it touches.
    for (std::size_t i = 0; i < recipe.size(); ++i)
      game.state().catalogs._all_prods[recipe[i]].prod_count += 1000.0 * needed[i];
    station.OnFixedNumberedButtonClick(1000);
  }
  state.counters["dish_count"] = game.state().catalogs._all_dishes[kLongestRecipe].dish_count;
}
BENCHMARK(BM_CookThousandPortions)->UseRealTime();

void BM_CompleteOrderAtLevel1000(benchmark::State& state) {
  testing_support::HarnessOptions options;
  options.before_boot = [](platform::PreferencesStore& prefs, platform::DataDirectory&) {
    prefs.SetInt("CoockingLevel", 999);
  };
  testing_support::GameHarness game(options);
  game.Frames(1);
  for (auto& d : game.state().catalogs._all_dishes) d.dish_count = 1e12;  // every order can be completed
  auto& orders = game.Get<game::OrdersHandler>();
  for (auto _ : state) {
    orders.coocking_level = 999;  // completing raises it to 1000: 8 lines, 2010 portions
    orders.NewOrder();
  }
  state.counters["lines"] = static_cast<double>(orders.order.dish_ids.size());
}
BENCHMARK(BM_CompleteOrderAtLevel1000)->UseRealTime();

void BM_StationRefresh(benchmark::State& state) {
  testing_support::GameHarness game;
  auto& station = game.Get<CoockingHandler>();
  game.state().run.full_dish_num = kLongestRecipe;
  for (auto _ : state) {
    game.state().redraw.set_coocking = true;
    station.Update();
  }
}
BENCHMARK(BM_StationRefresh);

}  // namespace
