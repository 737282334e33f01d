// SoakBot: plays the real game headless for hours of game time, fast: frames of one second, a
// tap every second, every minute it buys what it can, cooks the largest amount the pantry allows
// and tries the order, every four hours it goes bankrupt, every six it quits and comes back an
// hour later (offline earnings). The soak test and the soak benchmark share it; it cooks and
// goes bankrupt through the player moves that `tapkitchen simulate` uses (app/play_moves.h).
#pragma once

#include <cstdint>

#include "app/play_moves.h"
#include "platform/random/random.h"
#include "support/game_harness.h"
#include "support/harness_table.h"

namespace testing_support {

class SoakBot {
 public:
  explicit SoakBot(GameHarness& game, uint64_t seed = 7)
      : game_(game), table_(game), moves_(table_), random_(seed) {}

  // One minute of play: 60 frames of 1 s with a tap each, then the minute's purchases, cooking
  // and order.
  void PlayMinute();
  // Sixty minutes, then the hour's bankruptcy or restart when one is due.
  void PlayHour();
  int hours_played() const { return hours_; }

 private:
  void Cook();
  GameHarness& game_;
  HarnessTable table_;
  app::PlayMoves moves_;
  platform::Random random_;
  int hours_ = 0;
};

}  // namespace testing_support
