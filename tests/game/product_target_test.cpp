// The product on the main screen: taps, crits, helper hits, destruction, drops and hit points,
// played through the real SampleScene.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/data/keys.h"
#include "game/data/stats_saver.h"
#include "game/product_target/combat_stats.h"
#include "game/product_target/test_click_on_object_script.h"
#include "platform/media/animation.h"
#include "platform/text/number_format.h"
#include "platform/media/audio_source.h"
#include "platform/ui/image.h"
#include "support/game_harness.h"

namespace {

using game::StatsSaver;
using game::TestClickOnObjectScript;
using testing_support::GameHarness;
using testing_support::HarnessOptions;
using Prefs = platform::PreferencesStore;

// A player's tap on the product, through the hit test.
bool TapProduct(GameHarness& game) { return game.TapProduct(); }

// A save prepared before the first start.
HarnessOptions Save(std::function<void(Prefs&)> keys) {
  HarnessOptions o;
  // The caller's keys are written after the drop multiplier, so a test can override it, as the
  // drop test does with 2. The function is captured by value because it runs when the harness
  // boots, after this helper has returned.
  o.before_boot = [keys](Prefs& prefs, platform::DataDirectory&) {
    prefs.SetInt(game::kAdProdsMultiplier, 1);
    keys(prefs);
  };
  return o;
}

// Looks everything up again through the harness on each call. A reload or relaunch may replace the
// scene objects, so one Target can be used across them, while a reference taken from script()
// should not be kept that long.
struct Target {
  GameHarness& game;
  TestClickOnObjectScript& script() { return game.Get<TestClickOnObjectScript>(); }
  std::string Name() { return game.FieldText("TestClickOnObjectScript", "product_names_text"); }
  std::string Hp() { return game.FieldText("TestClickOnObjectScript", "product_hp_text"); }
  uint64_t Sounds() { return game.Object("MainScreen/Product").GetComponent<platform::AudioSource>()->play_count(); }
  uint64_t Pulses() { return game.Object("MainScreen/Product").GetComponent<platform::Animation>()->play_count(); }
  // The r of the next roll, without taking it.
  int32_t NextRoll() {
    // Rolling on a copy leaves the game's generator where it was. The forecast holds only while
    // the crit roll is the first number a tap draws and uses this same range, 0 to 99.
    platform::Random copy = game.random();
    return copy.Range(0, 100);
  }
};

TEST(ProductTarget, FreshSaveShowsTheEggWithTenHitPoints) {
  GameHarness game;
  Target t{game};
  EXPECT_EQ(t.Name(), "Яйцо");
  EXPECT_EQ(t.Hp(), "10 HP");
  EXPECT_EQ(game.Object("MainScreen/Product").GetComponent<platform::Image>()->picture(),
            "emoji:1F95A");
  // No test code wrote these keys: the start itself has to store its defaults.
  for (const char* key : {game::kProdsSmashed, game::kProdsSmashedFixed, game::kDishesCoocked,
                          game::kDishesCoockedFixed, game::kProdHp, game::kProdToShow})
    EXPECT_TRUE(game.prefs().HasKey(key)) << key;
  EXPECT_EQ(game.prefs().GetFloat(game::kProdHp), 10);
  EXPECT_EQ(t.script().possible_prod_ids, (std::vector<int32_t>{0, 1}));
  EXPECT_FALSE(game.Active("Popups/OfflinePanel"));
}

TEST(ProductTarget, TapRemovesTheTruncatedStrengthAndCritsFollowTheRestartUpgrades) {
  // Strength 1.9 counts as 1; a crit at crit damage level 0 doubles the tap. At crit chance
  // level 0 only a roll of 99 is a crit, at level 40 every roll from 59 up.
  struct Case {
    float level;
    int32_t lowest_crit;
    int min_crits;
  };
  // The lowest critical roll is 99 minus the level: 99 at level 0 and 59 at level 40. That is 1
  // roll and 41 rolls in 100, so 300 taps should give about 3 and 123 crits; the minimums of 1 and
  // 80 leave room for chance.
  for (const Case& c : {Case{0, 99, 1}, Case{40, 59, 80}}) {
    GameHarness game(Save([c](Prefs& p) {
      p.SetFloat(game::kClickStrength, 1.9f);
      // The 300 taps remove at most 600 hit points, so the product survives the loop. A destroyed
      // one would reset its hit points between the two readings and spoil the difference.
      p.SetFloat(game::kProdHp, 100000);
      p.SetFloat(game::RestartUpgradeKey(1), c.level);
    }));
    Target t{game};
    int crits = 0;
    for (int i = 0; i < 300; ++i) {
      float before = t.script().product_hp;
      // The roll has to be read before the tap, which consumes it.
      int32_t r = t.NextRoll();
      ASSERT_TRUE(TapProduct(game));
      bool crit = r >= c.lowest_crit;
      crits += crit;
      // The strength is truncated before it is doubled: 1.9 becomes 1 and a crit takes 2. Doubling
      // first would give 3.8 and take 3.
      ASSERT_EQ(before - t.script().product_hp, crit ? 2 : 1) << "roll " << r << " at " << c.level;
    }
    EXPECT_GE(crits, c.min_crits) << c.level;
    EXPECT_EQ(t.Sounds(), 300u);
    EXPECT_EQ(t.Pulses(), 300u);
    // The saved value must equal the live one after the last tap, without any explicit save or
    // restart.
    EXPECT_EQ(game.prefs().GetFloat(game::kProdHp), t.script().product_hp);
    EXPECT_EQ(t.Hp(), platform::FormatGeneral(t.script().product_hp) + " HP");
  }
}

TEST(ProductTarget, CritFactorIsTwoPlusATenthOfTheCritDamageLevel) {
  struct Case {
    float strength;
    float level;
    float damage;
  };
  for (const Case& c : {Case{7, 0, 14}, Case{7, 3, 16}, Case{7, 5, 17}, Case{10, 3, 23},
                        Case{7, 10, 21}, Case{5, 200, 110}, Case{1, 0, 2}}) {
    // Crit chance level 99 makes every roll a crit.
    GameHarness game(Save([c](Prefs& p) {
      p.SetFloat(game::kClickStrength, c.strength);
      p.SetFloat(game::kProdHp, 1000);
      p.SetFloat(game::RestartUpgradeKey(1), 99);
      p.SetFloat(game::RestartUpgradeKey(2), c.level);
    }));
    TapProduct(game);
    EXPECT_EQ(1000 - game.Get<TestClickOnObjectScript>().product_hp, c.damage)
        << c.strength << " at level " << c.level;
  }
  EXPECT_EQ(TestClickOnObjectScript::CritDamage(2147483647, 200), 47244640234.0);
  EXPECT_EQ(TestClickOnObjectScript::CritDamage(1e20, 10), 3e20);
}

TEST(ProductTarget, CritLevelsOutOfAnyRangeStayArithmetic) {
  // A level of -3e38 saturates to the smallest integer: no crit, and no overflow on the way.
  GameHarness game(Save([](Prefs& p) {
    p.SetFloat(game::kProdHp, 1000);
    p.SetFloat(game::RestartUpgradeKey(1), -3e38f);
    p.SetFloat(game::RestartUpgradeKey(2), 3e38f);
  }));
  for (int i = 0; i < 200; ++i) TapProduct(game);
  // 200 taps of strength 1 take exactly 200. One crit among them would lower the result further,
  // so the exact value also proves that none occurred.
  EXPECT_EQ(game.Get<TestClickOnObjectScript>().product_hp, 800);
}

TEST(ProductTarget, TapsCountOnlyWhileTheTapGateIsOpen) {
  GameHarness game(Save([](Prefs& p) { p.SetFloat(game::kHelpersStrength, 1); }));
  Target t{game};
  // An upgrade panel covers the product: the finger does not reach it.
  game.Call("PanelsController.SetUpgradePanel", 0);
  EXPECT_FALSE(TapProduct(game));
  game.Call("PanelsController.SetUpgradePanel", 0);
  ASSERT_TRUE(game.state().run._click_works);
  // A main panel closed by its own close button leaves the screen uncovered but the gate shut:
  // the tap reaches the product and does nothing at all, while the helpers go on hitting.
  game.Call("PanelsController.SetPanel", 3);
  game.Call("PanelsController.ClosePanel", 3);
  ASSERT_FALSE(game.state().run._click_works);
  EXPECT_TRUE(TapProduct(game));
  EXPECT_EQ(t.Sounds(), 0u);
  EXPECT_EQ(t.Pulses(), 0u);
  EXPECT_EQ(t.Hp(), "10 HP");
  EXPECT_EQ(game.prefs().GetFloat(game::kProdHp), 10);
  game.Frames(46);
  EXPECT_EQ(t.Hp(), "9 HP");
  EXPECT_EQ(t.Pulses(), 1u);
  // Back to the main screen: taps count again.
  game.Call("PanelsController.SetPanel", -1);
  EXPECT_TRUE(TapProduct(game));
  EXPECT_EQ(t.Sounds(), 1u);
  EXPECT_EQ(t.Hp(), "8 HP");
  // A reload opens the gate whatever it was.
  game.state().run._click_works = false;
  game.Reload();
  EXPECT_TRUE(game.state().run._click_works);
}

TEST(ProductTarget, HelpersHitEveryThreeQuartersOfASecondEvenBehindPanels) {
  GameHarness game(Save([](Prefs& p) {
    p.SetFloat(game::kHelpersStrength, 2.5f);
    p.SetFloat(game::kProdHp, 100);
  }));
  Target t{game};
  game.state().run._click_works = false;
  game.Frames(44);  // 0.733 s
  EXPECT_EQ(t.script().product_hp, 100);
  game.Frames(2);
  EXPECT_EQ(t.script().product_hp, 97.5f) << "not truncated";
  EXPECT_EQ(t.Hp(), "98 HP") << "the label rounds half to even";
  EXPECT_EQ(t.Pulses(), 1u);
  EXPECT_EQ(t.Sounds(), 0u);
  game.Frames(46 * 10);  // the interval is rounded up to whole frames: 46 at 60 per second
  EXPECT_EQ(t.script().product_hp, 72.5f);
  EXPECT_EQ(game.prefs().GetFloat(game::kProdHp), 72.5f);
}

TEST(ProductTarget, WithoutHelpersTheTimerStandsStill) {
  GameHarness game;
  Target t{game};
  game.Wait(10);
  // After 10 seconds the timer still holds its full interval. With helpers, the same time would
  // have brought 13 hits.
  EXPECT_EQ(t.script().helpers_hit_timer, 0.75f);
  EXPECT_EQ(t.Pulses(), 0u);
  EXPECT_EQ(t.Hp(), "10 HP");
}

TEST(ProductTarget, DestroyedProductCountsAndDropsOnTheNextOne) {
  GameHarness game(Save([](Prefs& p) { p.SetFloat(game::kProdHp, 1); }));
  Target t{game};
  TapProduct(game);
  int32_t next = t.script().prod_to_show;
  EXPECT_TRUE(next == 0 || next == 1);
  EXPECT_EQ(game.prefs().GetInt(game::kProdToShow), next);
  EXPECT_EQ(game.prefs().GetFloat(game::kProdsSmashed), 1);
  EXPECT_EQ(game.prefs().GetFloat(game::kProdsSmashedFixed), 1);
  EXPECT_EQ(t.script().prods_smashed, 1);
  EXPECT_EQ(game.state().catalogs._all_prods[next].prod_count, 1);
  EXPECT_EQ(game.state().catalogs._all_prods[1 - next].prod_count, 0);
  EXPECT_EQ(t.Hp(), "10 HP");
  EXPECT_EQ(t.Name(), game.state().catalogs.prods_names[next]);
  auto file = game.files().Read(game::ProductFileName(next));
  ASSERT_TRUE(file);
  EXPECT_NE(file->find("\"prod_count\": 1"), std::string::npos) << *file;
}

// A saved value of zero does not replace the product while loading. The next hit, from a tap or a
// helper, destroys it, and it counts once.
TEST(ProductTarget, ProductAtZeroHitPointsFallsToTheNextHit) {
  for (bool by_helper : {false, true}) {
    GameHarness game(Save([by_helper](Prefs& p) {
      p.SetFloat(game::kProdHp, 0);
      if (by_helper) p.SetFloat(game::kHelpersStrength, 1);
    }));
    if (by_helper) game.Frames(46);
    else TapProduct(game);
    EXPECT_EQ(game.prefs().GetFloat(game::kProdsSmashed), 1) << by_helper;
  }
}

TEST(ProductTarget, NewHitPointsFollowTheRunsProgress) {
  struct Case {
    float dishes;
    float smashed;  // products destroyed, counting the one just destroyed
    float upgrade3;
    // Hit points are the dishes times a tier factor: 3 dishes give 15 at factor 5, 101 give 2525
    // at 25, and 1001 give 90090 at 90. Products destroyed can raise the tier too: 2 dishes give
    // 10 at 500 products and 50 at 501.
    float hp;
  };
  // A tier applies above its thresholds, not at them: 100 and 1000 dishes, 500 and 5000 products
  // stay in the tier below.
  for (const Case& c : {Case{0, 1, 0, 10}, Case{2, 501, 0, 50}, Case{0, 501, 0, 0},
                        Case{3, 10, 0, 15}, Case{100, 10, 0, 500}, Case{101, 10, 0, 2525},
                        Case{1000, 10, 0, 25000}, Case{1001, 0, 0, 90090}, Case{2, 500, 0, 10},
                        Case{2, 5000, 0, 50},
                        Case{1001, 0, 20, 72072}, Case{3, 10, 0.05f, 15},
                        Case{0, 5001, 0, 0}, Case{20, 50001, 0, 5000}}) {
    GameHarness game(Save([c](Prefs& p) {
      p.SetFloat(game::kDishesCoocked, c.dishes);
      // The call below counts the destroyed product before it chooses the tier, so the save holds
      // one less: 500 stored is judged as 501.
      p.SetFloat(game::kProdsSmashed, c.smashed - 1);
      // The level lowers the hit points by that many percent: level 20 turns 90090 into 72072.
      p.SetFloat(game::RestartUpgradeKey(3), c.upgrade3);
    }));
    game.Call("TestClickOnObjectScript.ChangeOnZeroHP");
    EXPECT_EQ(game.Get<TestClickOnObjectScript>().product_hp, c.hp)
        << "D " << c.dishes << " P " << c.smashed << " L3 " << c.upgrade3;
    EXPECT_EQ(game.prefs().GetFloat(game::kProdHp), c.hp);
    EXPECT_TRUE(game.LogContains("Disges = " + platform::FormatGeneral(c.hp)));
  }
}

TEST(ProductTarget, DropsAreDoubledByChanceAndByTheBonus) {
  struct Case {
    int32_t multiplier;
    float x2;
    double units;
  };
  for (const Case& c : {Case{1, 0, 1}, Case{2, 0, 2}, Case{1, 100, 2}, Case{2, 100, 4}}) {
    GameHarness game(Save([c](Prefs& p) {
      p.SetInt(game::kAdProdsMultiplier, c.multiplier);
      p.SetFloat(game::kProdX2Chance, c.x2);
    }));
    for (int i = 0; i < 20; ++i) game.Call("TestClickOnObjectScript.GetProdParts", 3);
    EXPECT_EQ(game.state().catalogs._all_prods[3].prod_count, 20 * c.units) << c.multiplier << " " << c.x2;
  }
}

TEST(ProductTarget, RestartAndReloadShowTheSameProduct) {
  GameHarness game(Save([](Prefs& p) {
    p.SetFloat(game::kProdHp, 3);
    p.SetFloat(game::kClickStrength, 1.5f);
  }));
  Target t{game};
  // Strength 1.5 counts as 1, so without a crit the third tap destroys the product with 3 hit
  // points and the last two bring its successor from 10 to 8.
  for (int i = 0; i < 5; ++i) TapProduct(game);  // destroys one, then dents the next
  int32_t shown = t.script().prod_to_show;
  std::string hp = t.Hp();
  std::string name = t.Name();
  game.Reload();
  EXPECT_EQ(t.script().prod_to_show, shown);
  EXPECT_EQ(t.Hp(), hp);
  game.Relaunch();
  EXPECT_EQ(t.script().prod_to_show, shown);
  EXPECT_EQ(t.Hp(), hp);
  EXPECT_EQ(t.Name(), name);
  // Showing the product again after a reload or a relaunch must not count it as destroyed a second
  // time.
  EXPECT_EQ(game.prefs().GetFloat(game::kProdsSmashed), 1);
}

TEST(ProductTarget, RestartRoundsTheSavedHitPoints) {
  // Both halves go to the even neighbour. Rounding half up would show 13 for the first value, and
  // truncating would show 13 for the second.
  for (auto [saved, shown] : {std::pair{12.5f, "12 HP"}, std::pair{13.5f, "14 HP"}}) {
    GameHarness game(Save([saved](Prefs& p) { p.SetFloat(game::kProdHp, saved); }));
    EXPECT_EQ(game.FieldText("TestClickOnObjectScript", "product_hp_text"), shown);
  }
}

TEST(ProductTarget, BadSavedValuesFallBackToDefaultsWithOneLogLine) {
  // Each row damages one key and gives the key name to look for in the log, then the product,
  // label and unlocked list expected after the fallback.
  struct Case {
    std::function<void(Prefs&)> keys;
    const char* logged;
    int32_t shown;
    std::string hp;
    std::vector<int32_t> possible;
  };
  const std::vector<Case> cases = {
      {[](Prefs& p) { p.SetInt(game::kProdToShow, 28); }, "ProdToShow", 0, "10 HP", {0, 1}},
      {[](Prefs& p) { p.SetInt(game::kProdToShow, -1); }, "ProdToShow", 0, "10 HP", {0, 1}},
      {[](Prefs& p) { p.SetInt(game::kHatLevel, -4); }, "HatLevel", 0, "10 HP", {0, 1}},
      {[](Prefs& p) { p.SetFloat(game::kProdHp, std::numeric_limits<float>::infinity()); },
       "ProdHp", 0, "10 HP", {0, 1}},
      // A count that is not finite would give every new product infinite hit points (never
      // destroyed again) or keep the tutorial from ever passing its thresholds.
      {[](Prefs& p) { p.SetFloat(game::kDishesCoocked, std::numeric_limits<float>::infinity()); },
       "DishesCoocked", 0, "10 HP", {0, 1}},
      {[](Prefs& p) {
         p.SetFloat(game::kProdsSmashedFixed, std::numeric_limits<float>::quiet_NaN());
       },
       "ProdsSmashedFixed", 0, "10 HP", {0, 1}},
  };
  for (const Case& c : cases) {
    GameHarness game(Save(c.keys));
    auto& script = game.Get<TestClickOnObjectScript>();
    EXPECT_EQ(script.prod_to_show, c.shown) << c.logged;
    EXPECT_EQ(game.FieldText("TestClickOnObjectScript", "product_hp_text"), c.hp) << c.logged;
    EXPECT_EQ(script.possible_prod_ids, c.possible) << c.logged;
    int lines = 0;
    // Counts the lines that mention the key. Exactly one is expected, so a second reader of the
    // same value must not report it again.
    for (const auto& line : game.TakeLog()) lines += line.find(c.logged) != std::string::npos;
    EXPECT_EQ(lines, 1) << c.logged;
    // Playing on logs nothing more about it, and every count moves on from a finite value.
    game.Call("TestClickOnObjectScript.ChangeOnZeroHP");
    // The earlier call took the log away, so only lines written since then are searched here. A
    // repeated report would mean that the bad value was still in use.
    for (const auto& line : game.TakeLog()) EXPECT_EQ(line.find(c.logged), std::string::npos) << line;
    // With no dishes cooked and one product destroyed, a new product gets the starting 10 hit
    // points.
    EXPECT_EQ(script.product_hp, 10) << c.logged;
    // Adding to infinity or NaN never gives a finite number, so a finite count in the store proves
    // that the bad value was replaced there and not just in memory.
    for (const char* key : {game::kProdsSmashed, game::kProdsSmashedFixed, game::kDishesCoocked,
                            game::kDishesCoockedFixed})
      EXPECT_TRUE(std::isfinite(game.prefs().GetFloat(key))) << c.logged << ": " << key;
  }
}

// The unlocks add up: products 0 and 1 at level 0, 2 to 5 from level 1, and 6 to 11 from level 2.
TEST(ProductTarget, HigherHatLevelsUnlockMoreProducts) {
  GameHarness game(Save([](Prefs& p) { p.SetInt(game::kHatLevel, 2); }));
  EXPECT_EQ(game.Get<TestClickOnObjectScript>().possible_prod_ids,
            (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
}

TEST(CombatStats, FreshStoreDefaultsAndRaises) {
  GameHarness game;
  EXPECT_EQ(game.state().run.click_strength, 1);
  EXPECT_EQ(game.state().run.crit_chance, 1);
  EXPECT_EQ(game.state().run.crit_damage, 1);
  EXPECT_EQ(game.state().run.prod_x2_chance, 0);
  EXPECT_EQ(game.Get<game::HelpersStrengthHandler>().helpers_strength, 0);
  for (const char* key : {game::kClickStrength, game::kCritChance, game::kCritDamage,
                          game::kProdX2Chance, game::kHelpersStrength})
    EXPECT_TRUE(game.prefs().HasKey(key)) << key;

  game::ClickStrengthHandler::IncrClickStrength(game.state().run, game.prefs(), 5);
  EXPECT_EQ(game.state().run.click_strength, 6);
  EXPECT_EQ(game.prefs().GetFloat(game::kClickStrength), 6);
  game::ProdX2ChanceHandler::IncrX2Chance(game.state().run, game.prefs(), 3);
  game::CritChanceHandler::IncrCritChance(game.state().run, game.prefs(), 2);
  game::CritDamageHandler::IncrCritDamage(game.state().run, game.prefs(), 4);
  game.Relaunch();
  EXPECT_EQ(game.state().run.click_strength, 6);
  EXPECT_EQ(game.state().run.prod_x2_chance, 3);
  EXPECT_EQ(game.state().run.crit_chance, 3);
  EXPECT_EQ(game.state().run.crit_damage, 5);
  // The raise of the tap strength adds to the stored value, not the held one.
  game.prefs().SetFloat(game::kClickStrength, 10);
  game::ClickStrengthHandler::IncrClickStrength(game.state().run, game.prefs(), 1);
  EXPECT_EQ(game.state().run.click_strength, 11);
  // The helpers' strength is the one instance value, and its getter reads the store.
  auto& helpers = game.Get<game::HelpersStrengthHandler>();
  helpers.IncrHelpersStrength(2.5f);
  EXPECT_EQ(game.prefs().GetFloat(game::kHelpersStrength), 2.5f);
  game.prefs().SetFloat(game::kHelpersStrength, 9);
  EXPECT_EQ(helpers.GetHelpersStrength(), 9);
  EXPECT_EQ(helpers.helpers_strength, 2.5f);
}

// A tap removes the whole part of its strength, however far past a 32-bit integer it is.
TEST(ProductTarget, ATapRemovesAStrengthBeyondAnyInteger) {
  struct Case {
    float strength;
    float hp;
    float left;
  };
  for (const Case& c : {Case{2.4e29f, 1e30f, 7.6e29f}, Case{5e9f, 1e10f, 5e9f},
                        Case{3.75f, 10, 7}}) {
    GameHarness game(Save([c](Prefs& p) {
      p.SetFloat(game::kClickStrength, c.strength);
      p.SetFloat(game::kProdHp, c.hp);
      p.SetFloat(game::RestartUpgradeKey(1), -100);  // no crit
    }));
    TapProduct(game);
    EXPECT_FLOAT_EQ(game.Get<TestClickOnObjectScript>().product_hp, c.left) << c.strength;
  }
}

}  // namespace
