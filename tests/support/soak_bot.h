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
  // The harness as the shared player moves see it.
  class Table final : public app::PlayTable {
   public:
    explicit Table(GameHarness& game) : game_(game) {}
    platform::Engine& engine() override { return game_.engine(); }
    game::KitchenState& state() override { return game_.state(); }
    void Frames(int n) override { game_.Frames(n); }

   private:
    GameHarness& game_;
  };

  void Cook();
  GameHarness& game_;
  Table table_;
  app::PlayMoves moves_;
  platform::Random random_;
  int hours_ = 0;
};

}  // namespace testing_support
