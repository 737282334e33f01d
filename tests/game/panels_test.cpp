// Panel navigation through the real scene: the bottom bar opens every panel, the tap gate follows,
// the upgrade panels toggle over the backdrop, a recipe opens the station on its dish.
#include <gtest/gtest.h>

#include "game/data/stats_saver.h"
#include "game/kitchen/coocking_handler.h"
#include "game/kitchen/dishes_panel_info_handler.h"
#include "game/shell/panel_slider_controller.h"
#include "game/shell/panels_controller.h"
#include "platform/engine/scene_fields.h"
#include "shell_support.h"

namespace {

using game::CoockingHandler;
using game::StatsSaver;
using shell_test::BarButton;
using testing_support::GameHarness;

const char* kMainPanels[] = {"RecipesPanel", "CoockingPanel", "PantryPanel", "OrdersPanel",
                             "BankruptcyPanel"};

// Which main panels and upgrade panels are open, as one text ("--P--|-"), for readable checks.
std::string Open(GameHarness& g) {
  std::string s;
  for (const char* p : kMainPanels) s += g.Active(p) ? 'P' : '-';
  s += '|';
  s += g.Active("WeaponsPanel") ? 'W' : '-';
  s += g.Active("HelpersPanel") ? 'H' : '-';
  s += g.Active("BlurPanel") ? 'B' : '-';
  return s;
}

TEST(Panels, StartShowsOnlyTheMainScreen) {
  GameHarness g(shell_test::Veteran());
  g.Frames(1);
  EXPECT_EQ(Open(g), "-----|---");
  EXPECT_TRUE(g.state().run._click_works);
}

TEST(Panels, EveryBarButtonOpensItsPanelAndItsCloseButtonLetsTapsCountAgain) {
  struct Case {
    const char* button;
    std::string open;
    const char* panel;
  } cases[] = {
      {"RecipesButton", "P----|---", "RecipesPanel"},
      {"PantryButton", "--P--|---", "PantryPanel"},
      {"OrdersButton", "---P-|---", "OrdersPanel"},
      {"BankruptcyButton", "----P|---", "BankruptcyPanel"},
      {"WeaponsButton", "-----|W-B", "WeaponsPanel"},
      {"HelpersButton", "-----|-HB", "HelpersPanel"},
  };
  GameHarness g(shell_test::Veteran());
  g.Frames(1);  // the tutorial shows the revealed buttons
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    ASSERT_TRUE(g.Tap(BarButton(c.button)));  // a finger on the button reaches it
    EXPECT_EQ(Open(g), c.open);
    EXPECT_FALSE(g.state().run._click_works);
    // While a panel covers the screen the bar is out of reach.
    EXPECT_FALSE(g.Tap(BarButton("OrdersButton")));
    ASSERT_TRUE(g.Tap(std::string(c.panel) + "/CloseButton"));
    EXPECT_EQ(Open(g), "-----|---");
    EXPECT_TRUE(g.state().run._click_works);
    // And a tap on the product counts again.
    const float hp = g.prefs().GetFloat(game::kProdHp);
    ASSERT_TRUE(g.TapProduct());
    EXPECT_LT(g.prefs().GetFloat(game::kProdHp), hp);
  }
}

TEST(Panels, BankruptcyCloseButtonLetsTapsCountAgain) {
  GameHarness g(shell_test::Veteran());
  g.Frames(1);
  g.Tap(BarButton("BankruptcyButton"));
  ASSERT_TRUE(g.Tap("BankruptcyPanel/CloseButton"));
  EXPECT_EQ(Open(g), "-----|---");
  EXPECT_TRUE(g.state().run._click_works);
}

TEST(Panels, PantryAndStationPanelsAskForARedraw) {
  GameHarness g;
  g.state().redraw._prod_panel_opened = false;
  g.state().redraw.set_coocking = false;
  g.Call("PanelsController.SetPanel", 2);
  EXPECT_TRUE(g.state().redraw._prod_panel_opened);
  EXPECT_FALSE(g.state().redraw.set_coocking);
  g.Call("PanelsController.SetPanel", 1);
  EXPECT_TRUE(g.state().redraw.set_coocking);
  EXPECT_EQ(g.state().run.full_dish_num, 0);  // the dish it showed last: 0 after launch
  EXPECT_EQ(Open(g), "-P---|---");
}

TEST(Panels, NumbersOutsideTheListHideEveryMainPanelAndKeepTapsOff) {
  GameHarness g;
  g.Call("PanelsController.SetPanel", 3);
  g.Call("PanelsController.SetPanel", 9);
  EXPECT_EQ(Open(g), "-----|---");
  EXPECT_FALSE(g.state().run._click_works);
}

TEST(Panels, UpgradePanelsToggleAndReplaceEachOther) {
  GameHarness g;
  g.Call("PanelsController.SetUpgradePanel", 0);
  EXPECT_EQ(Open(g), "-----|W-B");
  EXPECT_FALSE(g.state().run._click_works);
  g.Call("PanelsController.SetUpgradePanel", 1);  // j while k is open: k closes, j opens
  EXPECT_EQ(Open(g), "-----|-HB");
  EXPECT_FALSE(g.state().run._click_works);
  g.Call("PanelsController.SetUpgradePanel", 1);  // the same one again closes it
  EXPECT_EQ(Open(g), "-----|---");
  EXPECT_TRUE(g.state().run._click_works);

  // Any other number closes them all and leaves the backdrop and the gate as they were.
  g.Call("PanelsController.SetUpgradePanel", 0);
  g.Call("PanelsController.SetUpgradePanel", 7);
  EXPECT_EQ(Open(g), "-----|--B");
  EXPECT_FALSE(g.state().run._click_works);
  // -1 closes them all, hides the backdrop and lets taps count again.
  g.Call("PanelsController.SetUpgradePanel", 1);
  g.Call("PanelsController.SetUpgradePanel", -1);
  EXPECT_EQ(Open(g), "-----|---");
  EXPECT_TRUE(g.state().run._click_works);
  // A main panel opened over an upgrade panel takes the backdrop away.
  g.Call("PanelsController.SetUpgradePanel", 0);
  g.Call("PanelsController.SetPanel", 3);
  EXPECT_EQ(Open(g), "---P-|W--");
}

TEST(Panels, ClosePanelHidesButTapsStayOff) {
  GameHarness g;
  g.Call("PanelsController.SetPanel", 3);
  g.Call("PanelsController.ClosePanel", 3);
  EXPECT_EQ(Open(g), "-----|---");
  EXPECT_FALSE(g.state().run._click_works);
  // A number outside the list is refused instead of reading past it.
  g.Call("PanelsController.ClosePanel", 5);
  g.Call("PanelsController.ClosePanel", -1);
  EXPECT_EQ(Open(g), "-----|---");
}

TEST(Panels, RecipeOpensTheStationOnTheDishOfTheCurrentPage) {
  GameHarness g;
  g.Call("PanelsController.SetPanel", 0);
  g.Get<game::DishesPanelInfoHandler>().page = 2;
  g.state().redraw.set_coocking = false;
  g.Call("PanelsController.OpenCoockingPanelFromRecipes", 3);
  EXPECT_EQ(g.state().run.full_dish_num, 13);
  EXPECT_TRUE(g.state().redraw.set_coocking);
  EXPECT_EQ(Open(g), "PP---|---");  // the recipe book is left as it was
  EXPECT_FALSE(g.state().run._click_works);

  // A slot that is not on a page selects nothing.
  for (int bad : {-1, 5, 100}) {
    g.Call("PanelsController.OpenCoockingPanelFromRecipes", bad);
    EXPECT_EQ(g.state().run.full_dish_num, 13) << bad;
  }
  // The last page's empty slots lie past the 47 dishes.
  g.Get<game::DishesPanelInfoHandler>().page = 9;
  g.Call("PanelsController.OpenCoockingPanelFromRecipes", 2);
  EXPECT_EQ(g.state().run.full_dish_num, 13);
  g.Call("PanelsController.OpenCoockingPanelFromRecipes", 1);
  EXPECT_EQ(g.state().run.full_dish_num, 46);  // the last dish
}


TEST(Panels, SwipeSlidesTheMenuDrawerInAndAnyDragSlidesItOut) {
  GameHarness g;
  constexpr const char* kDrawer = "CoockingPanel/CoockingMenu";
  auto& slider = g.Get<game::PanelSliderController>();
  EXPECT_EQ(slider.fields().Get("coocking_panel"), &g.Object(kDrawer));
  EXPECT_EQ(slider.active_panel, "main");
  EXPECT_FALSE(g.Object(kDrawer).activeSelf());
  g.Call("PanelsController.SetPanel", 1);

  g.Drag("CoockingPanel", {4, 4, 4});  // first and last steps equal: nothing
  EXPECT_FALSE(g.Active(kDrawer));
  g.Drag("CoockingPanel", {9, 6, 2});  // slowing down to the right: the last step is smaller
  EXPECT_FALSE(g.Active(kDrawer));
  g.TakeLog();
  // Dragged on one of the station's rows: the row passes the drag to the panel.
  g.Drag("CoockingPanel/Ingredient1", {2, 5, 8});
  EXPECT_TRUE(g.Active(kDrawer));
  EXPECT_EQ(slider.active_panel, "cook");
  EXPECT_TRUE(g.LogContains("Start pos is 2\nEnd pos is 8"));
  EXPECT_TRUE(g.LogContains("Slide!!!!"));

  g.Drag("CoockingPanel", {8, 2});  // in the "cook" state any drag slides it out
  EXPECT_FALSE(g.Active(kDrawer));
  EXPECT_EQ(slider.active_panel, "main");
  g.Drag("CoockingPanel", {1, 3});
  EXPECT_TRUE(g.Active(kDrawer));
  g.Drag("CoockingPanel/CoockingMenu", {1, 3});  // also when dragged on the drawer itself
  EXPECT_FALSE(g.Active(kDrawer));
}

TEST(Panels, SwipeWithAFingerOnTheStation) {
  GameHarness g;
  g.Call("PanelsController.SetPanel", 1);
  auto& e = g.engine();
  // Press on the dish picture, move right in growing steps, lift.
  e.PointerDown(100, 150);
  for (float x : {110.f, 122.f, 140.f}) e.PointerMove(x, 150);
  e.PointerUp(140, 150);
  EXPECT_TRUE(g.Active("CoockingPanel/CoockingMenu"));
}

}  // namespace
