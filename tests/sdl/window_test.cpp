// The window loop end to end on SDL's dummy video driver (a window without a display): frames
// run, the scene is drawn, and the end of the window quits the game as a player would.
#include <gtest/gtest.h>

#include <cstdlib>

#include "game/data/keys.h"
#include "platform/prefs/preferences_store.h"
#include "platform/sdl/sdl_backend.h"
#include "support/game_harness.h"

namespace {

TEST(WindowLoop, RunsFramesAndQuitsThroughTheEngine) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  testing_support::GameHarness game;
  game.prefs().DeleteKey(game::kLastSession);  // the pause at quit writes it again
  bool asked_overlay = false;
  platform::sdl::WindowConfig config;
  config.width = 270;
  config.height = 480;
  config.max_frames = 20;
  platform::sdl::WindowConfig::Stats stats;
  config.stats = &stats;
  config.overlay = [&]() -> std::optional<platform::AdOverlay> {
    asked_overlay = true;
    return std::nullopt;
  };
  EXPECT_EQ(platform::sdl::RunWindow(game.engine(), config), 0);
  EXPECT_EQ(game.engine().frame_count(), 20u);
  EXPECT_TRUE(game.engine().quit_requested());
  EXPECT_EQ(game.engine().scene(), nullptr) << "the scene is destroyed on quit";
  EXPECT_TRUE(game.prefs().HasKey(game::kLastSession)) << "quitting paused the game first";
  EXPECT_TRUE(asked_overlay);
  // A third of a second of a new game: nothing moves, so the picture is drawn once (or again
  // when the window reports itself shown or exposed), not once a frame.
  EXPECT_EQ(stats.frames, 20u);
  EXPECT_GE(stats.redraws, 1u);
  EXPECT_LE(stats.redraws, 3u);
  ::unsetenv("SDL_VIDEODRIVER");
}

TEST(WindowLoop, NoVideoIsAClearFailure) {
  ::setenv("SDL_VIDEODRIVER", "no_such_driver", 1);
  testing_support::GameHarness game;
  testing::internal::CaptureStderr();
  EXPECT_EQ(platform::sdl::RunWindow(game.engine(), {}), 2);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("cannot open a window"), std::string::npos) << err;
  EXPECT_FALSE(game.engine().quit_requested()) << "nothing ran";
  ::unsetenv("SDL_VIDEODRIVER");
}

}  // namespace
