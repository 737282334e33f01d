// Soak: 24 hours of game time played by a bot, fast-forwarded (frames of one second), with the
// bankruptcies, restarts and offline earnings of a long session. Every game hour the save must be
// sound (every float key finite, every count finite and not negative), and what a frame has to
// walk must not grow: the scene's objects, the store's keys, the heap. The frame time over the day
// is measured by bench/soak_bench.cpp.
#include <malloc.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>

#include "game/data/keys.h"
#include "game/data/stats_saver.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "support/game_harness.h"
#include "support/soak_bot.h"

namespace {

using testing_support::GameHarness;

std::size_t CountObjects(const platform::GameObject& o) {
  std::size_t n = 1;
  for (const auto& c : o.children()) n += CountObjects(*c);
  return n;
}

std::size_t HeapInUse() { return mallinfo2().uordblks; }  // 0 under AddressSanitizer

TEST(Soak, TwentyFourHoursOfPlayStaySoundAndDoNotGrow) {
  testing_support::HarnessOptions o;
  o.background_writes = true;  // as the app runs
  GameHarness game(o);
  testing_support::SoakBot bot(game);

  std::size_t objects = 0, keys = 0, heap_after_first_hour = 0;
  double money_max = 0;
  for (int hour = 1; hour <= 24; ++hour) {
    bot.PlayHour();
    game.TakeLog();  // the test's capture buffer is not the game's memory
    const std::string at = "hour " + std::to_string(hour);
    for (const std::string& key : game.prefs().Keys()) {
      if (game.prefs().TypeOf(key) == platform::PrefType::Float) {
        ASSERT_TRUE(std::isfinite(game.prefs().GetFloat(key))) << at << ": " << key;
      }
    }
    for (const auto& p : game.state().catalogs._all_prods)
      ASSERT_TRUE(std::isfinite(p.prod_count) && p.prod_count >= 0) << at << ": product " << p.prod_id;
    for (const auto& d : game.state().catalogs._all_dishes)
      ASSERT_TRUE(std::isfinite(d.dish_count) && d.dish_count >= 0) << at << ": dish " << d.dish_id;
    money_max = std::max<double>(money_max, game.prefs().GetFloat(game::kMoney));

    const std::size_t now_objects = CountObjects(game.engine().scene()->root());
    const std::size_t now_keys = game.prefs().Keys().size();
    if (hour == 1) {
      objects = now_objects;
      keys = now_keys;
      heap_after_first_hour = HeapInUse();
    } else {
      EXPECT_EQ(now_objects, objects) << at << ": the scene grows";
      EXPECT_EQ(now_keys, keys) << at << ": the store grows";
      if (heap_after_first_hour > 0) {
        EXPECT_LT(HeapInUse(), heap_after_first_hour + (8u << 20)) << at << ": the heap grows";
      }
    }
  }
  // The day was played, not idled: products broke, dishes were cooked, money was made.
  EXPECT_GT(game.prefs().GetFloat(game::kProdsSmashedFixed), 1000);
  EXPECT_GT(game.prefs().GetFloat(game::kDishesCoockedFixed), 100);
  EXPECT_GT(money_max, 0);
  std::printf("soak: 24 h of game time, %.0f products broken, %.0f dishes cooked, heap %zu KiB\n",
              game.prefs().GetFloat(game::kProdsSmashedFixed),
              game.prefs().GetFloat(game::kDishesCoockedFixed), HeapInUse() >> 10);
}

}  // namespace
