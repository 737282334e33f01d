// The hat level: experience from cooking raises it one level at a time, it is saved and drawn on
// the main screen, and the top level keeps a full bar.
#include <gtest/gtest.h>

#include "game/data/keys.h"
#include "game/kitchen/coocking_level_handler.h"
#include "kitchen_helpers.h"

namespace {

using game::CoockingLevelHandler;
using testing_support::GameHarness;
using kitchen_test::SavedHatLevel;

TEST(CookingLevel, FirstStartDrawsLevelZeroInTheChosenLanguage) {
  {
    GameHarness game;
    EXPECT_EQ(game.prefs().GetInt(game::kHatLevel), 0);
    // Presence is checked here, not the value: the experience key is already stored at the first
    // start, before anything is earned.
    EXPECT_TRUE(game.prefs().HasKey(game::kHatLevelExp));
    EXPECT_EQ(game.FieldText("CoockingLevelHandler", "hat_lvl_text"), "Уровень 0");
    EXPECT_EQ(kitchen_test::LevelSlider(game).maxValue(), 10);
    EXPECT_EQ(kitchen_test::LevelSlider(game).value(), 0);
  }
  GameHarness en(SavedHatLevel(0, "en"));
  EXPECT_EQ(en.FieldText("CoockingLevelHandler", "hat_lvl_text"), "Level 0");
}

TEST(CookingLevel, OneLevelUpPerCallAndTheSurplusCarriesOver) {
  GameHarness game;
  auto& clh = game.Get<CoockingLevelHandler>();
  auto& slider = kitchen_test::LevelSlider(game);
  // Level 0 asks for 10 experience. 9.5 stays below it, and the next 0.5 lands exactly on 10, so
  // reaching the threshold is enough and nothing is left over.
  clh.IncrExp(9.5f);
  EXPECT_EQ(clh.hat_lvl, 0);
  EXPECT_EQ(clh.hat_lvl_exp, 9.5f);
  clh.IncrExp(0.5f);
  EXPECT_EQ(clh.hat_lvl, 1);
  EXPECT_EQ(clh.hat_lvl_exp, 0);
  EXPECT_EQ(slider.maxValue(), 25);
  EXPECT_EQ(game.FieldText("CoockingLevelHandler", "hat_lvl_text"), "Уровень 1");

  GameHarness fresh;
  auto& c = fresh.Get<CoockingLevelHandler>();
  struct Step {
    float exp;
    int level;
    float left;
  };
  // One call raises at most one level, so a large gain is worked off by later calls, even calls
  // that add 0: 100 - 10 leaves 90 at level 1, 90 - 25 leaves 65 at level 2, 65 - 50 leaves 15 at
  // level 3. There 15 is too little, and the repeated last step must change nothing.
  for (Step s : {Step{100, 1, 90}, Step{0, 2, 65}, Step{0, 3, 15}, Step{0, 3, 15}}) {
    c.IncrExp(s.exp);
    EXPECT_EQ(c.hat_lvl, s.level);
    EXPECT_EQ(c.hat_lvl_exp, s.left);
    EXPECT_EQ(fresh.prefs().GetInt(game::kHatLevel), s.level);
    EXPECT_EQ(fresh.prefs().GetFloat(game::kHatLevelExp), s.left);
    EXPECT_EQ(kitchen_test::LevelSlider(fresh).value(), s.left);
  }
}

TEST(CookingLevel, LevelUpsFromSixOnAskForAnInterstitial) {
  using Kind = platform::FakeAdService::Request::Kind;
  GameHarness game(SavedHatLevel(5));
  auto& clh = game.Get<CoockingLevelHandler>();
  clh.IncrExp(400);
  ASSERT_EQ(clh.hat_lvl, 6);
  EXPECT_EQ(game.ads().CountOf(Kind::Show, "inter"), 0u) << "5 to 6 shows nothing";
  // One short of the 750 that level 6 asks, so the single point from the cooking below is what
  // raises the level.
  clh.IncrExp(749);
  EXPECT_EQ(game.ads().CountOf(Kind::Show, "inter"), 0u) << "no level-up, no ad";
  // The last experience comes from cooking: one portion of dish 0 pays 1.
  kitchen_test::GrantProduct(game, 0, 3);
  kitchen_test::OpenStation(game, 0);
  ASSERT_TRUE(game.Click("CoockingPanel/CoockButton1"));
  ASSERT_EQ(clh.hat_lvl, 7);
  EXPECT_EQ(game.ads().CountOf(Kind::Show, "inter"), 1u);
  clh.IncrExp(3000);  // 7 to 8, and 2000 over
  clh.IncrExp(0);     // 8 to 9 from the surplus
  EXPECT_EQ(clh.hat_lvl, 9);
  EXPECT_EQ(game.ads().CountOf(Kind::Show, "inter"), 3u) << "one per level-up";
}

TEST(CookingLevel, ComesBackAfterARestartWithTheThresholdOfTheRestoredLevel) {
  GameHarness game(SavedHatLevel(4));
  game.Get<CoockingLevelHandler>().IncrExp(260);  // 250 to reach 5, 10 left
  game.Relaunch();
  // Fetched anew after the restart, so the values come from what was saved and not from the
  // handler of the previous run.
  auto& clh = game.Get<CoockingLevelHandler>();
  EXPECT_EQ(clh.hat_lvl, 5);
  EXPECT_EQ(clh.hat_lvl_exp, 10);
  EXPECT_EQ(kitchen_test::LevelSlider(game).maxValue(), 400);
  EXPECT_EQ(kitchen_test::LevelSlider(game).value(), 10);
}

TEST(CookingLevel, TopLevelShowsAFullBarAndKeepsCollecting) {
  GameHarness game(SavedHatLevel(21, "ru", 999999000.0f));
  auto& clh = game.Get<CoockingLevelHandler>();
  auto& slider = kitchen_test::LevelSlider(game);
  EXPECT_EQ(slider.maxValue(), 1000000000.0f);
  clh.IncrExp(2000);
  EXPECT_EQ(clh.hat_lvl, 22);
  EXPECT_EQ(game.prefs().GetInt(game::kHatLevel), 22);
  EXPECT_EQ(game.FieldText("CoockingLevelHandler", "hat_lvl_text"), "Уровень 22");
  EXPECT_EQ(slider.maxValue(), slider.value());
  // Read back instead of written as 1000: floats near a billion are 64 apart, so the seeded
  // 999999000 is held as 999998976 and the surplus is not a round number.
  const float before = clh.hat_lvl_exp;
  clh.IncrExp(5000);
  EXPECT_EQ(clh.hat_lvl, 22) << "no level beyond the top";
  EXPECT_EQ(clh.hat_lvl_exp, before + 5000);
  EXPECT_EQ(slider.maxValue(), slider.value());

  game.Relaunch();
  EXPECT_EQ(game.Get<CoockingLevelHandler>().hat_lvl, 22);
  EXPECT_EQ(kitchen_test::LevelSlider(game).maxValue(), kitchen_test::LevelSlider(game).value());
  // An empty bar with 0 of 0 would also pass the equality above, so the value must be positive
  // too.
  EXPECT_GT(kitchen_test::LevelSlider(game).value(), 0);
}

TEST(CookingLevel, SavedLevelsOutsideTheTableDoNotBreakTheBar) {
  {
    // A saved level above the top is kept as it is, gains no further level from experience and
    // draws a full bar like the top level.
    GameHarness above(SavedHatLevel(40, "ru", 7));
    auto& clh = above.Get<CoockingLevelHandler>();
    clh.IncrExp(3);
    EXPECT_EQ(clh.hat_lvl, 40);
    EXPECT_EQ(kitchen_test::LevelSlider(above).maxValue(),
              kitchen_test::LevelSlider(above).value());
  }
  // A negative level is read as 0, with that level's threshold of 10, and can rise again from
  // there.
  GameHarness below(SavedHatLevel(-3));
  auto& clh = below.Get<CoockingLevelHandler>();
  EXPECT_EQ(clh.hat_lvl, 0);
  EXPECT_EQ(kitchen_test::LevelSlider(below).maxValue(), 10);
  clh.IncrExp(10);
  EXPECT_EQ(clh.hat_lvl, 1);
}

}  // namespace
