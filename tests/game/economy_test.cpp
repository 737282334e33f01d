// Money, weapons, helpers and the helpers' milestones, played through the SampleScene.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/data/keys.h"
#include "game/data/stats_saver.h"
#include "game/economy/helpers_bonuses_handler.h"
#include "game/economy/helpers_upgrade_handler.h"
#include "game/economy/money_handler.h"
#include "game/economy/weapon_upgrade_handler.h"
#include "game/product_target/combat_stats.h"
#include "game/product_target/test_click_on_object_script.h"
#include "platform/engine/scene_fields.h"
#include "platform/text/number_format.h"
#include "platform/ui/button.h"
#include "support/game_harness.h"

namespace {

using game::ClickStrengthHandler;
using game::HelpersBonusesHandler;
using game::HelpersUpgradeHandler;
using game::MoneyHandler;
using game::WeaponUpgradeHandler;
using testing_support::GameHarness;
using testing_support::HarnessOptions;
using testing_support::SavedKeys;
using Prefs = platform::PreferencesStore;

// The lambda owns copies of both values, because it outlives this call and runs when the harness
// prepares the saved keys.
HarnessOptions WithMoney(float money, std::string lang = "ru") {
  return SavedKeys([money, lang](Prefs& p) {
    p.SetFloat(game::kMoney, money);
    p.SetString(game::kLang, lang);
  });
}

// Opens upgrade panel `index` (0 weapons, 1 helpers) as its button would.
void OpenUpgradePanel(GameHarness& game, int index) {
  game.Call("PanelsController.SetUpgradePanel", index);
}

// Text of row i in one of the handler's label arrays, such as w_prices_text.
std::string W(GameHarness& g, const char* field, int i) {
  return g.FieldText("WeaponUpgradeHandler", field, i);
}
std::string H(GameHarness& g, const char* field, int i) {
  return g.FieldText("HelpersUpgradeHandler", field, i);
}
// The player's click on the buy button of a row.
bool ClickBuy(GameHarness& game, const char* handler, int i) {
  // The result tells whether the button took the click, not whether anything was bought: a click
  // without enough money still returns true.
  auto* button = game.Field(handler, "upgr_buttons", i).GetComponent<platform::Button>();
  return button->Click();
}
// Reads the stored balance, not the handler's copy, so the tests check what a restart would see.
float Money(GameHarness& game) { return game.prefs().GetFloat(game::kMoney); }

TEST(Money, LabelFollowsEveryChange) {
  GameHarness game;
  auto& money = game.Get<MoneyHandler>();
  EXPECT_EQ(game.FieldText("MoneyHandler", "money_text"), "0");
  // The first start writes the key even though nothing has been earned yet.
  EXPECT_TRUE(game.prefs().HasKey(game::kMoney));
  money.IncrMoney(25);
  money.IncrMoney(-10);
  EXPECT_EQ(game.FieldText("MoneyHandler", "money_text"), "15");
  EXPECT_EQ(Money(game), 15);
  // Three billion is above the largest signed 32-bit integer, 2147483647, so the label must not
  // pass through one. The value is exact as a float, and the label shows every digit.
  money.IncrMoney(3000000000.0f - 15);
  EXPECT_EQ(game.FieldText("MoneyHandler", "money_text"), "3000000000");
  game.Reload();
  EXPECT_EQ(game.FieldText("MoneyHandler", "money_text"), "3000000000");
}

TEST(Money, StoredBalanceRoundsHalfToEven) {
  // 12.5 lies between 12 and 13 and goes to the even 12, while 13.5 goes to 14. A stored NaN
  // counts as 0.
  for (auto [stored, shown] : {std::pair{12.5f, "12"}, std::pair{13.5f, "14"},
                               std::pair{-7.0f, "-7"},
                               std::pair{std::numeric_limits<float>::quiet_NaN(), "0"}}) {
    GameHarness game(WithMoney(stored));
    EXPECT_EQ(game.FieldText("MoneyHandler", "money_text"), shown) << stored;
    // The balance in memory is rounded too, not only its label; otherwise the player could hold a
    // fraction that is never shown.
    EXPECT_EQ(game.Get<MoneyHandler>().money, std::stof(shown));
  }
  // The float nearest to 1e20 is exactly this integer. The label writes it out in full, without an
  // exponent.
  EXPECT_EQ(MoneyHandler::MoneyLabel(1e20f), "100000002004087734272");
  // Rounding -0.5 to even gives negative zero, which must not show a minus sign.
  EXPECT_EQ(MoneyHandler::MoneyLabel(-0.5f), "0");
}

TEST(Weapons, FreshScreenShowsTheKnifeOnly) {
  // A language the game does not know, here "xx", falls back to Russian.
  for (auto [lang, name, lvl, hit] : {std::tuple{"ru", "Нож", "ур. 0", "Клик: +0"},
                                      std::tuple{"en", "Knife", "lvl 0", "Hit: +0"},
                                      std::tuple{"xx", "Нож", "ур. 0", "Клик: +0"}}) {
    GameHarness game(WithMoney(0, lang));
    EXPECT_EQ(W(game, "w_names_text", 0), name);
    EXPECT_EQ(W(game, "w_lvls_text", 0), lvl);
    EXPECT_EQ(W(game, "w_prices_text", 0), "10");
    EXPECT_EQ(W(game, "w_damages_text", 0), hit);
    EXPECT_EQ(W(game, "w_prices_text", 17), "500000000");
    // activeInHierarchy also depends on the parents, so the enclosing panel must be open before
    // the rows are checked.
    OpenUpgradePanel(game, 0);
    EXPECT_TRUE(game.Field("WeaponUpgradeHandler", "upgr_panels", 0).activeInHierarchy());
    for (int i = 1; i < 18; ++i)
      EXPECT_FALSE(game.Field("WeaponUpgradeHandler", "upgr_panels", i).activeInHierarchy()) << i;
  }
}

TEST(Weapons, BuyingTheKnifeRaisesTheTapAndShowsTheFork) {
  GameHarness game(WithMoney(15));
  OpenUpgradePanel(game, 0);
  ASSERT_TRUE(ClickBuy(game, "WeaponUpgradeHandler", 0));
  // 15 minus the knife's price of 10.
  EXPECT_EQ(Money(game), 5);
  EXPECT_EQ(game.FieldText("MoneyHandler", "money_text"), "5");
  EXPECT_EQ(game.prefs().GetInt("Weapon0Lvl"), 1);
  // The tap starts at 1 and the knife's first level adds 1.
  EXPECT_EQ(game.state().run.click_strength, 2);
  EXPECT_EQ(game.prefs().GetFloat(game::kClickStrength), 2);
  EXPECT_EQ(W(game, "w_lvls_text", 0), "ур. 1");
  EXPECT_EQ(W(game, "w_prices_text", 0), "10");
  EXPECT_EQ(W(game, "w_damages_text", 0), "Клик: +1");
  auto& fork = game.Field("WeaponUpgradeHandler", "upgr_panels", 1);
  EXPECT_TRUE(fork.activeInHierarchy());
  // The revealed row must sit in the scroller's content, directly below the first one: its y is
  // that row's height plus a gap of 8.
  EXPECT_EQ(fork.parent(), &game.Field("WeaponUpgradeHandler", "upgr_scroller_content"));
  EXPECT_EQ(fork.rect().y, game.Field("WeaponUpgradeHandler", "upgr_panels", 0).rect().h + 8)
      << "the row keeps its slot";
  // Five short of the next price: nothing happens.
  EXPECT_TRUE(ClickBuy(game, "WeaponUpgradeHandler", 0));
  EXPECT_EQ(Money(game), 5);
  EXPECT_EQ(game.prefs().GetInt("Weapon0Lvl"), 1);
}

TEST(Weapons, KnifePricesAndDamagesByLevel) {
  GameHarness game(WithMoney(1000));
  auto& w = game.Get<WeaponUpgradeHandler>();
  // The prices fit 10 x 1.015^level, rounded: level 3 gives 10.46, shown as 10, level 4 gives
  // 10.61, shown as 11, and level 10 gives 11.61, shown as 12. The array has one entry more than
  // there are purchases, for the price shown after the last one.
  const float prices[] = {10, 10, 10, 10, 11, 11, 11, 11, 11, 11, 12, 12};
  // The gains fit 1.07^level at the level just reached: 1.40 at level 5 rounds to 1, and 1.50 at
  // level 6 rounds to 2.
  const float gains[] = {1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2};
  for (int lvl = 0; lvl < 11; ++lvl) {
    EXPECT_EQ(W(game, "w_prices_text", 0), platform::FormatGeneral(prices[lvl])) << lvl;
    // Balance and strength are read again before each purchase, so every level's price and gain is
    // checked by itself and not only as a total.
    float money = Money(game);
    float strength = game.state().run.click_strength;
    w.UpgrWeapon(0);
    EXPECT_EQ(money - Money(game), prices[lvl]) << lvl;
    EXPECT_EQ(game.state().run.click_strength - strength, gains[lvl]) << "level " << lvl + 1;
  }
  EXPECT_EQ(W(game, "w_prices_text", 0), "12");
  // The starting 1, five levels worth 1 and six worth 2 make 18.
  EXPECT_EQ(game.state().run.click_strength, 1 + 5 * 1 + 6 * 2);
}

TEST(Weapons, FirstLevelOfEveryWeapon) {
  const float gains[18] = {1,     2,     9,     16,     54,     214,    535,    1070,   2140,
                           5350,  10700, 21400, 53500,  107000, 267500, 535000, 802500, 1070000};
  const float prices[18] = {10,      30,       200,      500,      2500,     10000,
                            25000,   75000,    150000,   500000,   1000000,  5000000,
                            10000000, 25000000, 50000000, 75000000, 150000000, 500000000};
  // All eighteen first levels together cost 816763240, so no purchase fails for lack of money.
  GameHarness game(WithMoney(1e9f));
  auto& w = game.Get<WeaponUpgradeHandler>();
  for (int i = 0; i < 18; ++i) {
    EXPECT_EQ(W(game, "w_prices_text", i), platform::FormatGeneral(prices[i])) << i;
    float money = Money(game);
    float strength = game.state().run.click_strength;
    w.UpgrWeapon(i);
    // Floats near 1e9 are 64 apart, so paying 10 leaves the balance where it was. The expected
    // value goes through the same float subtraction; comparing the difference with the price would
    // fail for the cheap weapons.
    EXPECT_EQ(Money(game), money - prices[i]) << i;  // (in single precision)
    EXPECT_EQ(game.state().run.click_strength - strength, gains[i]) << i;
    EXPECT_EQ(W(game, "w_damages_text", i), "Клик: +" + platform::FormatGeneral(gains[i])) << i;
    // The last weapon has no following row to reveal.
    if (i < 17) {
      EXPECT_TRUE(game.Field("WeaponUpgradeHandler", "upgr_panels", i + 1).activeSelf());
    }
  }
}

TEST(Weapons, PriceTiesGoToTheEvenNeighbour) {
  GameHarness game(SavedKeys([](Prefs& p) {
    // One owned level puts both prices exactly on a half: 500 x 1.015 and 2500 x 1.015.
    p.SetInt("Weapon3Lvl", 1);
    p.SetInt("Weapon4Lvl", 1);
  }));
  EXPECT_EQ(W(game, "w_prices_text", 3), "508");   // 507.5
  EXPECT_EQ(W(game, "w_prices_text", 4), "2538");  // 2537.5
}

TEST(Weapons, MoneyEqualToThePriceBuys) {
  // One below the price and exactly the price: the first buys nothing and keeps its 9, the second
  // buys and leaves 0.
  for (float money : {9.0f, 10.0f}) {
    GameHarness game(WithMoney(money));
    game.Get<WeaponUpgradeHandler>().UpgrWeapon(0);
    EXPECT_EQ(game.prefs().GetInt("Weapon0Lvl"), money == 10 ? 1 : 0) << money;
    EXPECT_EQ(Money(game), money == 10 ? 0 : 9);
  }
}

TEST(Weapons, OverflowingDamageDisablesTheButton) {
  GameHarness game(SavedKeys([](Prefs& p) { p.SetInt("Weapon0Lvl", 1400); }));  // 1.07^1400 > 3.4e38
  auto* buy = game.Field("WeaponUpgradeHandler", "upgr_buttons", 0).GetComponent<platform::Button>();
  // The button is off because of the damage, not the money: the fork's button below stays usable
  // with the same empty purse.
  EXPECT_FALSE(buy->interactable());
  EXPECT_EQ(W(game, "w_damages_text", 0), "Клик: +Infinity");
  auto* fork = game.Field("WeaponUpgradeHandler", "upgr_buttons", 1).GetComponent<platform::Button>();
  EXPECT_TRUE(fork->interactable());
}

// A raise past the float's range keeps the largest finite float, so the next start keeps it too
// (a start replaces a saved value that is not finite with the default: the tap would drop to 1).
TEST(Stats, ARaisePastTheLargestFloatSurvivesARestart) {
  constexpr float kMax = std::numeric_limits<float>::max();
  struct Case {
    const char* what;
    // Each case is a start state, a raise that leaves the float range, and the key that must hold
    // the largest float both right after the raise and after a restart.
    std::function<void(Prefs&)> keys;
    std::function<void(GameHarness&)> raise;
    const char* key;
  };
  const Case cases[] = {
      {"a knife level whose damage overflows",
       [](Prefs& p) {
         // 1.07^1311 still fits in a float and 1.07^1312 does not, so the button works for exactly
         // this purchase and the damage it adds is infinite.
         p.SetInt("Weapon0Lvl", 1311);
         // Far more than the price at that level, so the purchase cannot be refused for lack of
         // money.
         p.SetFloat(game::kMoney, 1e30f);
         p.SetFloat(game::kClickStrength, 5);
       },
       [](GameHarness& g) {
         g.Call("WeaponUpgradeHandler.UpgrWeapon", 0);
         EXPECT_EQ(g.prefs().GetInt("Weapon0Lvl"), 1312);
         EXPECT_EQ(W(g, "w_damages_text", 0), "Клик: +Infinity");
       },
       game::kClickStrength},
      {"the helpers' strength raised past the range",
       [](Prefs& p) { p.SetFloat(game::kHelpersStrength, kMax); },
       [](GameHarness& g) { g.Get<game::HelpersStrengthHandler>().IncrHelpersStrength(kMax); },
       game::kHelpersStrength},
  };
  for (const Case& c : cases) {
    GameHarness game(SavedKeys(c.keys));
    game.Frames(1);
    c.raise(game);
    EXPECT_EQ(game.prefs().GetFloat(c.key), kMax) << c.what;
    game.Relaunch();
    EXPECT_EQ(game.prefs().GetFloat(c.key), kMax) << c.what;
    // The key is a C string, so it is wrapped to compare the text and not the pointers. For the
    // tap, the value in the running state is checked along with the stored one.
    if (c.key == std::string(game::kClickStrength)) {
      EXPECT_EQ(game.state().run.click_strength, kMax) << c.what;
    }
  }
}

TEST(Weapons, LevelsSurviveRestartAndReload) {
  // Enough for the three purchases below: 10, 10 and 30.
  GameHarness game(WithMoney(100));
  auto buy = [&] { game.Get<WeaponUpgradeHandler>().UpgrWeapon(0); };
  buy();
  buy();
  game.Get<WeaponUpgradeHandler>().UpgrWeapon(1);
  float strength = game.state().run.click_strength;
  for (int pass = 0; pass < 2; ++pass) {
    // The first pass rebuilds only the scene and the second restarts the game; both must restore
    // the same rows from the saved levels.
    if (pass == 0) game.Reload(); else game.Relaunch();
    EXPECT_EQ(W(game, "w_lvls_text", 0), "ур. 2") << pass;
    EXPECT_EQ(W(game, "w_lvls_text", 1), "ур. 1") << pass;
    EXPECT_EQ(game.state().run.click_strength, strength) << "not recomputed from the levels";
    // The visible rows are the owned ones and the next: with weapons 0 and 1 owned, row 2 shows
    // and row 3 stays hidden.
    EXPECT_TRUE(game.Field("WeaponUpgradeHandler", "upgr_panels", 2).activeSelf());
    EXPECT_FALSE(game.Field("WeaponUpgradeHandler", "upgr_panels", 3).activeSelf());
    EXPECT_EQ(game.Field("WeaponUpgradeHandler", "upgr_panels", 2).parent(),
              &game.Field("WeaponUpgradeHandler", "upgr_scroller_content"));
  }
}

TEST(Helpers, FreshScreenShowsTheBiscuitOnly) {
  for (auto [lang, name, lvl, dmg] : {std::tuple{"ru", "Бисквит", "ур. 0", "0/сек"},
                                      std::tuple{"en", "Biscuit", "lvl 0", "0/sec"},
                                      std::tuple{"xx", "Бисквит", "ур. 0", "0/сек"}}) {
    GameHarness game(WithMoney(0, lang));
    EXPECT_EQ(H(game, "h_names_text", 0), name);
    EXPECT_EQ(H(game, "h_lvls_text", 0), lvl);
    EXPECT_EQ(H(game, "h_prices_text", 0), "5");
    EXPECT_EQ(H(game, "h_damages_text", 0), dmg);
    // The helpers panel was never opened here, so the row's own flag is checked; activeInHierarchy
    // would be false for every row.
    EXPECT_TRUE(game.Field("HelpersUpgradeHandler", "upgr_panels", 0).activeSelf());
    for (int i = 1; i < 13; ++i)
      EXPECT_FALSE(game.Field("HelpersUpgradeHandler", "upgr_panels", i).activeSelf()) << i;
  }
}

TEST(Helpers, HiringTheBiscuitAgainAndAgain) {
  GameHarness game(WithMoney(1000));
  OpenUpgradePanel(game, 1);
  // After the first hire at 5, the cost is 7.5 x level with halves going to the even neighbour:
  // 7.5 becomes 8, 22.5 becomes 22, 37.5 becomes 38 and 52.5 becomes 52.
  const float costs[] = {5, 8, 15, 22, 30, 38, 45, 52};
  for (int i = 0; i < 8; ++i) {
    float money = Money(game);
    ASSERT_TRUE(ClickBuy(game, "HelpersUpgradeHandler", 0));
    EXPECT_EQ(money - Money(game), costs[i]) << i;
    // Each level of the biscuit adds 3, and the stored strength, the label and the log line must
    // all agree on the total.
    EXPECT_EQ(game.prefs().GetFloat(game::kHelpersStrength), 3.0f * (i + 1));
    EXPECT_EQ(H(game, "h_damages_text", 0), std::to_string(3 * (i + 1)) + "/сек");
    EXPECT_TRUE(game.LogContains("Helpers Strength " + std::to_string(3 * (i + 1))));
  }
  EXPECT_TRUE(game.Field("HelpersUpgradeHandler", "upgr_panels", 1).activeInHierarchy());
}

TEST(Helpers, StrengthIsTheSumOfTheRowsAndARestartChangesNothing) {
  GameHarness game(WithMoney(100));
  auto& h = game.Get<HelpersUpgradeHandler>();
  for (int i = 0; i < 3; ++i) h.UpgrHelper(0);  // 5 + 8 + 15
  EXPECT_EQ(game.prefs().GetFloat(game::kHelpersStrength), 9);
  game.Relaunch();
  // The damage at a level is the hire's own formula on start too: 9, not 2 x 1.09^3.
  EXPECT_EQ(H(game, "h_damages_text", 0), "9/сек");
  EXPECT_EQ(H(game, "h_lvls_text", 0), "ур. 3");
  EXPECT_EQ(H(game, "h_prices_text", 0), "22");
  EXPECT_EQ(game.prefs().GetFloat(game::kHelpersStrength), 9);
  game.Get<HelpersUpgradeHandler>().UpgrHelper(1);  // the first Cucumber, 20
  // The biscuit's 9 plus the cucumber's 12. A strength rebuilt from another formula after the
  // restart would show up here.
  EXPECT_EQ(game.prefs().GetFloat(game::kHelpersStrength), 21);
  EXPECT_EQ(H(game, "h_damages_text", 1), "12/сек");
  EXPECT_EQ(Money(game), 100 - 28 - 20);
  // A reload after the restart must give the same labels, so both ways of starting the scene are
  // covered with two rows hired.
  game.Reload();
  EXPECT_EQ(H(game, "h_damages_text", 0), "9/сек");
  EXPECT_EQ(H(game, "h_damages_text", 1), "12/сек");
  EXPECT_TRUE(game.Field("HelpersUpgradeHandler", "upgr_panels", 2).activeSelf());
}

TEST(Helpers, SecondHirePrices) {
  // From the eleventh entry on, the prices pass the signed 32-bit range and must still be written
  // out in full.
  const char* prices[13] = {"8",        "60",         "450",         "4050",      "19200",
                            "192000",   "2000000",    "10000000",    "120000000", "450000000",
                            "3250000000", "16000000000", "250000000000"};
  GameHarness game(SavedKeys([](Prefs& p) {
    for (int i = 0; i < 13; ++i) p.SetInt(game::HelperLvlKey(i), 1);
  }));
  for (int i = 0; i < 13; ++i) EXPECT_EQ(H(game, "h_prices_text", i), prices[i]) << i;
}

TEST(Helpers, MoneyEqualToThePriceHires) {
  // One below the price hires nobody and leaves the strength at 0; the exact price is enough.
  for (float money : {4.0f, 5.0f}) {
    GameHarness game(WithMoney(money));
    game.Get<HelpersUpgradeHandler>().UpgrHelper(0);
    EXPECT_EQ(game.prefs().GetInt("Helper0Lvl"), money == 5 ? 1 : 0) << money;
    EXPECT_EQ(game.prefs().GetFloat(game::kHelpersStrength), money == 5 ? 3 : 0);
  }
}

TEST(Helpers, HiredHelpersHitTheProduct) {
  GameHarness game(SavedKeys([](Prefs& p) {
    // Pays for exactly one biscuit, which hits for 3.
    p.SetFloat(game::kMoney, 5);
    p.SetFloat(game::kProdHp, 100);
  }));
  game.Get<HelpersUpgradeHandler>().UpgrHelper(0);
  // Exactly one hit lands within these frames, taking the product from 100 to 97. A second one
  // would leave 94.
  game.Frames(46);
  EXPECT_EQ(game.Get<game::TestClickOnObjectScript>().product_hp, 97);
}

TEST(Helpers, StrengthEqualsTheSumOfTheDamageLabels) {
  GameHarness game(WithMoney(1e7f));
  auto& h = game.Get<HelpersUpgradeHandler>();
  // The repeats bring the rows to different levels, helper 0 to four and helper 1 to two, so the
  // sum covers more than first hires.
  const int hires[] = {0, 0, 1, 2, 0, 3, 1, 4, 5, 5, 2, 6, 0, 7};
  for (int id : hires) h.UpgrHelper(id);
  // The first pass checks the labels as the hires left them, the second the ones rebuilt by a
  // restart.
  for (int pass = 0; pass < 2; ++pass) {
    float sum = 0;
    for (int i = 0; i < 13; ++i) {
      std::string label = H(game, "h_damages_text", i);
      // Takes the number before the slash, 9 from "9/сек". A row never hired reads 0 and adds
      // nothing.
      sum += std::stof(label.substr(0, label.find('/')));
    }
    EXPECT_EQ(game.prefs().GetFloat(game::kHelpersStrength), sum) << "pass " << pass;
    game.Relaunch();
  }
}

// Milestones of helper 0 in the scene: +4 tap, +1 % double drop, +20 tap, +2 %, +100 tap.
TEST(Milestones, ReachingALevelGrantsItsBonusOnce) {
  GameHarness game(SavedKeys([](Prefs& p) {
    // One level below the first milestone at 10, so a single hire reaches it.
    p.SetInt("Helper0Lvl", 9);
    p.SetFloat(game::kMoney, 1000);
  }));
  auto& bonuses = game.Get<HelpersBonusesHandler>();
  // The scene holds one such handler per helper. The test goes on to raise helper 0, so it must
  // have that helper's handler.
  ASSERT_EQ(bonuses.id, 0);
  ASSERT_EQ(bonuses.bonus_sprites.size(), 5u);
  for (auto* badge : bonuses.bonus_sprites) EXPECT_FALSE(badge->activeSelf());
  float strength = game.state().run.click_strength;
  game.Get<HelpersUpgradeHandler>().UpgrHelper(0);
  // The bonus comes from the handler's frame update, which compares the stored level with the
  // thresholds, not from the hire itself.
  game.Frames(1);
  EXPECT_TRUE(bonuses.bonus_sprites[0]->activeSelf());
  EXPECT_EQ(game.state().run.click_strength, strength + 4);
  EXPECT_EQ(game.prefs().GetFloat(game::kClickStrength), strength + 4);
  // The level stays at 10 for these frames, so without the used flag the bonus would be paid on
  // every one.
  game.Frames(30);
  EXPECT_EQ(game.state().run.click_strength, strength + 4);
  EXPECT_FALSE(bonuses.bonus_sprites[1]->activeSelf());
}

// Their badges show: the row tells every milestone reached, not only those of this session.
TEST(Milestones, PassedMilestonesAreNotGrantedAgainAfterARestart) {
  GameHarness game(SavedKeys([](Prefs& p) { p.SetInt("Helper0Lvl", 30); }));
  game.Frames(5);
  auto& bonuses = game.Get<HelpersBonusesHandler>();
  // At level 30 the thresholds 10 and 25 lie behind and 50, 100 and 250 ahead. The start marks the
  // passed ones as used and shows their badges without paying.
  EXPECT_EQ(bonuses.alr_used, (std::vector<bool>{true, true, false, false, false}));
  for (std::size_t k = 0; k < 5; ++k) EXPECT_EQ(bonuses.bonus_sprites[k]->activeSelf(), k < 2) << k;
  EXPECT_EQ(game.state().run.click_strength, 1);
  EXPECT_EQ(game.state().run.prod_x2_chance, 0);
  // The handler reads the stored level, so writing the key stands in for twenty hires.
  game.prefs().SetInt("Helper0Lvl", 50);
  game.Frames(1);
  // The starting 1 plus 20 for level 50. The 4 for level 10 was not paid, since the start had
  // marked it used.
  EXPECT_EQ(game.state().run.click_strength, 21);
  EXPECT_TRUE(bonuses.bonus_sprites[1]->activeSelf());
  EXPECT_TRUE(bonuses.bonus_sprites[2]->activeSelf());
  EXPECT_FALSE(bonuses.bonus_sprites[3]->activeSelf());
  // A jump over two thresholds grants both in one frame.
  game.prefs().SetInt("Helper0Lvl", 300);
  game.Frames(1);
  // Level 100 gives 2 and level 250 gives 100 to the tap, from 21 to 121. The chance is 2 and not
  // 3 because the 1 of level 25 was never paid in this run.
  EXPECT_EQ(game.state().run.prod_x2_chance, 2);
  EXPECT_EQ(game.state().run.click_strength, 121);
}

// A helper saved exactly at a milestone got its bonus when it reached it; a start must not pay it
// again.
TEST(Milestones, ALevelSavedExactlyAtAMilestoneIsNotGrantedAgain) {
  struct Case {
    // The levels are the five thresholds themselves, where a start that compared with "greater
    // than" would leave the last one unmarked and pay it again.
    int32_t level;
    std::vector<bool> used;
  };
  for (const Case& c : {Case{10, {true, false, false, false, false}},
                        Case{25, {true, true, false, false, false}},
                        Case{50, {true, true, true, false, false}},
                        Case{100, {true, true, true, true, false}},
                        Case{250, {true, true, true, true, true}}}) {
    GameHarness game(SavedKeys([c](Prefs& p) { p.SetInt("Helper0Lvl", c.level); }));
    // Several frames, so a bonus paid late would be noticed as well.
    game.Frames(5);
    auto& bonuses = game.Get<HelpersBonusesHandler>();
    EXPECT_EQ(bonuses.alr_used, c.used) << c.level;
    EXPECT_EQ(game.state().run.click_strength, 1) << c.level;
    EXPECT_EQ(game.state().run.prod_x2_chance, 0) << c.level;
    for (std::size_t k = 0; k < 5; ++k)
      EXPECT_EQ(bonuses.bonus_sprites[k]->activeSelf(), c.used[k]) << c.level << " badge " << k;
  }
}

TEST(Milestones, AfterAResetTheyAreGrantedAgain) {
  // Between the thresholds 10 and 25, so the next milestone is the first one that raises the
  // double drop chance.
  GameHarness game(SavedKeys([](Prefs& p) { p.SetInt("Helper0Lvl", 20); }));
  EXPECT_EQ(game.state().run.prod_x2_chance, 0);
  game.prefs().SetInt("Helper0Lvl", 25);
  game.Frames(1);
  EXPECT_EQ(game.state().run.prod_x2_chance, 1);
  // As bankruptcy does: levels back to 0, then the scene reloads and the climb starts over.
  game.prefs().SetInt("Helper0Lvl", 0);
  game.Reload();
  for (auto* badge : game.Get<HelpersBonusesHandler>().bonus_sprites)
    EXPECT_FALSE(badge->activeSelf()) << "a new climb shows no badge of the last one";
  // A jump from 0 to 25 passes the thresholds 10 and 25 in one frame. Only the second raises the
  // chance.
  game.prefs().SetInt("Helper0Lvl", 25);
  game.Frames(1);
  // 1 from the climb before the reload and 1 from this one: the levels start over, but the chance
  // already earned is kept.
  EXPECT_EQ(game.state().run.prod_x2_chance, 2);
  EXPECT_EQ(game.prefs().GetFloat(game::kProdX2Chance), 2);
}

TEST(Milestones, EveryKindDoesWhatItSays) {
  GameHarness game;
  auto& bonuses = game.Get<HelpersBonusesHandler>();
  // Replaces the scene's table while the level is still 0, before any milestone has been used.
  // Kinds 0 and 1 raise the critical chance and damage, 4 and 5 only log their amount here, and 9
  // is a kind without an effect.
  bonuses.bonus_ids = {0, 1, 4, 5, 9};
  bonuses.amount = {3, 5, 7, 11, 13};
  // Level 250 reaches all five thresholds at once, so each replaced entry runs in the same frame.
  game.prefs().SetInt("Helper0Lvl", 250);
  game.Frames(1);
  // Both critical values start at 1: 1 + 3 is 4, and 1 + 5 is 6.
  EXPECT_EQ(game.state().run.crit_chance, 4);
  EXPECT_EQ(game.state().run.crit_damage, 6);
  EXPECT_EQ(game.prefs().GetFloat(game::kCritChance), 4);
  EXPECT_TRUE(game.LogContains("+ to dish exp = 7"));
  EXPECT_TRUE(game.LogContains("+ to dish coins = 11"));
  // The badge shows that the milestone was reached, so it lights up even for the kind that does
  // nothing.
  for (auto* badge : bonuses.bonus_sprites) EXPECT_TRUE(badge->activeSelf());
  // None of the replaced entries raises the tap, so it must still be at its starting value.
  EXPECT_EQ(game.state().run.click_strength, 1);
}

TEST(Milestones, SceneTableUsesTapStrengthAndDoubleDropsOnly) {
  GameHarness game;
  int handlers = 0;
  // Walks the components in scene order, which must match the helpers' order: the first handler
  // serves helper 0, the next helper 1, and so on.
  for (auto* c : game.engine().scene()->ComponentsInOrder()) {
    auto* b = dynamic_cast<HelpersBonusesHandler*>(c);
    if (!b) continue;
    EXPECT_EQ(b->id, handlers);
    // The three arrays are read side by side by milestone index, so they must have equal length.
    // The assertion stops the test before the loop would read past the end of a shorter one.
    ASSERT_EQ(b->bonus_ids.size(), 5u);
    ASSERT_EQ(b->amount.size(), 5u);
    ASSERT_EQ(b->bonus_sprites.size(), 5u);
    for (int k = 0; k < 5; ++k) {
      // Kind 2 raises the tap and kind 3 the double drop chance.
      EXPECT_TRUE(b->bonus_ids[k] == 2 || b->bonus_ids[k] == 3);
      EXPECT_GT(b->amount[k], 0);
    }
    ++handlers;
  }
  // One handler for each of the thirteen helpers.
  EXPECT_EQ(handlers, 13);
}

TEST(UpgradePanels, IndicesOutsideTheTablesDoNothing) {
  // Enough money for any weapon, so a call that changes nothing was refused for its index and not
  // for its price.
  GameHarness game(WithMoney(1e9f));
  for (const char* op : {"WeaponUpgradeHandler.UpgrWeapon", "WeaponUpgradeHandler.SetWeapontext"})
    for (int bad : {-1, 18, 1000}) game.Call(op, bad);
  for (int bad : {-1, 13, 1000}) game.Call("HelpersUpgradeHandler.UpgrHelper", bad);
  EXPECT_EQ(Money(game), 1e9f);
  EXPECT_EQ(game.state().run.click_strength, 1);
  EXPECT_EQ(game.prefs().GetFloat(game::kHelpersStrength), 0);
  // A refused index must not leave a level key behind in the store either.
  EXPECT_FALSE(game.prefs().HasKey("Weapon18Lvl"));
  EXPECT_FALSE(game.prefs().HasKey("Helper13Lvl"));
}

TEST(UpgradePanels, CloseButtonsCloseTheirOwnPanel) {
  for (int index : {0, 1}) {
    // A new game for each panel, so closing the first cannot affect the check of the second.
    GameHarness game;
    const std::string panel = index == 0 ? "WeaponsPanel" : "HelpersPanel";
    OpenUpgradePanel(game, index);
    ASSERT_TRUE(game.Active(panel));
    // An open panel switches off taps on the product. Closing it must switch them on again, or the
    // player could no longer hit anything.
    EXPECT_FALSE(game.state().run._click_works);
    EXPECT_TRUE(game.Tap(panel + "/CloseButton"));
    EXPECT_FALSE(game.Active(panel)) << panel;
    EXPECT_TRUE(game.state().run._click_works) << panel;
  }
}

}  // namespace
