// LocalAdService: the desktop game's offline ad stand-in, driven by frames as the engine drives it.
#include "platform/ads/local_ad_service.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::AdCompletion;
using platform::LocalAdService;

// A listener of all three kinds that writes down what reaches it, in order.
struct Recorder : platform::AdInitListener, platform::AdLoadListener, platform::AdShowListener {
  // Holds one line of text per callback in arrival order, so a single comparison checks which
  // callbacks came, for which unit and in what sequence.
  std::vector<std::string> events;
  void OnInitializationComplete() override { events.push_back("init"); }
  void OnInitializationFailed(platform::AdInitError, const std::string&) override {
    events.push_back("init-failed");
  }
  void OnAdLoaded(const std::string& unit) override { events.push_back("loaded " + unit); }
  void OnAdFailedToLoad(const std::string& unit, platform::AdLoadError e,
                        const std::string&) override {
    events.push_back("load-failed " + unit + " " + platform::ToString(e));
  }
  void OnShowFailure(const std::string& unit, platform::AdShowError e,
                     const std::string&) override {
    events.push_back("show-failed " + unit + " " + platform::ToString(e));
  }
  void OnShowStart(const std::string& unit) override { events.push_back("start " + unit); }
  void OnShowClick(const std::string& unit) override { events.push_back("click " + unit); }
  void OnShowComplete(const std::string& unit, AdCompletion c) override {
    events.push_back("complete " + unit + " " + platform::ToString(c));
  }
  // Returns the lines gathered so far and leaves the list empty, so each check covers only what
  // arrived since the previous Take.
  std::vector<std::string> Take() { return std::exchange(events, {}); }
};

constexpr double kFrame = 1.0 / 60;

class LocalAdServiceTest : public ::testing::Test {
 protected:
  // Runs `seconds` of frames.
  void Run(double seconds) {
    // Rounds to the nearest whole frame before looping: 2.9 seconds is 174 frames. Without the
    // added 0.5, a quotient that lands just under a whole number would lose a frame to truncation.
    for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5); ++i) ads.DispatchPending(kFrame);
  }
  // Brings the service to the point where both units can be shown. One second of frames outlasts
  // both loads, and Take empties the recorder, so a test that calls this starts with no events of
  // its own.
  void LoadBoth() {
    ads.Initialize("1234567", false, &r);
    ads.Load("inter", &r);
    ads.Load("Rewarded_Android", &r);
    Run(1);
    ASSERT_EQ(r.Take(), (std::vector<std::string>{"init", "loaded inter", "loaded Rewarded_Android"}));
  }
  LocalAdService ads;
  Recorder r;
};

// Initialize and Load only queue their answers. The first frame delivers "init" and nothing else,
// because the load still needs more time; thirty further frames are enough for it.
TEST_F(LocalAdServiceTest, CallbacksArriveOnlyFromDispatchAndLoadsTakeTheirTime) {
  ads.Initialize("7654321", false, &r);
  ads.Load("inter", &r);
  EXPECT_TRUE(r.events.empty());  // nothing from inside the calls
  EXPECT_EQ(ads.game_id(), "7654321");
  ads.DispatchPending(kFrame);
  EXPECT_EQ(r.Take(), std::vector<std::string>{"init"});
  // IsLoaded must agree with the callbacks: false while the load is pending, true once "loaded"
  // has been reported.
  EXPECT_FALSE(ads.IsLoaded("inter"));
  Run(0.5);
  EXPECT_EQ(r.Take(), std::vector<std::string>{"loaded inter"});
  EXPECT_TRUE(ads.IsLoaded("inter"));
}

// Neither failure waits out a load time: one frame delivers both, in the order of the calls. A
// unit whose load failed counts as not ready, and the refused show leaves no card up.
TEST_F(LocalAdServiceTest, LoadBeforeInitialiseAndShowOfAnUnloadedUnitFail) {
  ads.Load("inter", &r);
  ads.Show("inter", &r);
  ads.DispatchPending(kFrame);
  EXPECT_EQ(r.Take(), (std::vector<std::string>{"load-failed inter InitializeFailed",
                                                "show-failed inter NotReady"}));
  EXPECT_FALSE(ads.showing());
}

TEST_F(LocalAdServiceTest, InterstitialClosesByItselfAfterThreeSeconds) {
  LoadBoth();
  ads.Show("inter", &r);
  // The card exists as soon as Show returns, while the "start" callback still has to wait for the
  // next frame.
  ASSERT_TRUE(ads.overlay());
  EXPECT_FALSE(ads.overlay()->rewarded);
  EXPECT_TRUE(ads.showing());
  ads.DispatchPending(kFrame);
  EXPECT_EQ(r.Take(), std::vector<std::string>{"start inter"});
  // One frame plus 174 makes about 2.92 seconds, just short of the three. The 12 frames after that
  // bring it to about 3.12, past the end.
  Run(2.9);
  EXPECT_TRUE(ads.showing());
  EXPECT_GT(ads.overlay()->seconds_left, 0);
  Run(0.2);
  EXPECT_FALSE(ads.showing());
  // Closing by timeout happens inside a dispatch, so the completion arrives within the same run of
  // frames and needs no extra one.
  EXPECT_EQ(r.Take(), std::vector<std::string>{"complete inter Completed"});
  // The placeholder stays loaded: the next level-up shows a card again.
  ads.Show("inter", &r);
  EXPECT_TRUE(ads.showing());
}

// An interstitial needs no Skip button: a click at an arbitrary point ends it. The card goes down
// within the click itself, but its completion is queued like every other callback here, and no
// "click" event is recorded.
TEST_F(LocalAdServiceTest, ClickClosesInterstitialAtOnceAsSkipped) {
  LoadBoth();
  ads.Show("inter", &r);
  Run(1);
  ads.OverlayClickedAt(10, 10);
  EXPECT_FALSE(ads.showing());
  EXPECT_EQ(r.Take(), std::vector<std::string>{"start inter"});  // completion waits for a frame
  ads.DispatchPending(kFrame);
  EXPECT_EQ(r.Take(), std::vector<std::string>{"complete inter Skipped"});
}

TEST_F(LocalAdServiceTest, RewardedCountsDownAndCompletesUnlessSkipped) {
  LoadBoth();
  ads.Show("Rewarded_Android", &r);
  ASSERT_TRUE(ads.overlay());
  // A copy, because the place of the Skip button is used again further down, after this card has
  // closed and a second one has been shown.
  const platform::AdOverlay card = *ads.overlay();
  EXPECT_TRUE(card.rewarded);
  EXPECT_FLOAT_EQ(card.seconds_left, 5);
  Run(2);
  EXPECT_NEAR(ads.overlay()->seconds_left, 3, 0.05);
  // A click beside the Skip button does not close a rewarded card.
  ads.OverlayClickedAt(card.skip_button.x - 20, card.skip_button.y - 20);
  EXPECT_TRUE(ads.showing());
  // Together with the two seconds before, this makes 5.1, just past the card's five. The click
  // beside the button must not have shortened or restarted the countdown.
  Run(3.1);
  EXPECT_FALSE(ads.showing());
  EXPECT_EQ(r.Take(), (std::vector<std::string>{"start Rewarded_Android",
                                                "complete Rewarded_Android Completed"}));

  // The unit is shown a second time without another Load. Only one of the five seconds passes
  // before the click, so the ending can come only from the Skip button.
  ads.Show("Rewarded_Android", &r);
  Run(1);
  ads.OverlayClickedAt(card.skip_button.cx(), card.skip_button.cy());
  EXPECT_FALSE(ads.showing());
  ads.DispatchPending(kFrame);
  EXPECT_EQ(r.Take(), (std::vector<std::string>{"start Rewarded_Android",
                                                "complete Rewarded_Android Skipped"}));
}

TEST_F(LocalAdServiceTest, SecondShowWhileACardIsUpFails) {
  LoadBoth();
  ads.Show("Rewarded_Android", &r);
  // The refusal is reported to the listener of the second show and leaves the first card as it
  // was, which the last check confirms through its rewarded flag.
  ads.Show("inter", &r);
  ads.DispatchPending(kFrame);
  EXPECT_EQ(r.Take(), (std::vector<std::string>{"start Rewarded_Android",
                                                "show-failed inter AlreadyShowing"}));
  EXPECT_TRUE(ads.overlay()->rewarded);
}

TEST_F(LocalAdServiceTest, ForgottenListenerGetsNothingButTheCardStillCloses) {
  LoadBoth();
  ads.Show("Rewarded_Android", &r);
  ads.Load("inter", &r);
  // Recorder has three listener bases, and a pointer to one of them need not equal the address of
  // the whole object. The dynamic_cast to void yields the start of the complete object, one
  // address that stands for all three roles.
  ads.Forget(dynamic_cast<const void*>(static_cast<platform::AdShowListener*>(&r)));
  // Both the "start" and the "loaded" callbacks are still pending when the listener is forgotten,
  // and neither may arrive. Six seconds outlast the five of the rewarded card, which must close
  // without anyone listening.
  Run(6);
  EXPECT_FALSE(ads.showing());
  EXPECT_TRUE(r.events.empty());
}

}  // namespace

namespace {

// The cards are worded in one language, the one the player has chosen at the moment of the show.
TEST(LocalAdServiceCards, SpeakThePlayersLanguage) {
  struct Case {
    bool english;
    const char* badge;
    const char* inter_title;
    const char* inter_caption;
    const char* video_title;
    const char* video_caption;
    const char* skip;
  } cases[] = {
      {false, "Реклама", "Реклама", "Здесь могла быть реклама", "Видео с наградой", "Награда через",
       "Пропустить"},
      {true, "AD", "Advertisement", "An ad would be here", "Rewarded video", "Reward in", "Skip"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.english);
    // Starts as the opposite language, so wording picked at construction or at load time would
    // fail the checks. It is declared before the service because the settings hold a reference to
    // it, and locals are destroyed in reverse order.
    bool english = !c.english;  // changed before the shows: the card reads it then
    LocalAdService::Settings settings;
    settings.english = [&english] { return english; };
    LocalAdService ads(settings);
    Recorder r;
    ads.Initialize("1234567", false, &r);
    ads.Load("inter", &r);
    ads.Load("Rewarded_Android", &r);
    for (int i = 0; i < 60; ++i) ads.DispatchPending(kFrame);
    english = c.english;

    ads.Show("inter", &r);
    ASSERT_TRUE(ads.overlay());
    EXPECT_EQ(ads.overlay()->badge, c.badge);
    EXPECT_EQ(ads.overlay()->title, c.inter_title);
    EXPECT_EQ(ads.overlay()->caption, c.inter_caption);
    // Takes the interstitial down first; otherwise the rewarded show that follows would be refused
    // as already showing.
    ads.OverlayClicked(false);

    ads.Show("Rewarded_Android", &r);
    ASSERT_TRUE(ads.overlay());
    EXPECT_EQ(ads.overlay()->title, c.video_title);
    EXPECT_EQ(ads.overlay()->caption, c.video_caption);
    EXPECT_EQ(ads.overlay()->skip_caption, c.skip);
  }
  // Without a say, the cards are Russian, as the game is by default.
  LocalAdService plain;
  Recorder r;
  plain.Initialize("1234567", false, &r);
  plain.Load("inter", &r);
  for (int i = 0; i < 60; ++i) plain.DispatchPending(kFrame);
  plain.Show("inter", &r);
  ASSERT_TRUE(plain.overlay());
  EXPECT_EQ(plain.overlay()->title, "Реклама");
}

}  // namespace

// With a lead-in the interstitial's card goes up only after it (the game's level-up flourish
// plays first), and its own three seconds start then; a rewarded card has none.
TEST(LocalAdServiceLead, TheInterstitialCardWaitsForItsLeadAndClicksMeanwhileAreNotItsOwn) {
  LocalAdService::Settings s;
  s.interstitial_lead_seconds = 1.2;
  LocalAdService ads(s);
  Recorder r;
  auto run = [&](double seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5); ++i) ads.DispatchPending(kFrame);
  };
  ads.Initialize("1234567", false, &r);
  ads.Load("inter", &r);
  ads.Load("Rewarded_Android", &r);
  run(1);
  // Drops the init and load events, so that the later checks see only what the shows cause.
  r.Take();

  ads.Show("inter", &r);
  // The show counts as running from the call on, although there is no overlay to draw until the
  // lead is over.
  EXPECT_TRUE(ads.showing()) << "a second show is refused meanwhile";
  run(1.0);
  EXPECT_FALSE(ads.overlay().has_value());
  ads.OverlayClicked(false);  // a click during the lead goes to the game, not to the card
  EXPECT_TRUE(r.Take().empty());
  run(0.3);
  ASSERT_TRUE(ads.overlay().has_value());
  // 1.0 and 0.3 seconds have passed, 0.1 more than the lead of 1.2, so about 2.9 of the three
  // remain. The tolerance is slightly more than one frame. Had the countdown begun at Show, only
  // about 1.7 would be left.
  EXPECT_NEAR(ads.overlay()->seconds_left, 2.9f, 0.02f) << "its countdown starts when it is up";
  EXPECT_EQ(r.Take(), (std::vector<std::string>{"start inter"}));
  run(3.1);
  EXPECT_EQ(r.Take(), (std::vector<std::string>{"complete inter Completed"}));

  ads.Show("Rewarded_Android", &r);
  EXPECT_TRUE(ads.overlay().has_value()) << "a rewarded card is up at once";
}
