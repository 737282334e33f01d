// What can be done now: the bar's dots, the dimmed buy buttons and order button, the recipe
// book's marks and the station's missing ingredients follow the money and the stock.
#include <gtest/gtest.h>

#include <string>

#include "game/data/keys.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "support/game_harness.h"

namespace {

using testing_support::GameHarness;
using testing_support::SavedKeys;

bool Lit(GameHarness& game, const std::string& path) {
  return game.Object(path).GetComponent<platform::Image>()->colour().a > 0.9f;
}

TEST(ActionMarks, DotsAndDimsFollowMoneyAndStock) {
  struct Case {
    const char* what;
    float money;
    double eggs;        // in the pantry (3 make a Scrambled eggs)
    double egg_dishes;  // Scrambled eggs in stock (the first order asks for 1)
    bool orders, recipes, tools, cooks;  // the bar's dots
    bool knife_lit;     // the Knife's buy button (10 coins) undimmed
    bool order_lit;     // the order's ✓ undimmed
    bool egg_red;       // the station's Egg line
  };
  const Case cases[] = {
      {"nothing", 0, 0, 0, false, false, false, false, false, false, true},
      {"the Biscuit's 5 coins", 6, 0, 0, false, false, false, true, false, false, true},
      {"the Knife's 10 coins too", 10, 0, 0, false, false, true, true, true, false, true},
      {"eggs for a portion", 0, 3, 0, false, true, false, false, false, false, false},
      {"two eggs are not enough", 0, 2, 0, false, false, false, false, false, false, true},
      {"the order in stock", 0, 0, 1, true, false, false, false, false, true, true},
      {"everything", 50, 30, 1, true, true, true, true, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::HarnessOptions options = SavedKeys([&c](platform::PreferencesStore& p) {
      p.SetString(game::kLang, "en");
      p.SetFloat(game::kMoney, c.money);
      // A player who has broken a product and cooked once: the whole bar but bankruptcy shows.
      p.SetFloat(game::kProdsSmashedFixed, 1);
      p.SetFloat(game::kDishesCoockedFixed, 1);
      p.SetFloat(game::kDishesCoocked, 1);
    });
    options.commit_each_write = false;
    options.background_writes = true;
    GameHarness game(options);
    game.state().catalogs._all_prods[0].prod_count = c.eggs;
    game.state().catalogs._all_dishes[0].dish_count = c.egg_dishes;
    game.state().Changed();  // as the game's own changes of the stock tell the guidance
    game.Wait(0.3);
    EXPECT_EQ(Lit(game, "MainScreen/BottomBar/OrdersButton/Dot"), c.orders);
    EXPECT_EQ(Lit(game, "MainScreen/BottomBar/RecipesButton/Dot"), c.recipes);
    EXPECT_EQ(Lit(game, "MainScreen/BottomBar/WeaponsButton/Dot"), c.tools);
    EXPECT_EQ(Lit(game, "MainScreen/BottomBar/HelpersButton/Dot"), c.cooks);

    game.Call("PanelsController.SetUpgradePanel", 0);
    game.Frames(1);
    EXPECT_EQ(Lit(game, "WeaponsPanel/WeaponsList/Content/WeaponRow0/Buy"), c.knife_lit);
    EXPECT_EQ(Lit(game, "WeaponsPanel/WeaponsList/Content/WeaponRow0/Buy/Coin"), c.knife_lit);
    game.Call("PanelsController.SetUpgradePanel", 0);

    game.Call("PanelsController.SetPanel", 3);
    game.Frames(1);
    EXPECT_EQ(Lit(game, "OrdersPanel/OrderButton"), c.order_lit);
    // The ✓ says what filling the order pays (5 coins at the first orders' level).
    EXPECT_EQ(game.Object("OrdersPanel/OrderButton/Text").GetComponent<platform::Text>()->shown_text(),
              "✓  +5");

    game.Call("PanelsController.OpenCoockingPanelFromRecipes", 0);
    game.Frames(1);
    const auto* egg = game.Field("CoockingHandler", "ingredients_had_and_needed", 0)
                          .GetComponent<platform::Text>();
    EXPECT_EQ(egg->colour() == platform::Colour::Red(), c.egg_red);
  }
}

TEST(ActionMarks, DotsForWhatIsNewAndPointsToSpend) {
  GameHarness game(SavedKeys([](platform::PreferencesStore& p) {
    p.SetString(game::kLang, "en");
    p.SetFloat(game::kProdsSmashedFixed, 1);
    p.SetFloat(game::kDishesCoockedFixed, 150);  // the whole bar shows
  }));
  game.Wait(0.3);
  EXPECT_FALSE(Lit(game, "MainScreen/BottomBar/PantryButton/Dot")) << "what a start finds is not new";
  EXPECT_FALSE(Lit(game, "MainScreen/BottomBar/RecipesButton/Dot"));
  EXPECT_FALSE(Lit(game, "MainScreen/BottomBar/BankruptcyButton/Dot"));

  game.Call("CoockingLevelHandler.IncrExp", 10);  // level 1 opens products
  game.Wait(0.3);
  EXPECT_TRUE(Lit(game, "MainScreen/BottomBar/PantryButton/Dot"));
  game.Click("MainScreen/BottomBar/PantryButton");
  game.Wait(0.3);
  game.Click("PantryPanel/CloseButton");
  game.Wait(0.3);
  EXPECT_FALSE(Lit(game, "MainScreen/BottomBar/PantryButton/Dot")) << "seen once the pantry was open";

  // Levels up to a new dish: the recipe book has news until it is opened.
  game.Call("CoockingLevelHandler.IncrExp", 25);
  game.Call("CoockingLevelHandler.IncrExp", 50);
  game.Wait(0.3);
  ASSERT_EQ(game.prefs().GetInt(game::kHatLevel), 3);
  EXPECT_TRUE(Lit(game, "MainScreen/BottomBar/RecipesButton/Dot"));
  game.Click("MainScreen/BottomBar/RecipesButton");
  game.Wait(0.3);
  game.Click("RecipesPanel/CloseButton");
  game.Wait(0.3);
  EXPECT_FALSE(Lit(game, "MainScreen/BottomBar/RecipesButton/Dot"));

  // A restart point to spend lights the bankruptcy button until it is spent.
  game.prefs().SetFloat(game::kRestartPoints, 1);
  game.Relaunch();
  game.Wait(0.3);
  EXPECT_TRUE(Lit(game, "MainScreen/BottomBar/BankruptcyButton/Dot"));
  game.Call("RestartUpgradeHandler.OnPlusButton", 0);
  game.Wait(0.3);
  EXPECT_FALSE(Lit(game, "MainScreen/BottomBar/BankruptcyButton/Dot"));
}

TEST(ActionMarks, RecipeBookMarksWhatCanBeCookedAndWhatPaysMost) {
  GameHarness game(SavedKeys([](platform::PreferencesStore& p) {
    p.SetString(game::kLang, "en");
    p.SetFloat(game::kProdsSmashedFixed, 1);
    p.SetInt(game::kHatLevel, 3);
  }));
  auto& prods = game.state().catalogs._all_prods;
  prods[0].prod_count = 30;  // eggs: ten Scrambled eggs
  game.Call("PanelsController.SetPanel", 0);
  game.Frames(1);
  EXPECT_EQ(game.TextOf("RecipesPanel/DishSlot1/Mark"), "★ pays most");
  for (int slot = 2; slot <= 5; ++slot)
    EXPECT_EQ(game.TextOf("RecipesPanel/DishSlot" + std::to_string(slot) + "/Mark"), "") << slot;

  // Every product by the hundred: the first page's dishes can all be cooked ten at a time, and
  // the one that pays most is the last of the second page.
  for (auto& p : prods) p.prod_count = 100;
  game.state().Changed();
  game.Wait(0.3);
  auto marks = [&game] {
    std::string all;
    for (int slot = 1; slot <= 5; ++slot)
      all += game.TextOf("RecipesPanel/DishSlot" + std::to_string(slot) + "/Mark") + "|";
    return all;
  };
  EXPECT_EQ(marks(), "can cook ×10|can cook ×10|can cook ×10|can cook ×10|can cook ×10|");
  // A page is marked as soon as it is turned to.
  game.Click("RecipesPanel/NextPageButton");
  game.Frames(1);
  EXPECT_EQ(marks(), "can cook ×10|can cook ×10|can cook ×10|can cook ×10|★ pays most|");
  // Without the products level 3 opened, that dish cannot be cooked: the star leaves the page.
  for (int id = 12; id < 28; ++id) prods[id].prod_count = 0;
  game.state().Changed();
  game.Wait(0.3);
  EXPECT_EQ(marks().find("★ pays most"), std::string::npos);
}

// The line and the dots draw from the game's changes, not from a clock: the frame a change
// happens in (a tap that breaks the product, a cooking, a purchase, a filled order) already shows
// it. Each step is one action and one frame of 1/60 s.
TEST(ActionMarks, LineAndDotsFollowAChangeInTheSameFrame) {
  GameHarness game(SavedKeys([](platform::PreferencesStore& p) {
    p.SetString(game::kLang, "en");
    p.SetFloat(game::kProdsSmashedFixed, 1);
    p.SetFloat(game::kDishesCoockedFixed, 1);
  }));
  game.Frames(2);
  const std::string kLine = "MainScreen/GoalLine/Text";
  ASSERT_EQ(game.TextOf(kLine), "Tap the product to collect ingredients");
  ASSERT_FALSE(Lit(game, "MainScreen/BottomBar/RecipesButton/Dot"));

  // Taps until the third egg drops (a new product has 10 hit points, a tap takes 1): the frame
  // of the tap that drops it shows the first dish, and the book's dot.
  auto& eggs = game.state().catalogs._all_prods[0].prod_count;
  for (int tap = 0; tap < 100 && eggs < 3; ++tap) {
    game.TapProduct();
    game.Frames(1);
  }
  ASSERT_GE(eggs, 3);
  EXPECT_EQ(game.TextOf(kLine), "Cook your first dish: Scrambled eggs");
  EXPECT_TRUE(Lit(game, "MainScreen/BottomBar/RecipesButton/Dot"));

  game.Call("PanelsController.OpenCoockingPanelFromRecipes", 0);
  game.Frames(1);
  game.Call("CoockingHandler.OnFixedNumberedButtonClick", 1);
  game.Frames(1);
  EXPECT_EQ(game.TextOf(kLine), "Fill the order: it pays 5");
  EXPECT_TRUE(Lit(game, "MainScreen/BottomBar/OrdersButton/Dot"));

  game.Call("OrdersHandler.NewOrder");
  game.Frames(1);
  EXPECT_FALSE(Lit(game, "MainScreen/BottomBar/OrdersButton/Dot"));
  // The order paid 5 coins and the cooking 1: the Biscuit (5 coins) can be hired.
  EXPECT_TRUE(Lit(game, "MainScreen/BottomBar/HelpersButton/Dot"));
  EXPECT_EQ(game.TextOf(kLine), "Hire a helper: Biscuit");

  game.Call("HelpersUpgradeHandler.UpgrHelper", 0);
  game.Frames(1);
  EXPECT_FALSE(Lit(game, "MainScreen/BottomBar/HelpersButton/Dot"));
  EXPECT_NE(game.TextOf(kLine), "Hire a helper: Biscuit");
}

}  // namespace
