// Simulation: `tapkitchen simulate` plays the real SampleScene headless on a GameSession (the
// same code as `tapkitchen script`), 60 frames a game second, with a BalanceBot, and writes
// what happened:
//
//   DIR/series.csv     one row a game minute (money, levels, strengths, counters)
//   DIR/events.csv     every level-up, unlock, order, purchase, bankruptcy, offline stretch, stall
//   DIR/summary.json   time to each level and unlock, earning rates online and offline, stalls
//   DIR/save/          the save the bot played on
//
// A closed stretch of the casual bot quits the game as a player would, moves the fake clock and
// starts a new process on the save (GameSession::Relaunch), so the offline earnings step pays it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "app/balance_bot.h"

namespace app {

struct SimulateConfig {
  Strategy strategy;
  double hours = 1;
  uint64_t seed = 1;
  double bankrupt_at = 100;   // greedy: points that trigger a bankruptcy; 0 never
  bool may_buy = true;
  std::filesystem::path out;  // DIR; the save goes to DIR/save
  // How many frames the save commits as one. The game plays exactly the same whatever this is
  // (it reads and writes the store in memory); a commit a frame, as the window makes, would cost
  // more than the frames themselves. The save is complete on disk at each group's end and at the
  // end of the run (and of each stretch the game is closed).
  int64_t frames_per_commit = 10 * 60 * 60;  // ten game minutes
  // The hit effects nobody sees here (floating numbers, bursts); the game plays the same without.
  bool effects = false;
};

struct SimulateOutcome {
  bool ok = false;
  std::string error;
  int64_t frames = 0;
  int stalls = 0;
};

// `progress(done, total)`: game seconds played of the total, called about once a game minute.
SimulateOutcome RunSimulation(const SimulateConfig& config,
                              const std::function<void(double, double)>& progress = {});

}  // namespace app
