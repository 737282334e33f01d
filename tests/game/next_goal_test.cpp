// The next goal: the choice as a table of states, its line in both languages, and the line on
// the main screen following the game and the settings' switch.
#include <gtest/gtest.h>

#include <string>

#include "game/data/keys.h"
#include "game/shell/next_goal.h"
#include "game/shell/next_goal_handler.h"
#include "support/game_harness.h"

namespace {

using game::GoalKind;
using game::GoalState;
using game::NextGoal;
using testing_support::GameHarness;
using testing_support::SavedKeys;

TEST(NextGoal, ChosenFromTheState) {
  GoalState fresh;  // a new save: nothing cooked, nothing cookable, nothing affordable
  fresh.next_unlock_level = 1;
  fresh.product_hp = 100;
  fresh.tap_damage = 1;
  // Only dishes_cooked differs from fresh, and that is enough to leave the first-dish stage: with
  // a tool affordable, fresh still taps while cooked goes on to buy. The 100 hit points, tap
  // damage 1 and next unlock level 1 carry over into the rows built on it.
  GoalState cooked = fresh;
  cooked.dishes_cooked = 12;

  struct Case {
    const char* what;
    GoalState state;
    NextGoal expected;
  };
  // The state is taken by value, so each row edits its own copy and lists only the fields it
  // changes; fresh and cooked stay intact for the rows after it.
  auto with = [](GoalState s, auto change) {
    change(s);
    return s;
  };
  // Expected goals read kind, subject, amount. Subject is -1 where the goal points at no dish,
  // tool or cook; amount is a reward, pay, price or unlock level, and 0 where there is none. Tools
  // and cooks are written as index, price, added damage. The tie row works out as 3 x 2 / 20 = 0.3
  // for the tool and 1.125 / 0.75 / 5 = 0.3 for the cook.
  const Case cases[] = {
      {"a new save taps", fresh, {GoalKind::kTapProduct, -1, 0}},
      {"the first dish the pantry can cook",
       with(fresh, [](GoalState& s) { s.best_dish = 3; s.best_dish_pay = 40; }),
       {GoalKind::kCookFirstDish, 3, 0}},
      {"the first dish is the order's when it can be cooked",
       with(fresh, [](GoalState& s) { s.best_dish = 3; s.order_dish = 0; }),
       {GoalKind::kCookFirstDish, 0, 0}},
      {"nothing cooked: an affordable tool waits",
       with(fresh, [](GoalState& s) { s.tools = {{0, 10, 3}}; }), {GoalKind::kTapProduct, -1, 0}},
      {"an order in stock is filled before anything",
       with(cooked, [](GoalState& s) {
         // A cookable order dish, a best dish and an affordable tool are all on offer too, so this
         // row fails if any of them is considered ahead of the finished order.
         s.order_ready = true; s.order_reward = 20; s.order_dish = 1; s.best_dish = 2;
         s.tools = {{0, 10, 3}};
       }),
       {GoalKind::kFillOrder, -1, 20}},
      {"a dish the order lacks comes before the best pay",
       with(cooked, [](GoalState& s) { s.order_dish = 1; s.best_dish = 4; s.best_dish_pay = 900; }),
       {GoalKind::kCookForOrder, 1, 0}},
      {"the dish that pays most",
       with(cooked, [](GoalState& s) { s.best_dish = 7; s.best_dish_pay = 450; s.cooks = {{0, 5, 2}}; }),
       {GoalKind::kCookBestDish, 7, 450}},
      {"only a tool is affordable", with(cooked, [](GoalState& s) { s.tools = {{1, 30, 6}}; }),
       {GoalKind::kBuyTool, 1, 30}},
      {"only a cook is affordable", with(cooked, [](GoalState& s) { s.cooks = {{2, 100, 5}}; }),
       {GoalKind::kHireCook, 2, 100}},
      // 3 taps a second: +2 a tap for 10 is 0.6 a second per coin; +2 a hit (0.75 s) for 5 is 0.53.
      {"the tool adds more a second per coin",
       with(cooked, [](GoalState& s) { s.tools = {{0, 10, 2}}; s.cooks = {{0, 5, 2}}; }),
       {GoalKind::kBuyTool, 0, 10}},
      {"the cook adds more a second per coin",
       with(cooked, [](GoalState& s) { s.tools = {{0, 10, 1}}; s.cooks = {{0, 5, 2}}; }),
       {GoalKind::kHireCook, 0, 5}},
      {"equal worth goes to the cook",
       with(cooked, [](GoalState& s) { s.tools = {{0, 20, 2}}; s.cooks = {{0, 5, 1.125}}; }),
       {GoalKind::kHireCook, 0, 5}},
      {"the best of several rows",
       with(cooked, [](GoalState& s) { s.tools = {{0, 10, 1}, {1, 30, 6}, {2, 200, 8}}; }),
       {GoalKind::kBuyTool, 1, 30}},
      {"a tap that breaks every product wants no tool",
       with(cooked, [](GoalState& s) {
         // A tap of 150 already exceeds the 100 hit points, so 50 more damage for 10 coins is
         // worth nothing, and even a cook at 400 for +3 beats it.
         s.tap_damage = 150; s.tools = {{0, 10, 50}}; s.cooks = {{0, 400, 3}};
       }),
       {GoalKind::kHireCook, 0, 400}},
      {"only the damage up to the hit points counts",
       with(cooked, [](GoalState& s) {
         // From 95 only 5 of the 1000 count: 3 x 5 / 10 = 1.5 a second per coin, against 10 / 0.75
         // / 5 = 2.67 for the cook. Without the cap the tool would win at 300.
         s.tap_damage = 95; s.tools = {{0, 10, 1000}}; s.cooks = {{0, 5, 10}};
       }),
       {GoalKind::kHireCook, 0, 5}},
      {"strong enough everywhere: the next unlock",
       with(cooked, [](GoalState& s) {
         // Taps and cooks both sit exactly at the 100 hit points, so neither cheap purchase adds
         // anything and the choice falls through to the unlock.
         s.tap_damage = 100; s.cooks_damage = 100; s.tools = {{0, 10, 5}}; s.cooks = {{0, 5, 5}};
         s.next_unlock_level = 4;
       }),
       {GoalKind::kNextUnlock, -1, 4}},
      {"nothing to do: the next unlock",
       with(cooked, [](GoalState& s) { s.next_unlock_level = 5; }), {GoalKind::kNextUnlock, -1, 5}},
      {"everything open: tap",
       with(cooked, [](GoalState& s) { s.next_unlock_level = -1; }), {GoalKind::kTapProduct, -1, 0}},
      {"a purchase of no price is no goal",
       with(cooked, [](GoalState& s) { s.tools = {{0, 0, 3}}; s.next_unlock_level = 2; }),
       {GoalKind::kNextUnlock, -1, 2}},
  };
  for (const Case& c : cases) {
    // The fields are compared one by one so that a failure tells which part of the goal is wrong,
    // and the remaining rows still run.
    const NextGoal got = game::ChooseNextGoal(c.state);
    EXPECT_EQ(got.kind, c.expected.kind) << c.what;
    EXPECT_EQ(got.subject, c.expected.subject) << c.what;
    EXPECT_EQ(got.amount, c.expected.amount) << c.what;
  }
}

TEST(NextGoal, LineInBothLanguages) {
  // A goal's subject is an index into the list its kind calls for: 1 is Pasta for a dish and Fork
  // for a tool. Unlocks is one ready-joined string. Names are inserted as given, which is why the
  // Russian lines below still say Pasta and Fork.
  game::GoalNames names;
  names.dishes = {"Scrambled eggs", "Pasta"};
  names.tools = {"Knife", "Fork"};
  names.cooks = {"Biscuit"};
  names.unlocks = "Tomato, Omelet";
  struct Case {
    NextGoal goal;
    bool russian;
    game::Notation notation;
    const char* expected;
  };
  // Notation and language act together on the amount: 1500 in short form is 1.5K in English, but
  // takes a comma, a non-breaking space and a Russian word otherwise. The tool and helper lines
  // leave their price out.
  const Case cases[] = {
      {{GoalKind::kTapProduct, -1, 0}, false, game::Notation::kPlain,
       "Tap the product to collect ingredients"},
      {{GoalKind::kTapProduct, -1, 0}, true, game::Notation::kPlain,
       "Нажимайте на продукт, чтобы собрать ингредиенты"},
      {{GoalKind::kCookFirstDish, 0, 0}, false, game::Notation::kPlain,
       "Cook your first dish: Scrambled eggs"},
      {{GoalKind::kFillOrder, -1, 30}, true, game::Notation::kPlain, "Выполните заказ: награда 30"},
      {{GoalKind::kCookForOrder, 1, 0}, false, game::Notation::kPlain, "Cook for the order: Pasta"},
      {{GoalKind::kCookBestDish, 1, 1500}, false, game::Notation::kShort,
       "Cook Pasta: it pays most now, 1.5K"},
      {{GoalKind::kCookBestDish, 1, 1500}, true, game::Notation::kShort,
       "Приготовьте: Pasta, выгоднее всего (1,5\u00A0тыс.)"},
      {{GoalKind::kBuyTool, 1, 30}, true, game::Notation::kPlain, "Купите утварь: Fork"},
      {{GoalKind::kHireCook, 0, 5}, false, game::Notation::kPlain, "Hire a helper: Biscuit"},
      {{GoalKind::kNextUnlock, -1, 5}, false, game::Notation::kPlain,
       "Tap and cook: level 5 opens Tomato, Omelet"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(game::GoalText(c.goal, names, {c.notation, c.russian}).text(), c.expected)
        << c.expected;
}

TEST(NextGoal, LineFollowsThePlay) {
  GameHarness game(SavedKeys([](platform::PreferencesStore& p) { p.SetString(game::kLang, "en"); }));
  game.Frames(2);
  EXPECT_EQ(game.TextOf("MainScreen/GoalLine/Text"), "Tap the product to collect ingredients");

  // Eggs in the pantry: the order's Scrambled eggs (3 eggs a portion) can be cooked.
  game.state().catalogs._all_prods[0].prod_count = 30;
  game.state().Changed();  // as the game's own changes of the pantry tell the guidance
  // The line is read after a short wait rather than straight after the change, here and after each
  // later step.
  game.Wait(0.3);
  EXPECT_EQ(game.TextOf("MainScreen/GoalLine/Text"), "Cook your first dish: Scrambled eggs");

  game.Call("PanelsController.OpenCoockingPanelFromRecipes", 0);
  game.Frames(1);
  // Cooking the order's own dish changes two inputs at once: something has now been cooked, and
  // the order can be filled, which outranks cooking again with the eggs left.
  game.Call("CoockingHandler.OnFixedNumberedButtonClick", 1);
  game.Wait(0.3);
  EXPECT_EQ(game.TextOf("MainScreen/GoalLine/Text"), "Fill the order: it pays 5");

  game.Call("OrdersHandler.NewOrder");
  game.Wait(0.3);
  // The next order asks for a dish the pantry cannot make: the eggs left cook the one that pays.
  EXPECT_EQ(game.TextOf("MainScreen/GoalLine/Text"), "Cook Scrambled eggs: it pays most now, 4");
  // Checks the goal behind the text as well: dish 0 and the plain number 4, before any wording or
  // notation.
  EXPECT_EQ(game.Get<game::NextGoalHandler>().Current(),
            (NextGoal{GoalKind::kCookBestDish, 0, 4}));
  // What it says it pays is what the cooking pays.
  const float before = game.prefs().GetFloat(game::kMoney);
  // The station is still on dish 0 from the earlier opening, so the same press cooks the dish the
  // goal names.
  game.Call("CoockingHandler.OnFixedNumberedButtonClick", 1);
  // Money is read from the preferences, so this also needs the cooking to store its pay at once,
  // with no frame in between.
  EXPECT_EQ(game.prefs().GetFloat(game::kMoney) - before, 4);
}

TEST(NextGoal, SwitchedOffInTheSettings) {
  GameHarness game(SavedKeys([](platform::PreferencesStore& p) { p.SetString(game::kLang, "ru"); }));
  game.Frames(2);
  // The save sets nothing but the language, so this pins the default: the line is on until the
  // player switches it off.
  EXPECT_TRUE(game.Active("MainScreen/GoalLine"));
  EXPECT_EQ(game.TextOf("SettingsPanel/GoalButton/Text"), "Следующая цель: вкл.");
  game.Call("SettingsHandler.ToggleGoal");
  // No frame runs after the toggle: hiding the line, rewriting the button's caption and storing
  // the 0 must all happen within the call.
  EXPECT_FALSE(game.Active("MainScreen/GoalLine"));
  EXPECT_EQ(game.TextOf("SettingsPanel/GoalButton/Text"), "Следующая цель: выкл.");
  EXPECT_EQ(game.prefs().GetInt(game::kShowGoal), 0);

  // The switch is kept: a new process starts with the line hidden, and it comes back on.
  game.Relaunch();
  game.Frames(2);
  EXPECT_FALSE(game.Active("MainScreen/GoalLine"));
  // One toggle brings the line back only if the relaunch really loaded the off state. The text is
  // checked without another frame, so the line must already hold the current goal when it
  // reappears.
  game.Call("SettingsHandler.ToggleGoal");
  EXPECT_TRUE(game.Active("MainScreen/GoalLine"));
  EXPECT_EQ(game.TextOf("MainScreen/GoalLine/Text"),
            "Нажимайте на продукт, чтобы собрать ингредиенты");
}

}  // namespace
