// The test harness as the shared player moves (app/play_moves.h) see it, so the soak bot and the
// goal bot drive the same game through one adapter.
#pragma once

#include "app/play_moves.h"
#include "support/game_harness.h"

namespace testing_support {

class HarnessTable final : public app::PlayTable {
 public:
  explicit HarnessTable(GameHarness& game) : game_(game) {}
  platform::Engine& engine() override { return game_.engine(); }
  game::KitchenState& state() override { return game_.state(); }
  void Frames(int n) override { game_.Frames(n); }

 private:
  GameHarness& game_;
};

}  // namespace testing_support
