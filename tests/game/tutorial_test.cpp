// The tutorial: five bar buttons appear as the lifetime counters grow.
#include <gtest/gtest.h>

#include "game/data/keys.h"
#include "shell_support.h"

namespace {

using shell_test::BarButton;
using testing_support::GameHarness;
using testing_support::HarnessOptions;

// The five tutorial panels in TrainingHandler.panels order, then the always-shown orders button,
// as one text: "WHBRPO" with '-' for a hidden one.
std::string Shown(GameHarness& g) {
  std::string s;
  const char* names[] = {"WeaponsButton", "HelpersButton", "BankruptcyButton", "RecipesButton",
                         "PantryButton", "OrdersButton"};
  const char letters[] = "WHBRPO";
  for (int i = 0; i < 6; ++i) s += g.Active(BarButton(names[i])) ? letters[i] : '-';
  return s;
}

TEST(Tutorial, PanelsAreTheFiveBarButtonsInTheirOrder) {
  GameHarness g;
  const char* names[] = {"WeaponsButton", "HelpersButton", "BankruptcyButton", "RecipesButton",
                         "PantryButton"};
  for (std::size_t i = 0; i < 5; ++i)
    EXPECT_EQ(&g.Field("TrainingHandler", "panels", i), &g.Object(BarButton(names[i]))) << i;
}

TEST(Tutorial, RevealsStepByStepAsTheCountersPassTheirThresholds) {
  GameHarness g;
  g.Frames(1);
  EXPECT_EQ(Shown(g), "-----O");  // a fresh game: only the orders

  g.prefs().SetFloat(game::kProdsSmashedFixed, 1);
  g.Frames(1);
  EXPECT_EQ(Shown(g), "---RPO");

  g.prefs().SetFloat(game::kDishesCoockedFixed, 99);
  g.Frames(1);
  EXPECT_EQ(Shown(g), "WH-RPO");

  g.prefs().SetFloat(game::kDishesCoockedFixed, 100);
  g.Frames(1);
  EXPECT_EQ(Shown(g), "WHBRPO");
}

TEST(Tutorial, CookingAloneRevealsTheToolsAndCooksButNotTheRecipeBook) {
  HarnessOptions o;
  o.before_boot = [](platform::PreferencesStore& p, platform::DataDirectory&) {
    p.SetFloat(game::kDishesCoockedFixed, 3);
  };
  GameHarness g(o);
  g.Frames(1);
  EXPECT_EQ(Shown(g), "WH---O");
}

TEST(Tutorial, RevealedPanelsComeBackAtOnceAfterAReloadAndWhenHidden) {
  GameHarness g(shell_test::Veteran());
  // Hidden on start, shown by the first frame.
  EXPECT_EQ(Shown(g), "-----O");
  g.Frames(1);
  EXPECT_EQ(Shown(g), "WHBRPO");
  g.Reload();
  g.Frames(1);
  EXPECT_EQ(Shown(g), "WHBRPO");
  // Other code hiding a revealed button does not stick.
  g.Object(BarButton("PantryButton")).SetActive(false);
  g.Frames(1);
  EXPECT_EQ(Shown(g), "WHBRPO");
}

}  // namespace
