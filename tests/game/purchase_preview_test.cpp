// What a purchase gives, shown before it is made: each row of the tools and the cooks says what a
// press adds at the chosen amount (at Max with the levels it buys), and the main screen says what
// a tap and the cooks remove. Every preview is checked against the purchase itself.
#include <gtest/gtest.h>

#include <string>

#include "game/data/keys.h"
#include "support/game_harness.h"

namespace {

using testing_support::GameHarness;
using testing_support::SavedKeys;

// The number after the "+" of a preview ("Max 37: +120" gives 120).
double GainIn(const std::string& text) {
  const auto plus = text.rfind('+');
  return plus == std::string::npos ? -1 : std::stod(text.substr(plus + 1));
}
// The levels a Max preview names ("Max 37: +120" gives 37).
int LevelsIn(const std::string& text) {
  const auto space = text.find(' ');
  return space == std::string::npos ? -1 : std::stoi(text.substr(space + 1));
}

TEST(PurchasePreview, EqualsWhatThePurchaseAdds) {
  struct Case {
    bool tool;
    int row;
    int level;       // the row's level before
    int choice;      // x1, x10, x100, Max
    float money;
    const char* shown;  // the preview, as a player reads it
    int bought;         // the levels the press buys
    float cooks_hit = 0;  // the saved cooks' hit: their damages at the levels before
  };
  const Case cases[] = {
      {true, 0, 0, 0, 100, "Next: +1", 1},     // the Knife's first level: 1 x 1.07, rounded
      {true, 0, 12, 0, 100, "Next: +2", 1},    // 1.07^13 = 2.4
      {true, 1, 4, 1, 5000, "×10: +39", 10},   // the Fork from level 5 to 14 (340 coins)
      {true, 0, 12, 3, 300, "Max 21: +108", 21},
      {true, 2, 0, 3, 50, "Max 1: +9", 0},     // the money covers none: one level's worth
      {false, 0, 0, 0, 100, "Next: +3", 1, 0},    // the Biscuit: 2 x 1.5 a level
      {false, 1, 2, 1, 1e6, "×10: +120", 10, 27},  // the Cucumber: 4 x 3 a level, the Biscuit 3
      {false, 0, 6, 3, 400, "Max 6: +18", 6, 18},
      {false, 0, 6, 2, 1e9, "×100: +300", 100, 18},
  };
  for (const Case& c : cases) {
    const std::string what = std::string(c.tool ? "tool " : "cook ") + std::to_string(c.row) +
                             " level " + std::to_string(c.level) + " choice " + std::to_string(c.choice);
    testing_support::HarnessOptions options = SavedKeys([&c](platform::PreferencesStore& p) {
      p.SetString(game::kLang, "en");
      p.SetFloat(game::kMoney, c.money);
      p.SetFloat(game::kDishesCoockedFixed, 1);  // the bar shows the tools and the cooks
      // Every row before the tested one bought once, so the tested row is shown.
      for (int i = 0; i < c.row; ++i) p.SetInt(c.tool ? game::WeaponLvlKey(i) : game::HelperLvlKey(i), 1);
      p.SetInt(c.tool ? game::WeaponLvlKey(c.row) : game::HelperLvlKey(c.row), c.level);
      p.SetFloat(game::kClickStrength, 5);
      p.SetFloat(game::kHelpersStrength, c.cooks_hit);
    });
    options.commit_each_write = false;
    options.background_writes = true;
    GameHarness game(options);
    game.Frames(1);
    game.Call("PanelsController.SetUpgradePanel", c.tool ? 0 : 1);
    game.Call(c.tool ? "BulkBuyHandler.SetWeaponsAmount" : "BulkBuyHandler.SetHelpersAmount", c.choice);
    game.Frames(1);
    const std::string preview =
        game.FieldText("BulkBuyHandler", c.tool ? "weapons_gain_texts" : "helpers_gain_texts", c.row);
    EXPECT_EQ(preview, c.shown) << what;

    const char* key = c.tool ? game::kClickStrength : game::kHelpersStrength;
    const std::string level_key = c.tool ? game::WeaponLvlKey(c.row) : game::HelperLvlKey(c.row);
    const float before = game.prefs().GetFloat(key);
    game.Call(c.tool ? "BulkBuyHandler.BuyWeapon" : "BulkBuyHandler.BuyHelper", c.row);
    EXPECT_EQ(game.prefs().GetInt(level_key) - c.level, c.bought) << what;
    EXPECT_EQ(game.prefs().GetFloat(key) - before, c.bought > 0 ? GainIn(preview) : 0) << what;
    if (c.choice == 3 && c.bought > 0) {
      EXPECT_EQ(LevelsIn(preview), c.bought) << what;
    }
  }
}

TEST(PurchasePreview, MainScreenShowsTheTapAndTheCooksASecond) {
  GameHarness game(SavedKeys([](platform::PreferencesStore& p) {
    p.SetString(game::kLang, "en");
    p.SetFloat(game::kMoney, 1000);
    p.SetFloat(game::kDishesCoockedFixed, 1);
    p.SetFloat(game::kClickStrength, 7.9f);  // a tap removes the whole part
  }));
  game.Frames(1);
  EXPECT_EQ(game.TextOf("MainScreen/StrengthText"), "Tap: 7 · Helpers: 0/s");
  game.Call("BulkBuyHandler.BuyHelper", 0);  // the Biscuit: 3 a hit, a hit every 0.75 s
  game.Call("BulkBuyHandler.BuyWeapon", 0);  // the Knife: +1 a tap
  game.Wait(0.3);
  EXPECT_EQ(game.TextOf("MainScreen/StrengthText"), "Tap: 8 · Helpers: 4/s");
  game.Call("BulkBuyHandler.BuyHelper", 0);  // 6 a hit
  game.Wait(0.3);
  EXPECT_EQ(game.TextOf("MainScreen/StrengthText"), "Tap: 8 · Helpers: 8/s");

  game.Relaunch();
  game.prefs().SetString(game::kLang, "ru");
  game.Reload();
  game.Frames(1);
  EXPECT_EQ(game.TextOf("MainScreen/StrengthText"), "Клик: 8 · Помощники: 8/с");
}

}  // namespace
