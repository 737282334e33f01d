// The cooking station: which amounts the pantry allows, what one cooking takes and pays, and
// the redraw that follows it.
#include <gtest/gtest.h>

#include "game/data/keys.h"
#include "game/economy/money_handler.h"
#include "game/kitchen/coocking_level_handler.h"
#include "game/kitchen/dishes_panel_info_handler.h"
#include "kitchen_helpers.h"

namespace {

using game::CoockingHandler;
using game::StatsSaver;
using testing_support::GameHarness;
using namespace kitchen_test;

// Each test gets a newly constructed fixture, so its game starts without the stock or money of the
// test before. The exact totals expected below depend on that.
class Station : public ::testing::Test {
 protected:
  GameHarness game;
  // The slot is a position in the open recipe, not a product number. The text reads "stock / need
  // per portion" as of the last redraw, so a later change in the pantry does not show here by
  // itself.
  std::string Had(std::size_t slot) {
    return game.FieldText("CoockingHandler", "ingredients_had_and_needed", slot);
  }
};

TEST_F(Station, ButtonsFollowTheScarcestIngredient) {
  // Dish 1, "Яичница с беконом": 2 eggs (product 0) and 1 pork (product 1) per portion.
  struct Case {
    // Stock is fractional: 9.5 pork is a valid amount and covers 9 portions.
    double eggs, pork;
    // One digit per amount button, for 1, 10, 100 and 1000 portions in that order; '1' means it
    // can be pressed.
    const char* enabled;
    // Whole portions the pantry covers: the smaller of eggs / 2 and pork / 1, rounded down.
    int32_t min;
  };
  // With 7 eggs, 7 / 2 = 3.5 gives 3 portions, so only the button for 1 is on. The pair 2000 and
  // 1998 eggs sits on the edge of the last button: 1000 portions enable it, 999 do not. The limit
  // comes from the pork in the 9.5 case and from the eggs when they are 7, 0 or 1.
  for (Case c : {Case{7, 1000, "1000", 3}, Case{0, 1000, "0000", 0}, Case{2000, 1000, "1111", 1000},
                 Case{1998, 999, "1110", 999}, Case{2000, 9.5, "1000", 9},
                 Case{1, 1000, "0000", 0}}) {
    // Granting replaces the stock instead of adding to it, so the cases do not build on each
    // other.
    GrantProduct(game, 0, c.eggs);
    GrantProduct(game, 1, c.pork);
    OpenStation(game, 1);
    EXPECT_EQ(EnabledButtons(game), c.enabled) << c.eggs << " eggs, " << c.pork << " pork";
    EXPECT_EQ(game.Get<CoockingHandler>().ingredients_had_and_needed_min_relation, c.min);
  }
  GrantProduct(game, 0, 7);
  GrantProduct(game, 1, 1000);
  OpenStation(game, 1);
  EXPECT_EQ(Had(0), "7 / 2");
  EXPECT_EQ(Had(1), "1000 / 1");
  EXPECT_EQ(game.FieldText("CoockingHandler", "ingredients_names", 0), "Яйцо");
  EXPECT_EQ(game.FieldText("CoockingHandler", "order_name_text"), "Яичница с беконом");
  EXPECT_EQ(game.Field("CoockingHandler", "order_image").GetComponent<platform::Image>()->picture(),
            game.Get<StatsSaver>().dishes_sprites[1]);
  EXPECT_FALSE(game.Field("CoockingHandler", "needed_coocking_button").activeSelf());
  EXPECT_FALSE(game.Field("CoockingHandler", "max_possible_coocking_button").activeSelf());
}

// The order 8, 1, 5 matters: slots left over from the longer recipe must be hidden, and hidden
// ones must come back.
TEST_F(Station, SlotsFollowTheLengthOfTheRecipe) {
  auto shown = [&] {
    int n = 0;
    for (std::size_t i = 0; i < 8; ++i) n += game.Field("CoockingHandler", "ingredients", i).activeSelf();
    return n;
  };
  OpenStation(game, 40);  // Лазанья: 8 ingredients
  EXPECT_EQ(shown(), 8);
  OpenStation(game, 0);
  EXPECT_EQ(shown(), 1);
  OpenStation(game, 5);
  EXPECT_EQ(shown(), 5);
}

TEST_F(Station, CookingThousandPortionsTakesPaysAndSaves) {
  // 3000 / 3 is exactly 1000 portions, which leaves nothing over.
  GrantProduct(game, 0, 3000);  // dish 0 needs 3 eggs a portion
  OpenStation(game, 0);
  ASSERT_EQ(EnabledButtons(game), "1111");
  ASSERT_TRUE(game.Click("CoockingPanel/CoockButton1000"));
  EXPECT_EQ(game.state().catalogs._all_prods[0].prod_count, 0);
  EXPECT_EQ(ProductOnDisk(game, 0), 0);
  EXPECT_EQ(game.state().catalogs._all_dishes[0].dish_count, 1000);
  EXPECT_EQ(DishOnDisk(game, 0), 1000);
  EXPECT_EQ(game.state().catalogs._all_dishes[0].times_coocked, 0);
  EXPECT_EQ(game.FieldText("CoockingHandler", "dish_amount"), "1000");
  // The price is taken after the stock rose: 1000 portions put dish 0 at its top price, 500.
  EXPECT_EQ(game.Get<game::MoneyHandler>().money, 500000);
  EXPECT_EQ(game.prefs().GetFloat(game::kMoney), 500000);
  EXPECT_EQ(game.prefs().GetFloat(game::kDishesCoocked), 1000);
  EXPECT_EQ(game.prefs().GetFloat(game::kDishesCoockedFixed), 1000);
  // The press updates the stock and the dish amount at once, but the buttons and the ingredient
  // texts wait for the next frame.
  game.Frames(1);
  EXPECT_EQ(EnabledButtons(game), "0000");
  EXPECT_EQ(Had(0), "0 / 3");
}

TEST_F(Station, MoneyAndExperienceOfTenPortions) {
  // Dish 3, "Паста": 2 flour, 1 tomato; 3 experience a portion; price 10 + 5 per portion stocked.
  GrantRecipe(game, 3, 10);
  OpenStation(game, 3);
  ASSERT_TRUE(game.Click("CoockingPanel/CoockButton10"));
  // Ten portions in stock make the price 10 + 5 x 10 = 60, and all ten are paid at that price.
  EXPECT_EQ(game.Get<game::MoneyHandler>().money, 10 * 60.0f);
  auto& clh = game.Get<game::CoockingLevelHandler>();
  // The first level takes 10 of the 30 experience.
  EXPECT_EQ(clh.hat_lvl, 1) << "30 experience: level 1 with 20 over";
  EXPECT_EQ(clh.hat_lvl_exp, 20);
  EXPECT_EQ(game.prefs().GetFloat(game::kDishesCoocked), 10);
  EXPECT_EQ(game.prefs().GetFloat(game::kDishesCoockedFixed), 10);
  // The recipe book shows the new stock and the price of the next portion at once.
  auto& book = game.Get<game::DishesPanelInfoHandler>();
  // Row 3 of the book is dish 3 only while the first page is open.
  ASSERT_EQ(book.page, 0);
  EXPECT_EQ(game.FieldText("DishesPanelInfoHandler", "dish_amount_texts", 3), "10");
  EXPECT_EQ(game.FieldText("DishesPanelInfoHandler", "dish_prices_texts", 3), "60");
}

TEST_F(Station, TwoPressesInOneFrameCannotOverdrawThePantry) {
  GrantProduct(game, 0, 4);  // one portion of dish 0, and one egg more
  OpenStation(game, 0);
  ASSERT_EQ(EnabledButtons(game), "1000");
  EXPECT_TRUE(game.Click("CoockingPanel/CoockButton1"));
  // Still enabled until the next frame's refresh; the second cooking is refused.
  ASSERT_TRUE(AmountButton(game, 0).interactable());
  // One egg is left and a portion needs 3, so the stock has to be checked again at the press; the
  // button's state is a frame old.
  game.Click("CoockingPanel/CoockButton1");
  EXPECT_EQ(game.state().catalogs._all_prods[0].prod_count, 1);
  EXPECT_EQ(game.state().catalogs._all_dishes[0].dish_count, 1);
  EXPECT_EQ(game.prefs().GetFloat(game::kDishesCoocked), 1);
  // Scripts reach the operation without a button: the same check holds.
  game.Call("CoockingHandler.OnFixedNumberedButtonClick", 1000);
  // Zero and negative amounts are refused as well, leaving both pantry and dishes unchanged.
  game.Call("CoockingHandler.OnFixedNumberedButtonClick", -5);
  game.Call("CoockingHandler.OnFixedNumberedButtonClick", 0);
  EXPECT_EQ(game.state().catalogs._all_prods[0].prod_count, 1);
  EXPECT_EQ(game.state().catalogs._all_dishes[0].dish_count, 1);
  game.Frames(1);
  EXPECT_EQ(EnabledButtons(game), "0000");
}

TEST_F(Station, AnUnknownDishCooksNothing) {
  GrantProduct(game, 0, 3000);
  // Opening a dish that can be cooked first turns the buttons on, so "0000" afterwards proves that
  // the unknown dish turned them off.
  OpenStation(game, 0);
  OpenStation(game, 47);
  EXPECT_EQ(EnabledButtons(game), "0000");
  game.Call("CoockingHandler.OnFixedNumberedButtonClick", 1);
  EXPECT_EQ(game.state().catalogs._all_prods[0].prod_count, 3000);
  OpenStation(game, -1);
  EXPECT_EQ(EnabledButtons(game), "0000");
  // The redraw request is used up even when there is no such dish to draw.
  EXPECT_FALSE(game.state().redraw.set_coocking);
}

TEST_F(Station, RefreshesOnlyWhenAsked) {
  GrantProduct(game, 0, 30);
  OpenStation(game, 0);
  EXPECT_EQ(Had(0), "30 / 3");
  GrantProduct(game, 0, 3);
  game.Frames(3);
  EXPECT_EQ(Had(0), "30 / 3") << "no request, no redraw";
  game.state().redraw.set_coocking = true;
  // The request is a flag, not a count: asking twice before a frame is met by one redraw.
  game.state().redraw.set_coocking = true;
  game.Frames(1);
  EXPECT_EQ(Had(0), "3 / 3");
  EXPECT_FALSE(game.state().redraw.set_coocking);
}

TEST(StationState, DishChoiceOutlivesAReloadButNotANewProcess) {
  GameHarness game;
  GrantProduct(game, 0, 2);
  GrantProduct(game, 1, 1);
  // Dish 1 is chosen because 0 is what a new process starts with, so a lost choice would show.
  OpenStation(game, 1);
  game.Reload();
  EXPECT_EQ(game.state().run.full_dish_num, 1);
  EXPECT_EQ(game.FieldText("CoockingHandler", "dish_amount"), "0");
  game.Relaunch();
  EXPECT_EQ(game.state().run.full_dish_num, 0);
  EXPECT_FALSE(game.state().redraw.set_coocking);
}

}  // namespace
