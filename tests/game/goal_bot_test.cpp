// A new player who does only what the next goal says, for the first 15 minutes of game time,
// through the buttons (the moves of `tapkitchen simulate`): taps at a human pace, one step a
// second otherwise, at a fixed seed and a fake clock. The goal's choice is good enough when such a player reaches cooking level 5.
#include <gtest/gtest.h>

#include <iostream>
#include <map>

#include "app/play_moves.h"
#include "game/data/keys.h"
#include "game/shell/next_goal_handler.h"
#include "support/game_harness.h"
#include "support/harness_table.h"

namespace {

using game::GoalKind;
using testing_support::GameHarness;
using testing_support::HarnessOptions;

constexpr int kFps = 60;
constexpr float kFrame = 1.0f / kFps;
constexpr int kTapsPerSecond = 5;

struct BotRun {
  int level = 0;
  float exp = 0;  // on the way to the next level
  std::map<GoalKind, int> steps;  // how often each goal was followed
};

BotRun PlayByTheGoal(uint64_t seed, double seconds) {
  HarnessOptions options;
  options.seed = seed;
  options.commit_each_write = false;  // a unit a frame, handed to the store's thread, as the app commits
  options.background_writes = true;
  options.scene.effects = false;
  GameHarness game(options);
  testing_support::HarnessTable table(game);
  app::PlayMoves moves(table);
  BotRun run;
  int64_t frames = 0;
  const auto total = static_cast<int64_t>(seconds * kFps);
  auto second = [&] {  // the rest of a second after a step, in frames of 1/60 s
    game.Frames(kFps, kFrame);
    frames += kFps;
  };
  while (frames < total) {
    const game::NextGoal goal = game.Get<game::NextGoalHandler>().Current();
    ++run.steps[goal.kind];
    bool done = true;
    switch (goal.kind) {
      case GoalKind::kCookFirstDish:
      case GoalKind::kCookForOrder:
      case GoalKind::kCookBestDish: done = moves.CookLargest(goal.subject) > 0; break;
      case GoalKind::kFillOrder: done = moves.PressOrder(); break;
      case GoalKind::kBuyTool: done = moves.BuyWeapon(goal.subject); break;
      case GoalKind::kHireCook: done = moves.HireHelper(goal.subject); break;
      case GoalKind::kTapProduct:
      case GoalKind::kNextUnlock: done = false; break;
    }
    if (done) {
      second();
      continue;
    }
    // Tapping, or a goal the buttons could not follow: a second of taps.
    for (int t = 0; t < kTapsPerSecond; ++t) {
      moves.TapProduct();
      game.Frames(kFps / kTapsPerSecond, kFrame);
      frames += kFps / kTapsPerSecond;
    }
  }
  run.level = game.prefs().GetInt(game::kHatLevel);
  run.exp = game.prefs().GetFloat(game::kHatLevelExp);
  return run;
}

TEST(GoalBot, ANewPlayerFollowingTheGoalReachesLevelFiveInFifteenMinutes) {
  for (uint64_t seed : {1u, 2u, 3u}) {
    const BotRun run = PlayByTheGoal(seed, 15 * 60);
    constexpr const char* kNames[] = {"tap",  "first dish", "fill order", "cook for order",
                                      "best dish", "buy tool", "hire cook", "next unlock"};
    std::cout << "seed " << seed << ": level " << run.level << " (" << run.exp
              << " exp on) after 15 min; goals followed:";
    for (const auto& [kind, n] : run.steps) std::cout << " " << kNames[static_cast<int>(kind)] << " " << n;
    std::cout << "\n";
    EXPECT_GE(run.level, 5) << "seed " << seed;
    // Every kind of goal a new player meets in those minutes was followed at least once.
    for (GoalKind kind : {GoalKind::kTapProduct, GoalKind::kCookFirstDish, GoalKind::kFillOrder,
                          GoalKind::kBuyTool, GoalKind::kHireCook})
      EXPECT_GT(run.steps.count(kind), 0u) << "seed " << seed << " kind " << static_cast<int>(kind);
  }
}

}  // namespace
