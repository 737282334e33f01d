// GameSession: the services of one process on a data directory, and what a relaunch keeps.
#include "app/game_session.h"

#include <gtest/gtest.h>

#include <fstream>

#include "game/shell/lang_changer.h"
#include "platform/ads/disabled_ad_service.h"
#include "platform/ads/local_ad_service.h"
#include "support/game_harness.h"

namespace {

using app::AdMode;
using app::GameSession;
using app::SessionConfig;
using testing_support::TempDir;

// Drives a whole session against a throwaway data directory: opening it, booting, stepping frames,
// relaunching and quitting. The tests that open a session start from the config built here, which
// names a folder below the temporary one without creating it, turns the log level off and gives
// the clock a fixed start. Open hands back an empty pointer and fills the error text on failure,
// so a session is checked before use, and Boot comes before frames are run. The last test swaps
// the ad service across a relaunch and compares the events a listener records.
SessionConfig ConfigIn(const TempDir& dir) {
  SessionConfig c;
  c.data_dir = dir.path() / "data";
  c.log_level = platform::LogLevel::Off;
  c.capture_log = true;
  c.fake_clock_start = platform::LocalTime{};
  return c;
}

TEST(GameSession, CommandLinePicksTheAdService) {
  app::AppOptions o;
  EXPECT_EQ(SessionConfig::From(o, /*windowed=*/true).ads, AdMode::Local);
  EXPECT_EQ(SessionConfig::From(o, /*windowed=*/false).ads, AdMode::Disabled);
  // The flag wins over the window: the windowed start that gave Local above now gives Disabled.
  o.no_ads = true;
  EXPECT_EQ(SessionConfig::From(o, /*windowed=*/true).ads, AdMode::Disabled);

  TempDir dir;
  SessionConfig c = ConfigIn(dir);
  c.ads = AdMode::Disabled;
  std::string error;
  auto disabled = GameSession::Open(c, &error);
  ASSERT_TRUE(disabled) << error;
  // The config holds only an enum, so the cast shows which concrete service Open built from it.
  EXPECT_NE(dynamic_cast<platform::DisabledAdService*>(&disabled->ads()), nullptr);
}

TEST(GameSession, TheAdGameIdReachesTheService) {
  TempDir dir;
  SessionConfig c = ConfigIn(dir);
  c.ads = AdMode::Local;
  c.ad_game_id = "7654321";
  std::string error;
  auto session = GameSession::Open(c, &error);
  ASSERT_TRUE(session) << error;
  session->Boot();
  session->RunFrame(1.0f / 60);
  auto* local = dynamic_cast<platform::LocalAdService*>(&session->ads());
  ASSERT_NE(local, nullptr);
  EXPECT_EQ(local->game_id(), "7654321");
}

TEST(GameSession, ADataDirectoryThatCannotBeMadeIsRefusedWithOneLine) {
  TempDir dir;
  // A regular file in the middle of the path makes creating the folder fail whatever the user's
  // permissions, even for root.
  std::ofstream(dir.path() / "file") << "not a directory";
  SessionConfig c = ConfigIn(dir);
  c.data_dir = dir.path() / "file" / "save";
  std::string error;
  EXPECT_FALSE(GameSession::Open(c, &error));
  EXPECT_NE(error.find("data directory"), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}

TEST(GameSession, RelaunchKeepsTheSaveAndResetsTheProcess) {
  TempDir dir;
  std::string error;
  auto session = GameSession::Open(ConfigIn(dir), &error);
  ASSERT_TRUE(session) << error;
  session->Boot();
  // One value goes to the store and one to memory, so the relaunch has to tell them apart: the
  // first must survive, the second must not.
  session->prefs().SetInt("SessionTestKey", 9);
  session->state().run.lang_changed = true;  // the run's state: belongs to the process
  const auto before = session->clock().Now();

  ASSERT_TRUE(session->Relaunch(90, &error)) << error;
  EXPECT_TRUE(session->running());
  EXPECT_EQ(session->prefs().GetInt("SessionTestKey"), 9);
  EXPECT_FALSE(session->state().run.lang_changed);
  EXPECT_EQ(session->clock().Now().SecondsSince(before), 90);
  // No Boot follows Relaunch here, so the relaunch itself must have loaded a scene.
  ASSERT_NE(session->engine().scene(), nullptr);
}

TEST(GameSession, RunForPlaysWholeFramesOfGameTime) {
  TempDir dir;
  std::string error;
  auto session = GameSession::Open(ConfigIn(dir), &error);
  ASSERT_TRUE(session) << error;
  session->Boot();
  session->RunFor(2);
  EXPECT_EQ(session->engine().frame_count(), 120u);
  EXPECT_NEAR(session->engine().time(), 2.0, 1e-4);
  // At 60 frames a second 0.025 s is 1.5 frames: one of 1/60 s and one of about 0.0083 s, which
  // takes the count from 120 to 122.
  session->RunFor(0.025);  // one whole frame and a short one
  EXPECT_EQ(session->engine().frame_count(), 122u);
  EXPECT_NEAR(session->engine().time(), 2.025, 1e-4);
  session->Quit();
  EXPECT_FALSE(session->running());
  // A running session would add 60 frames here; after Quit the count must stand still.
  session->RunFor(1);
  EXPECT_EQ(session->engine().frame_count(), 122u);
}

}  // namespace

namespace {

// Takes both listener roles so that load and show events land in one list, in the order they
// arrive. Error codes and messages are dropped.
struct RecordingListener final : platform::AdLoadListener, platform::AdShowListener {
  std::vector<std::string> events;
  void OnAdLoaded(const std::string& unit) override { events.push_back("loaded " + unit); }
  void OnAdFailedToLoad(const std::string& unit, platform::AdLoadError, const std::string&) override {
    events.push_back("load failed " + unit);
  }
  void OnShowFailure(const std::string& unit, platform::AdShowError, const std::string&) override {
    events.push_back("show failed " + unit);
  }
  void OnShowStart(const std::string& unit) override { events.push_back("start " + unit); }
  void OnShowClick(const std::string& unit) override { events.push_back("click " + unit); }
  void OnShowComplete(const std::string& unit, platform::AdCompletion c) override {
    events.push_back(std::string("complete ") + unit + " " + platform::ToString(c));
  }
};

// The ads a script can ask for: off (every request fails a frame later) or answering (loads
// succeed and shows complete a frame later); the choice belongs to the next process.
TEST(GameSession, ScriptAdModesAnswerAsTheySay) {
  TempDir dir;
  std::string error;
  auto session = GameSession::Open(ConfigIn(dir), &error);
  ASSERT_TRUE(session) << error;
  session->Boot();

  auto exercise = [&] {
    RecordingListener l;
    session->ads().Load("unit", &l);
    session->ads().DispatchPending(0.016);
    session->ads().Show("unit", &l);
    session->ads().DispatchPending(0.016);
    session->ads().DispatchPending(0.016);
    // The service was given the address of a local, so it must let go of it before the lambda
    // returns.
    session->ads().Forget(&l);
    return l.events;
  };
  // ConfigIn picks no ad mode, so this is the default. The show is tried although the load failed,
  // and must fail without a start event.
  auto off = exercise();
  ASSERT_EQ(off.size(), 2u);
  EXPECT_EQ(off[0], "load failed unit");
  EXPECT_EQ(off[1], "show failed unit");

  session->SetAdMode(AdMode::Fake);
  ASSERT_TRUE(session->Relaunch(0, &error)) << error;
  // The lambda asks the session for its ads on each call, so this run reaches the service in place
  // after the relaunch.
  auto answered = exercise();
  ASSERT_EQ(answered.size(), 3u);
  EXPECT_EQ(answered[0], "loaded unit");
  EXPECT_EQ(answered[1], "start unit");
  EXPECT_EQ(answered[2], std::string("complete unit ") + platform::ToString(platform::AdCompletion::Completed));
}

}  // namespace
