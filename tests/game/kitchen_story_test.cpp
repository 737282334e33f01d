// The kitchen played through the scene as a player does: open the book from the bottom bar, pick
// a dish, cook, complete an order, look into the pantry.
#include <gtest/gtest.h>

#include "game/data/keys.h"
#include "game/economy/money_handler.h"
#include "game/kitchen/coocking_level_handler.h"
#include "game/kitchen/dishes_panel_info_handler.h"
#include "game/kitchen/orders_handler.h"
#include "kitchen_helpers.h"
#include "shell_support.h"

namespace {

using game::CoockingHandler;
using game::StatsSaver;
using testing_support::GameHarness;
using namespace kitchen_test;

TEST(KitchenStory, CookFromThePantryThenCompleteTheOrder) {
  // A save on which the tutorial has revealed the bar's buttons.
  GameHarness game(shell_test::Veteran());
  game.Frames(1);
  GrantProduct(game, 0, 30);  // 30 eggs: ten portions of "Яичница"
  auto& money = game.Get<game::MoneyHandler>();

  ASSERT_TRUE(game.Click("MainScreen/BottomBar/RecipesButton"));
  ASSERT_TRUE(game.Active("RecipesPanel"));
  ASSERT_TRUE(game.Tap("RecipesPanel/DishSlot1"));
  EXPECT_TRUE(game.Active("CoockingPanel"));
  EXPECT_EQ(game.state().run.full_dish_num, 0);
  game.Frames(1);
  EXPECT_EQ(game.FieldText("CoockingHandler", "order_name_text"), "Яичница");
  EXPECT_EQ(game.FieldText("CoockingHandler", "ingredients_had_and_needed", 0), "30 / 3");
  EXPECT_EQ(EnabledButtons(game), "1100");

  ASSERT_TRUE(game.Tap("CoockingPanel/CoockButton10"));
  EXPECT_EQ(game.state().catalogs._all_prods[0].prod_count, 0);
  EXPECT_EQ(money.money, 120) << "10 portions at the price of 10 in stock, 12";
  auto& clh = game.Get<game::CoockingLevelHandler>();
  EXPECT_EQ(clh.hat_lvl, 1) << "10 experience reach level 1";
  EXPECT_EQ(game.TextOf("MainScreen/HatLevelText"), "Уровень 1");
  game.Frames(1);
  EXPECT_EQ(EnabledButtons(game), "0000");
  EXPECT_EQ(game.FieldText("CoockingHandler", "dish_amount"), "10");

  // Level 1 opened dishes 2 to 4 in the book.
  ASSERT_TRUE(game.Click("CoockingPanel/CloseButton"));
  ASSERT_TRUE(game.Click("MainScreen/BottomBar/RecipesButton"));
  EXPECT_FALSE(game.Field("DishesPanelInfoHandler", "dish_close_panels", 2).activeSelf());
  EXPECT_EQ(game.FieldText("DishesPanelInfoHandler", "dish_amount_texts", 0), "10");
  ASSERT_TRUE(game.Click("RecipesPanel/CloseButton"));

  ASSERT_TRUE(game.Click("MainScreen/BottomBar/OrdersButton"));
  ASSERT_TRUE(game.Tap("OrdersPanel/OrderButton"));
  EXPECT_EQ(game.prefs().GetInt(game::kCoockingLevel), 2);
  EXPECT_EQ(money.money, 125);
  EXPECT_EQ(game.TextOf("OrdersPanel/CoockingLevelText"), "Уровень: 2");
  EXPECT_EQ(game.TextOf("OrdersPanel/Order1/Needed"), "10/1");
  EXPECT_TRUE(game.Active("OrdersPanel/Order2"));
  ASSERT_TRUE(game.Click("OrdersPanel/CloseButton"));

  ASSERT_TRUE(game.Click("MainScreen/BottomBar/PantryButton"));
  game.Frames(1);
  EXPECT_EQ(game.FieldText("ProductPanelInfoHandler", "product_amount_texts", 0), "0шт.");
  EXPECT_EQ(game.FieldText("ProductPanelInfoHandler", "product_names_texts", 2), "Кофейные зёрна");
  EXPECT_FALSE(game.state().redraw._prod_panel_opened);

  // Everything lasting was saved at the moment it happened.
  game.Relaunch();
  game.Frames(1);
  EXPECT_EQ(game.Get<game::MoneyHandler>().money, 125);
  EXPECT_EQ(game.Get<game::CoockingLevelHandler>().hat_lvl, 1);
  EXPECT_EQ(game.state().catalogs._all_dishes[0].dish_count, 10);
  EXPECT_EQ(game.Get<game::OrdersHandler>().coocking_level, 2);
}

TEST(KitchenStory, TheLastPagesEmptySlotsAndLockedSlotsOpenNothing) {
  // A save on which the tutorial has revealed the bar's buttons.
  GameHarness game(shell_test::Veteran());
  game.Frames(1);
  ASSERT_TRUE(game.Click("MainScreen/BottomBar/RecipesButton"));
  ASSERT_TRUE(game.Click("RecipesPanel/PrevPageButton"));
  ASSERT_EQ(game.Get<game::DishesPanelInfoHandler>().page, 9);
  EXPECT_FALSE(game.Active("RecipesPanel/DishSlot3"));
  EXPECT_FALSE(game.Tap("RecipesPanel/DishSlot3"));
  // Dish 45 is locked at level 0: its slot shows but does not open the station.
  EXPECT_TRUE(game.Active("RecipesPanel/DishSlot1"));
  game.Tap("RecipesPanel/DishSlot1");
  EXPECT_FALSE(game.Active("CoockingPanel"));
  EXPECT_EQ(game.state().run.full_dish_num, 0);
}

}  // namespace
