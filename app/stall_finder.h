// StallFinder: finds the stretches of a simulated run in which nothing moves on: no new level,
// no unlock and no purchase for two game hours or more. It is told the moments of progress and,
// as time goes by, what the bot is waiting for; a stretch is named by what the bot was waiting
// for when it had lasted two hours (or, when it ends sooner than the next report, the last one
// before it ended).
//
//   StallFinder stalls;
//   stalls.Progress(t);                       // a level-up, an unlock or a purchase at t
//   stalls.Waiting(t, "money for the Knife"); // the bot's wish at t
//   stalls.Finish(end);                       // closes a stretch still open at the end
#pragma once

#include <string>
#include <vector>

namespace app {

struct Stall {
  double from = 0;           // game seconds: the last progress before the stretch
  double to = 0;             // the next progress, or the end of the run
  std::string waiting_for;   // what the bot was waiting for two hours in
};

class StallFinder {
 public:
  static constexpr double kStallSeconds = 2 * 3600.0;

  explicit StallFinder(double start = 0) : last_progress_(start) {}

  void Progress(double t);
  void Waiting(double t, const std::string& what);
  void Finish(double end);

  const std::vector<Stall>& stalls() const { return stalls_; }
  // True while the current stretch has already lasted two hours.
  bool stalled() const { return open_; }

 private:
  // Ends the current stretch at t: a stall when it lasted two hours.
  void Close(double t);

  double last_progress_;
  bool open_ = false;
  std::string last_wait_;  // the latest wish, for a stretch that ends before it was told one
  std::vector<Stall> stalls_;
};

}  // namespace app
