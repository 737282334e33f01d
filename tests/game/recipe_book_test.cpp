// The recipe book: five dishes a page, the lock overlays by the hat level, paging with
// wrap-around, and the last page's empty slots.
#include <gtest/gtest.h>

#include "game/data/keys.h"
#include "game/kitchen/coocking_level_handler.h"
#include "game/kitchen/dishes_panel_info_handler.h"
#include "kitchen_helpers.h"
#include "platform/ui/button.h"

namespace {

using game::DishesPanelInfoHandler;
using testing_support::GameHarness;
using kitchen_test::SavedHatLevel;

// These helpers read the recipe book through the harness by handler name, field name and slot
// index, so the tests check what the handler's own fields show. The slot index runs from 0 to 4
// within the current page and is not a dish number.
std::string Slot(GameHarness& game, const char* field, std::size_t slot) {
  return game.FieldText("DishesPanelInfoHandler", field, slot);
}
// A dish counts as locked when its overlay object is active. The flag read is the overlay's own,
// so this also works in tests that don't open RecipesPanel.
bool Locked(GameHarness& game, std::size_t slot) {
  return game.Field("DishesPanelInfoHandler", "dish_close_panels", slot).activeSelf();
}
platform::GameObject& SlotPanel(GameHarness& game, std::size_t slot) {
  return game.Field("DishesPanelInfoHandler", "dish_panels", slot);
}
// ChangePage takes a step, not a page number, so the distance from the current page is passed:
// from 0 to 9 the step is 9. A failed ASSERT here leaves only this helper, and the calling test
// runs on.
void GoToPage(GameHarness& game, int page) {
  auto& book = game.Get<DishesPanelInfoHandler>();
  game.Call("DishesPanelInfoHandler.ChangePage", page - book.page);
  ASSERT_EQ(book.page, page);
}

TEST(RecipeBook, FirstPageAtLevelZero) {
  GameHarness game;
  EXPECT_EQ(game.FieldText("DishesPanelInfoHandler", "page_text"), "Страница 1");
  const char* names[] = {"Яичница", "Яичница с беконом", "Кофе", "Паста", "Омлет"};
  for (std::size_t j = 0; j < 5; ++j) {
    EXPECT_EQ(Slot(game, "dish_names_texts", j), names[j]);
    // At hat level 0 only slots 0 and 1 are open.
    EXPECT_EQ(Locked(game, j), j >= 2) << j;
    EXPECT_EQ(Slot(game, "dish_amount_texts", j), "0");
    EXPECT_EQ(Slot(game, "dish_bonuses_texts", j), "");
    // On page 0 the slot index equals the dish index, so the sprite list can be indexed with j
    // directly.
    EXPECT_EQ(game.Field("DishesPanelInfoHandler", "dish_images", j)
                  .GetComponent<platform::Image>()
                  ->picture(),
              game.Get<game::StatsSaver>().dishes_sprites[j]);
  }
  EXPECT_EQ(Slot(game, "dish_close_panels_text", 2), "Откроется на уровне 1");
  EXPECT_EQ(Slot(game, "dish_prices_texts", 0), "2");
  EXPECT_EQ(Slot(game, "dish_prices_texts", 4), "15");
  EXPECT_EQ(Slot(game, "dish_exps_texts", 1), "2 опыт");
}

TEST(RecipeBook, OverlaysFollowTheHatLevel) {
  {
    // The inner block destroys the level 3 game before the level 2 game is built.
    GameHarness game(SavedHatLevel(3));
    GoToPage(game, 1);
    for (std::size_t j = 0; j < 5; ++j) EXPECT_FALSE(Locked(game, j)) << j;
  }
  GameHarness game(SavedHatLevel(2));
  GoToPage(game, 1);
  // Slot 3 is the first one here that needs level 3, so at level 2 slots 0 to 2 are open and 3 and
  // 4 stay covered.
  for (std::size_t j = 0; j < 5; ++j) EXPECT_EQ(Locked(game, j), j >= 3) << j;
  EXPECT_EQ(Slot(game, "dish_close_panels_text", 3), "Откроется на уровне 3");
  // Reaching level 3 unlocks them at the next redraw.
  game.Get<game::CoockingLevelHandler>().IncrExp(100);
  game.Call("DishesPanelInfoHandler.SetDishes");
  EXPECT_FALSE(Locked(game, 3));
}

TEST(RecipeBook, PagesWrapAroundAtBothEnds) {
  GameHarness game;
  auto& book = game.Get<DishesPanelInfoHandler>();
  struct Case {
    int from, step, to;
  };
  // Overshooting does not carry the remainder over: 8 + 3 lands on 0, not 1, and 2 - 3 lands on 9.
  // The last two steps are the int limits; 5 + 2147483647 does not fit an int, yet must still give
  // page 0.
  for (Case c : {Case{0, -1, 9}, Case{9, 1, 0}, Case{4, 1, 5}, Case{8, 3, 0}, Case{2, -3, 9},
                 Case{0, 9, 9}, Case{5, 2147483647, 0}, Case{5, -2147483647 - 1, 9}}) {
    // Setting the field alone is enough as a start, because ChangePage works from it and refreshes
    // the label, which counts from 1.
    book.page = c.from;
    game.Call("DishesPanelInfoHandler.ChangePage", c.step);
    EXPECT_EQ(book.page, c.to) << c.from << " + " << c.step;
    EXPECT_EQ(game.FieldText("DishesPanelInfoHandler", "page_text"),
              "Страница " + std::to_string(c.to + 1));
  }
  // The page buttons step by one each way.
  game.Object("RecipesPanel").SetActive(true);
  book.page = 0;
  ASSERT_TRUE(game.Click("RecipesPanel/NextPageButton"));
  EXPECT_EQ(book.page, 1);
  ASSERT_TRUE(game.Click("RecipesPanel/PrevPageButton"));
  // The second click back goes from page 0 to page 9, the same wrap as in the table.
  ASSERT_TRUE(game.Click("RecipesPanel/PrevPageButton"));
  EXPECT_EQ(book.page, 9);
}

TEST(RecipeBook, EnglishTextsIncludingThePageLabel) {
  GameHarness game(SavedHatLevel(0, "en"));
  GoToPage(game, 1);
  EXPECT_EQ(game.FieldText("DishesPanelInfoHandler", "page_text"), "Page 2");
  EXPECT_EQ(Slot(game, "dish_names_texts", 0), "Apple pie");
  EXPECT_EQ(Slot(game, "dish_exps_texts", 0), "6 exp");
  EXPECT_EQ(Slot(game, "dish_close_panels_text", 0), "Opens on level 2");
}

TEST(RecipeBook, LastPageHidesTheSlotsPastTheLastDish) {
  GameHarness game(SavedHatLevel(22));
  GoToPage(game, 9);
  EXPECT_EQ(Slot(game, "dish_names_texts", 0), "Драники");
  EXPECT_EQ(Slot(game, "dish_names_texts", 1), "Чурчхелла");
  EXPECT_TRUE(SlotPanel(game, 0).activeSelf());
  EXPECT_TRUE(SlotPanel(game, 1).activeSelf());
  // The last page holds two dishes, 9 * 5 + 2 = 47 in all, so slots 2 to 4 have nothing to show.
  for (std::size_t j = 2; j < 5; ++j) {
    EXPECT_FALSE(SlotPanel(game, j).activeSelf()) << j;
    // A hidden slot's button does nothing when clicked.
    EXPECT_FALSE(SlotPanel(game, j).GetComponent<platform::Button>()->Click()) << j;
  }
  // Every dish of the catalog has a price, also the last three.
  EXPECT_FALSE(Slot(game, "dish_prices_texts", 1).empty());
  // Going back proves that hidden slots are switched on again; otherwise page 0 would show only
  // two dishes.
  GoToPage(game, 0);
  for (std::size_t j = 0; j < 5; ++j) EXPECT_TRUE(SlotPanel(game, j).activeSelf()) << j;
}

TEST(RecipeBook, ALockedSlotCannotBePicked) {
  GameHarness game;
  game.Object("RecipesPanel").SetActive(true);
  // Index 2 is the first locked slot on a new save; the scene path used below counts from 1 and
  // calls it DishSlot3.
  auto* locked = SlotPanel(game, 2).GetComponent<platform::Button>();
  auto* open = SlotPanel(game, 0).GetComponent<platform::Button>();
  EXPECT_FALSE(locked->interactable());
  EXPECT_TRUE(open->interactable());
  EXPECT_FALSE(locked->Click());
  // A finger on the overlay does not open the station on the locked dish either.
  game.Tap("RecipesPanel/DishSlot3/LockPanel");
  EXPECT_FALSE(game.Active("CoockingPanel"));
}

TEST(RecipeBook, ShowsTheStockAndPriceAfterCooking) {
  GameHarness game;
  kitchen_test::GrantProduct(game, 0, 30);
  kitchen_test::OpenStation(game, 0);
  ASSERT_TRUE(game.Click("CoockingPanel/CoockButton10"));
  // The book shows the new stock without this test calling SetDishes. Cooking 10 also moves the
  // shown price from 2, as on a new save, to 12.
  EXPECT_EQ(Slot(game, "dish_amount_texts", 0), "10");
  EXPECT_EQ(Slot(game, "dish_prices_texts", 0), "12");
}

}  // namespace
