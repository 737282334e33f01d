// The ad components in the real scene, with the fake ad service answering.
#include <gtest/gtest.h>

#include <functional>

#include "game/ads/show_interstitial.h"
#include "game/ads/wath_video.h"
#include "platform/ui/button.h"
#include "support/game_harness.h"

namespace {

using platform::AdCompletion;
using Req = platform::FakeAdService::Request;
using testing_support::GameHarness;
using testing_support::HarnessOptions;

constexpr const char* kVideoButton = "MainScreen/VideoX2Button";

// Finds the button through the component's own field, to read its interactable flag. The result is
// dereferenced at once, so the scene must have that field wired to an object with a Button.
platform::Button& VideoButton(GameHarness& g) {
  return *g.Field("WathVideo", "_showAdButton").GetComponent<platform::Button>();
}

// Two different ids show that the id sent comes from the scene options and is no constant.
// Initialise must be the first request; the two loads are only counted, so their order is left
// free.
TEST(Ads, StartInitialisesWithTheConfiguredGameIdThenLoadsBothPlacements) {
  for (const char* id : {"1234567", "7654321"}) {
    HarnessOptions o;
    o.scene.ad_game_id = id;
    GameHarness g(o);
    const auto& req = g.ads().requests();
    // An ASSERT, since req[0] is read next. The three requests are one initialise and two loads.
    ASSERT_GE(req.size(), 3u);
    EXPECT_EQ(req[0].kind, Req::Initialize);
    EXPECT_EQ(req[0].arg, id);
    EXPECT_FALSE(req[0].test_mode);
    EXPECT_EQ(g.ads().CountOf(Req::Load, "inter"), 1u);
    EXPECT_EQ(g.ads().CountOf(Req::Load, "Rewarded_Android"), 1u);
  }
}

// The bonus hangs on the press, not on the video: no show answer is sent here, and RewardedEnded
// is already 1 right after the click, with no frame in between.
TEST(Ads, RewardedVideoButtonEnablesOnLoadAndGivesTheBonusAtOnce) {
  GameHarness g;
  EXPECT_FALSE(VideoButton(g).interactable());
  g.Frames(1);  // the load answer arrives
  ASSERT_TRUE(VideoButton(g).interactable());
  EXPECT_EQ(g.prefs().GetInt("RewardedEnded"), 0);

  ASSERT_TRUE(g.Click(kVideoButton));
  EXPECT_FALSE(VideoButton(g).interactable());
  EXPECT_EQ(g.ads().CountOf(Req::Show, "Rewarded_Android"), 1u);
  EXPECT_EQ(g.prefs().GetInt("RewardedEnded"), 1);
  // Disabled for the rest of the scene: a second click asks for nothing.
  EXPECT_FALSE(g.Click(kVideoButton));
  EXPECT_EQ(g.ads().CountOf(Req::Show, "Rewarded_Android"), 1u);
}

TEST(Ads, RewardedLoadFailureGivesTheBonusAndLeavesTheButtonDisabled) {
  HarnessOptions o;
  // Leaves the load requests unanswered, so the failure sent below is the first load answer the
  // component gets.
  o.auto_load_ads = false;
  GameHarness g(o);
  g.ads().AnswerLoaded("Rewarded_Android", false);
  g.Frames(1);
  EXPECT_EQ(g.prefs().GetInt("RewardedEnded"), 1);
  EXPECT_FALSE(VideoButton(g).interactable());
}

TEST(Ads, RewardedShowFailureGivesTheBonusSkipGivesNothingMore) {
  GameHarness g;
  g.Frames(1);
  g.Click(kVideoButton);
  // The click has already set the key to 1, so it is cleared here; otherwise neither of the next
  // two answers could be seen to change it or leave it alone.
  g.prefs().SetInt("RewardedEnded", 0);  // stands for the bonus having ended meanwhile
  g.ads().AnswerShown("Rewarded_Android", AdCompletion::Skipped);
  // Delivers the queued answer without running a game frame, so the key is read just as the answer
  // left it.
  g.engine().ads().DispatchPending(0);
  EXPECT_EQ(g.prefs().GetInt("RewardedEnded"), 0);
  g.ads().AnswerShowFailed("Rewarded_Android");
  g.engine().ads().DispatchPending(0);
  EXPECT_EQ(g.prefs().GetInt("RewardedEnded"), 1);
}

// ShowAd does not depend on how the load went: two calls after a failed load make two show
// requests.
TEST(Ads, InterstitialShowsEveryTimeItIsAskedEvenAfterALoadFailure) {
  HarnessOptions o;
  o.auto_load_ads = false;
  GameHarness g(o);
  g.ads().AnswerLoaded("inter", false);
  g.Frames(1);
  EXPECT_TRUE(g.LogContains("Error loading Ad Unit: inter - NoFill - "));
  g.Call("ShowInterstitial.ShowAd");
  g.Call("ShowInterstitial.ShowAd");
  EXPECT_EQ(g.ads().CountOf(Req::Show, "inter"), 2u);
}


// Every answer of the service leaves its line in the debug log, worded as the ad components word
// them; the answers themselves change nothing else here.
TEST(Ads, EachAnswerWritesItsDebugLine) {
  struct Case {
    const char* what;
    std::function<void(GameHarness&)> answer;
    const char* line;
  } cases[] = {
      {"init failed", [](GameHarness& g) { g.ads().AnswerInitialized(false); },
       "InternalError - fake failure"},
      {"interstitial loaded", [](GameHarness& g) { g.ads().AnswerLoaded("inter"); }, "Ad loaded"},
      {"interstitial load failed", [](GameHarness& g) { g.ads().AnswerLoaded("inter", false); },
       "Error loading Ad Unit: inter - NoFill - fake no fill"},
      {"interstitial show failed",
       [](GameHarness& g) {
         g.Call("ShowInterstitial.ShowAd");
         g.ads().AnswerShowFailed("inter");
       },
       "Error showing Ad Unit inter: NotReady - fake show failure"},
      {"interstitial shown",
       [](GameHarness& g) {
         g.Call("ShowInterstitial.ShowAd");
         g.ads().AnswerShown("inter", AdCompletion::Unknown);
       },
       "Ad shown"},
      {"video loaded", [](GameHarness& g) { g.ads().AnswerLoaded("Rewarded_Android"); },
       "Ad Loaded: Rewarded_Android"},
      {"video load failed",
       [](GameHarness& g) { g.ads().AnswerLoaded("Rewarded_Android", false); },
       "Error loading Ad Unit Rewarded_Android: NoFill - fake no fill"},
      {"video show failed",
       [](GameHarness& g) {
         g.Call("WathVideo.ShowAd");
         g.ads().AnswerShowFailed("Rewarded_Android");
       },
       "Error showing Ad Unit Rewarded_Android: NotReady - fake show failure"},
  };
  // Each case gets a new game with automatic answers off, so its log holds no line from an earlier
  // case or from a successful load.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HarnessOptions o;
    o.auto_load_ads = false;
    GameHarness g(o);
    EXPECT_TRUE(g.LogContains("Loading Ad: inter"));
    EXPECT_TRUE(g.LogContains("Loading Ad: Rewarded_Android"));
    // The line must be absent before the answer; only then does finding it afterwards prove that
    // the answer wrote it.
    EXPECT_FALSE(g.LogContains(c.line));
    c.answer(g);
    g.Frames(1);
    EXPECT_TRUE(g.LogContains(c.line));
  }
}

TEST(Ads, AnInterstitialIsAskedForOnEveryLevelUpFromLevelSixOn) {
  HarnessOptions o;
  o.before_boot = [](platform::PreferencesStore& p, platform::DataDirectory&) {
    p.SetInt("HatLevel", 4);
  };
  GameHarness g(o);
  g.Frames(1);
  // Thresholds of levels 4 to 8: 250, 400, 750, 1000, 1500.
  struct Step {
    // Experience added, the level it leads to, and the running total of shows. From level 6, 750
    // reaches 7 and brings the first show, while reaching 5 and 6 brings none. At level 8, 1499 is
    // one short of 1500, so level and total stay, and 1 more gives level 9 and the third show.
    int exp;
    int level_after;
    std::size_t shows;
  } steps[] = {{250, 5, 0}, {400, 6, 0}, {750, 7, 1}, {1000, 8, 2}, {1499, 8, 2}, {1, 9, 3}};
  for (const Step& s : steps) {
    g.Call("CoockingLevelHandler.IncrExp", s.exp);
    EXPECT_EQ(g.prefs().GetInt("HatLevel"), s.level_after);
    EXPECT_EQ(g.ads().CountOf(Req::Show, "inter"), s.shows) << s.level_after;
  }
  EXPECT_TRUE(g.LogContains("Showing Ad: inter"));
  g.ads().AnswerShown("inter", AdCompletion::Skipped);
  g.Frames(1);
  EXPECT_TRUE(g.LogContains("Ad shown"));
}

// While the double drops run, the video would give nothing: its button is not offered, and it is
// back (as it was left) when the bonus ends.
TEST(Ads, TheVideoIsNotOfferedWhileTheBonusRuns) {
  GameHarness g;
  g.Frames(1);
  ASSERT_TRUE(g.Active(kVideoButton));
  ASSERT_TRUE(VideoButton(g).interactable());
  g.Call("BonusHandler.BonusClicked");
  g.Frames(1);
  // The object itself is hidden while the bonus runs; its interactable flag is a separate state,
  // checked at the end.
  EXPECT_FALSE(g.Active(kVideoButton));
  EXPECT_FALSE(g.Click(kVideoButton));
  EXPECT_EQ(g.ads().CountOf(Req::Show, "Rewarded_Android"), 0u);
  // Long enough for the bonus to run out. The ASSERT after it makes sure of that before the button
  // is looked at.
  g.Wait(61);
  ASSERT_EQ(g.prefs().GetInt("RewardedEnded"), 0) << "the bonus is over";
  EXPECT_TRUE(g.Active(kVideoButton));
  EXPECT_TRUE(VideoButton(g).interactable()) << "the video was never watched";
}

}  // namespace
