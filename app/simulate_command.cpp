/*
 * Checks a simulate command line, runs the simulation it describes and reports the result.
 * ParseSimulateArgs hands back either a config or a message with an exit code, and
 * RunSimulateCommand starts nothing unless the config is set. Help goes to the normal output,
 * while refusals, the progress bar and the closing summary go to the error stream, so the two can
 * be redirected apart.
 */
#include "app/simulate_command.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ostream>

namespace app {

namespace {

// Newlines in the reason become spaces, so that a refusal stays on one line whatever the parser's
// exception text holds.
SimulateParse Refuse(const std::string& why) {
  std::string line = why;
  std::replace(line.begin(), line.end(), '\n', ' ');
  return SimulateParse{std::nullopt, "tapkitchen simulate: " + line + " (try --help)", 2};
}

// A bar that redraws itself in place, at most five times a second.
class ProgressBar {
 public:
  explicit ProgressBar(std::ostream& err) : err_(err), start_(Clock::now()), last_(start_) {}
  void Show(double done, double total, bool last = false) {
    const auto now = Clock::now();
    // A call within 200 ms of the last drawing is dropped, except the closing one, which must show
    // the final state and end the line.
    if (!last && now - last_ < std::chrono::milliseconds(200)) return;
    last_ = now;
    // A total of 0 counts as finished, which avoids the division. Half way gives a share of 0.5
    // and 15 of the 30 marks.
    const double share = total > 0 ? std::clamp(done / total, 0.0, 1.0) : 1.0;
    const int filled = static_cast<int>(share * 30);
    const double wall = std::chrono::duration<double>(now - start_).count();
    char line[160];
    std::snprintf(line, sizeof line, "\r[%-30s] %3d%%  %.1f of %.1f game hours, %.0f s",
                  std::string(static_cast<std::size_t>(filled), '#').c_str(),
                  static_cast<int>(share * 100), done / 3600, total / 3600, wall);
    err_ << line << (last ? "\n" : "") << std::flush;
  }

 private:
  using Clock = std::chrono::steady_clock;
  std::ostream& err_;
  // start_ must stay declared before last_, because the constructor copies it into last_.
  Clock::time_point start_, last_;
};

}  // namespace

SimulateParse ParseSimulateArgs(const std::vector<std::string>& args) {
  CLI::App cli{"Play the real game headless with a bot and write what happened to DIR.",
               "tapkitchen simulate"};
  cli.set_help_flag("-h,--help", "Print this help and exit");
  std::string strategy, out, seed_text = "1";
  double hours = 0, bankrupt_at = 100;
  bool no_buying = false;
  cli.add_option("--strategy", strategy, "The bot: " + StrategyNames())->required()->type_name("NAME");
  cli.add_option("--hours", hours, "Game hours to play (at 60 frames a game second)")
      ->required()
      ->type_name("H");
  cli.add_option("--seed", seed_text, "Seed of the game's random numbers (default 1)")->type_name("N");
  cli.add_option("--bankrupt-at", bankrupt_at,
                 "greedy: go bankrupt once it would give this many restart points; 0 never "
                 "(default 100)")
      ->type_name("N");
  cli.add_flag("--no-buying", no_buying, "The bot never buys (a run that must stall)");
  cli.add_option("--out", out, "Directory for series.csv, events.csv, summary.json and save/")
      ->required()
      ->type_name("DIR");
  // CLI11 takes a vector of arguments from its back, so it needs them in reverse order.
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    cli.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    // CallForHelp is itself a ParseError, so its handler has to come first, or --help would be
    // refused with code 2.
    return SimulateParse{std::nullopt, cli.help(), 0};
  } catch (const CLI::ParseError& e) {
    return Refuse(e.what());
  }
  SimulateConfig config;
  auto named = StrategyNamed(strategy);
  if (!named) return Refuse("--strategy: '" + strategy + "' is not one of " + StrategyNames());
  config.strategy = *named;
  // NaN would slip past both comparisons, so isfinite has to catch it.
  if (!std::isfinite(hours) || hours <= 0 || hours > 10000)
    return Refuse("--hours: H must be more than 0 and at most 10000");
  config.hours = hours;
  // stoull would accept a sign or leading spaces, so only digits get through. The largest 64-bit
  // value has 20 digits, and a 20-digit number above it is caught below.
  if (seed_text.empty() || seed_text.size() > 20 ||
      !std::all_of(seed_text.begin(), seed_text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return Refuse("--seed: '" + seed_text + "' is not a whole number");
  try {
    config.seed = std::stoull(seed_text);
  } catch (const std::exception&) {
    return Refuse("--seed: '" + seed_text + "' is too large");
  }
  if (!std::isfinite(bankrupt_at) || bankrupt_at < 0)
    return Refuse("--bankrupt-at: N must be 0 (never) or more");
  config.bankrupt_at = bankrupt_at;
  config.may_buy = !no_buying;
  if (out.empty()) return Refuse("--out: the directory name is empty");
  config.out = out;
  return SimulateParse{config, {}, 0};
}

int RunSimulateCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  SimulateParse parsed = ParseSimulateArgs(args);
  if (!parsed.config) {
    (parsed.exit_code == 0 ? out : err) << parsed.message << (parsed.exit_code == 0 ? "" : "\n");
    return parsed.exit_code;
  }
  ProgressBar bar(err);
  const auto start = std::chrono::steady_clock::now();
  SimulateOutcome outcome =
      RunSimulation(*parsed.config, [&](double done, double total) { bar.Show(done, total); });
  // Ends the bar's line, so that the messages below start on a line of their own.
  bar.Show(parsed.config->hours * 3600, parsed.config->hours * 3600, /*last=*/true);
  if (!outcome.ok) {
    err << "tapkitchen simulate: " << outcome.error << "\n";
    return 1;
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  err << "tapkitchen simulate: " << parsed.config->strategy.name << ", " << parsed.config->hours
      << " game hours, " << outcome.frames << " frames in " << wall << " s; " << outcome.stalls
      << " stall(s); written to " << parsed.config->out.string() << "\n";
  return 0;
}

}  // namespace app
