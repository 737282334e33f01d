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
  o.no_ads = true;
  EXPECT_EQ(SessionConfig::From(o, /*windowed=*/true).ads, AdMode::Disabled);

  TempDir dir;
  SessionConfig c = ConfigIn(dir);
  c.ads = AdMode::Disabled;
  std::string error;
  auto disabled = GameSession::Open(c, &error);
  ASSERT_TRUE(disabled) << error;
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
  session->prefs().SetInt("SessionTestKey", 9);
  game::LangChanger::lang_changed = true;  // a static: belongs to the process
  const auto before = session->clock().Now();

  ASSERT_TRUE(session->Relaunch(90, &error)) << error;
  EXPECT_TRUE(session->running());
  EXPECT_EQ(session->prefs().GetInt("SessionTestKey"), 9);
  EXPECT_FALSE(game::LangChanger::lang_changed);
  EXPECT_EQ(session->clock().Now().SecondsSince(before), 90);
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
  session->RunFor(0.025);  // one whole frame and a short one
  EXPECT_EQ(session->engine().frame_count(), 122u);
  EXPECT_NEAR(session->engine().time(), 2.025, 1e-4);
  session->Quit();
  EXPECT_FALSE(session->running());
  session->RunFor(1);
  EXPECT_EQ(session->engine().frame_count(), 122u);
}

}  // namespace
