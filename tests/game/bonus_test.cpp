// The double-production bonus: the pop-up button, the countdown badge, the multiplier key, and a
// running bonus across restarts.
#include <gtest/gtest.h>

#include <limits>

#include "game/data/keys.h"
#include "game/shell/bonus_handler.h"
#include "shell_support.h"

namespace {

using game::BonusHandler;
using testing_support::GameHarness;
using testing_support::HarnessOptions;

constexpr const char* kButton = "MainScreen/BonusButton";
constexpr float kStep = 0.05f;  // frames of 50 ms keep the long waits quick

HarnessOptions WithBonusSeconds(float u0) {
  HarnessOptions o;
  o.before_boot = [u0](platform::PreferencesStore& p, platform::DataDirectory&) {
    p.SetFloat(game::RestartUpgradeKey(0), u0);
  };
  return o;
}

std::string Countdown(GameHarness& g) {
  return g.FieldText("BonusHandler", "activated_bonus_x2_timer_text");
}
bool Badge(GameHarness& g) { return g.Field("BonusHandler", "activated_bonus_x2_image").activeSelf(); }

// Runs frames until the bonus button shows (or `limit` seconds pass); the seconds it took.
double UntilButton(GameHarness& g, double limit = 200) {
  double t = 0;
  while (!g.Active(kButton) && t < limit) {
    g.Frames(1, kStep);
    t += kStep;
  }
  return t;
}

TEST(Bonus, CountdownTextPadsTheSecondsToTwoDigits) {
  struct Case {
    float seconds;
    const char* text;
  } cases[] = {{65.5f, "1:05"}, {59.7f, "0:59"}, {60, "1:00"}, {5.2f, "0:05"}, {0.4f, "0:00"},
               {360, "6:00"}, {70, "1:10"}};
  for (const Case& c : cases) EXPECT_EQ(BonusHandler::CountdownText(c.seconds), c.text) << c.seconds;
}

// Several seeds, so the waits are drawn from across their ranges.
TEST(Bonus, FirstStartCreatesTheKeysAndTheButtonComesAndGoes) {
  for (uint64_t seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    HarnessOptions o;
    o.seed = seed;
    GameHarness g(o);
    EXPECT_EQ(g.prefs().GetInt(game::kIsX2BonusActive), 0);
    EXPECT_EQ(g.prefs().GetInt(game::kAdProdsMultiplier), 1);
    EXPECT_EQ(g.prefs().GetFloat(game::kX2BonusTimer), 60.0f);
    EXPECT_EQ(g.prefs().TypeOf(game::kRewardedEnded), platform::PrefType::Int);
    EXPECT_FALSE(g.Active(kButton));
    EXPECT_FALSE(Badge(g));

    const double first = UntilButton(g);
    EXPECT_GE(first, 25);
    EXPECT_LE(first, 39.2);
    // Inside its area.
    EXPECT_GE(g.Object(kButton).WorldX(), 60);
    EXPECT_LE(g.Object(kButton).WorldX(), 480);
    EXPECT_GE(g.Object(kButton).WorldY(), 180);
    EXPECT_LE(g.Object(kButton).WorldY(), 720);

    double up = 0;
    while (g.Active(kButton) && up < 20) {
      g.Frames(1, kStep);
      up += kStep;
    }
    EXPECT_GE(up, 4);
    EXPECT_LE(up, 6.2);
    // Not tapped: it comes back 20 to 99 seconds later.
    const double again = UntilButton(g);
    EXPECT_GE(again, 20);
    EXPECT_LE(again, 99.2);
    EXPECT_EQ(g.prefs().GetInt(game::kRewardedEnded), 0);
  }
}

TEST(Bonus, CatchingTheButtonDoublesDropsForAMinute) {
  GameHarness g;
  UntilButton(g);
  ASSERT_TRUE(g.Tap(kButton));  // a finger on it, above whatever lies under it
  EXPECT_FALSE(g.Active(kButton));
  EXPECT_TRUE(Badge(g));
  EXPECT_EQ(g.prefs().GetInt(game::kIsX2BonusActive), 1);
  EXPECT_EQ(g.prefs().GetInt(game::kRewardedEnded), 1);

  g.Frames(1);
  EXPECT_EQ(Countdown(g), "0:59");
  EXPECT_EQ(g.prefs().GetInt(game::kAdProdsMultiplier), 2);
  g.Wait(30, kStep);
  EXPECT_EQ(Countdown(g), "0:29");
  EXPECT_NEAR(g.prefs().GetFloat(game::kX2BonusTimer), 30, 0.2);
  // The next appearance waits 100 to 119 seconds after a tap, so it cannot come during the bonus.
  EXPECT_FALSE(g.Active(kButton));

  g.Wait(29.8, kStep);
  EXPECT_EQ(g.prefs().GetInt(game::kAdProdsMultiplier), 2);
  g.Wait(0.5, kStep);
  EXPECT_EQ(g.prefs().GetInt(game::kAdProdsMultiplier), 1);
  EXPECT_EQ(g.prefs().GetInt(game::kIsX2BonusActive), 0);
  EXPECT_EQ(g.prefs().GetInt(game::kRewardedEnded), 0);
  EXPECT_EQ(g.prefs().GetFloat(game::kX2BonusTimer), 60.0f);
  EXPECT_FALSE(Badge(g));
}

TEST(Bonus, ASecondTapDoesNotLengthenTheBonus) {
  GameHarness g;
  g.Call("BonusHandler.BonusClicked");
  g.Wait(20, kStep);
  g.Call("BonusHandler.BonusClicked");
  g.Wait(20, kStep);
  EXPECT_NEAR(g.prefs().GetFloat(game::kX2BonusTimer), 20, 0.2);
}

TEST(Bonus, UpgradeZeroLengthensTheBonus) {
  GameHarness g(WithBonusSeconds(10));
  g.Call("BonusHandler.BonusClicked");
  g.Frames(1);
  EXPECT_EQ(Countdown(g), "1:09");
  g.Wait(69.8, kStep);
  EXPECT_EQ(g.prefs().GetInt(game::kAdProdsMultiplier), 2);
  g.Wait(0.5, kStep);
  EXPECT_EQ(g.prefs().GetInt(game::kAdProdsMultiplier), 1);
}

// After a tap the button waits 100 to 119 seconds plus the seconds of upgrade 0 before it shows
// again.
TEST(Bonus, AfterATapTheButtonComesBackLater) {
  for (float u0 : {0.0f, 10.0f}) {
    SCOPED_TRACE(u0);
    GameHarness g(WithBonusSeconds(u0));
    UntilButton(g);
    ASSERT_TRUE(g.Tap(kButton));
    const double again = UntilButton(g, 300);
    EXPECT_GE(again, u0 + 100);
    EXPECT_LE(again, u0 + 119.2);
  }
}

// The bonus goes on after a restart with the time it had left: the seconds of upgrade 0 are part
// of its length once, not added again on every start.
TEST(Bonus, ARunningBonusSurvivesRestartsWithoutStretching) {
  GameHarness g(WithBonusSeconds(10));
  g.Call("BonusHandler.BonusClicked");
  g.Wait(40, kStep);  // 30 of its 70 seconds left
  for (int restart = 0; restart < 3; ++restart) {
    g.Relaunch(120);  // time away does not count: the bonus runs while the game does
    EXPECT_TRUE(Badge(g)) << restart;
    g.Frames(1, kStep);
    EXPECT_EQ(Countdown(g), "0:29") << restart;
    EXPECT_NEAR(g.prefs().GetFloat(game::kX2BonusTimer), 30, 0.2) << restart;
  }
  g.Wait(29.6, kStep);
  EXPECT_EQ(g.prefs().GetInt(game::kAdProdsMultiplier), 2);
  g.Wait(0.5, kStep);
  EXPECT_EQ(g.prefs().GetInt(game::kAdProdsMultiplier), 1);
  // Idle again: the next bonus has its full 70 seconds.
  g.Relaunch();
  g.Call("BonusHandler.BonusClicked");
  g.Frames(1, kStep);
  EXPECT_EQ(Countdown(g), "1:09");
}

TEST(Bonus, TheRewardedVideoStartsTheCountdownWithoutATap) {
  GameHarness g;
  g.Frames(1);  // the video loads
  ASSERT_TRUE(g.Click("MainScreen/VideoX2Button"));
  g.Frames(1);
  EXPECT_EQ(Countdown(g), "0:59");
  EXPECT_TRUE(Badge(g));
  EXPECT_EQ(g.prefs().GetInt(game::kIsX2BonusActive), 0);
  EXPECT_EQ(g.prefs().GetInt(game::kAdProdsMultiplier), 2);
  // Watched to the end: "RewardedEnded" is written 1 again, which changes nothing.
  g.Wait(10, kStep);
  g.ads().AnswerShown("Rewarded_Android", platform::AdCompletion::Completed);
  g.Frames(1, kStep);
  EXPECT_NEAR(g.prefs().GetFloat(game::kX2BonusTimer), 50 - kStep, 0.2);

  // After a restart the badge is hidden at start (no tap made it active) and back by the first
  // frame.
  g.Relaunch();
  EXPECT_FALSE(Badge(g));
  g.Frames(1);
  EXPECT_TRUE(Badge(g));
}


TEST(Bonus, AnUpgradeValueThatIsNotANumberDoesNotMakeTheBonusEndless) {
  GameHarness g(WithBonusSeconds(std::numeric_limits<float>::quiet_NaN()));
  g.Call("BonusHandler.BonusClicked");
  g.Frames(1);
  EXPECT_EQ(Countdown(g), "0:59");
  g.Wait(60.5, kStep);
  EXPECT_EQ(g.prefs().GetInt(game::kAdProdsMultiplier), 1);
  EXPECT_FALSE(Badge(g));
}

}  // namespace
