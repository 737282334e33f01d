// The window's sound device on SDL's dummy drivers (a window and a sound card that show and play
// nothing, but run SDL's audio thread as a real card does): opened by the first sound, kept while
// a sound plays and while the player is at the game, closed once quiet, opened again for the next.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/engine/game_object.h"
#include "platform/media/audio_source.h"
#include "platform/sdl/tap_sound.h"
#include "support/game_harness.h"

namespace {

class TapSoundDevice : public testing::Test {
 protected:
  void SetUp() override {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  }
  void TearDown() override {
    sound_.reset();  // closes its device and the audio subsystem before SDL goes
    SDL_Quit();
    ::unsetenv("SDL_AUDIODRIVER");
    ::unsetenv("SDL_VIDEODRIVER");
  }

  double Now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }
  // Polls as the window does, a frame every few milliseconds on the real clock, until the
  // device closes or `seconds` have passed; the moment it closed, or a negative number.
  double PollUntilClosed(platform::Scene& scene, double seconds, bool keep_open) {
    const double until = Now() + seconds;
    while (Now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      sound_->Poll(scene, Now(), keep_open);
      if (!sound_->audible()) return Now();
    }
    return -1;
  }

  testing_support::GameHarness game_;
  std::unique_ptr<platform::sdl::TapSound> sound_ = std::make_unique<platform::sdl::TapSound>();
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

TEST_F(TapSoundDevice, OpensForASoundClosesWhenQuietAndOpensAgain) {
  platform::Scene& scene = *game_.engine().scene();
  // The longest of the game's sounds: a new cooking level's fanfare, 0.75 s.
  auto* fanfare = game_.Object("Popups/Sounds/LevelUp").GetComponent<platform::AudioSource>();
  ASSERT_NE(fanfare, nullptr);
  sound_->Poll(scene, Now(), false);
  EXPECT_FALSE(sound_->audible()) << "nothing played yet: no device";

  const double played = Now();
  fanfare->Play();
  EXPECT_EQ(sound_->Poll(scene, played, false), 1);
  ASSERT_TRUE(sound_->audible()) << "the sound opened a device";
  // The device is let go only after the fanfare has played out, and then within a moment.
  const double closed = PollUntilClosed(scene, 10, false);
  ASSERT_GT(closed, 0) << "the quiet device was never closed";
  EXPECT_GE(closed - played, 0.7) << "closed while the fanfare still played";

  fanfare->Play();
  EXPECT_EQ(sound_->Poll(scene, Now(), false), 1);
  EXPECT_TRUE(sound_->audible()) << "the next sound opened it again";
  EXPECT_GT(PollUntilClosed(scene, 10, false), 0);
}

TEST_F(TapSoundDevice, StaysOpenWhileThePlayerIsAtTheGame) {
  platform::Scene& scene = *game_.engine().scene();
  sound_->Poll(scene, Now(), true);
  ASSERT_TRUE(game_.TapProduct());  // the tap's click
  EXPECT_EQ(sound_->Poll(scene, Now(), true), 1);
  ASSERT_TRUE(sound_->audible());
  // Ten times the click's length and more: still open for the next tap.
  EXPECT_LT(PollUntilClosed(scene, 0.6, true), 0) << "closed under the player's hands";
  EXPECT_TRUE(sound_->audible());
  // The player has gone: it closes once quiet.
  EXPECT_GT(PollUntilClosed(scene, 10, false), 0);
}

}  // namespace
