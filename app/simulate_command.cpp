/*
 * Carries out `tapkitchen simulate`: turns the arguments into a checked configuration, makes sure
 * the output directory may take a run, plays the simulation under a progress bar and reports the
 * result. Parsing leaves the disk alone; the directory check is the first step to touch it, and
 * comes before the run so that a bad directory costs no play. The exit code is 0 for help or a
 * finished run, 2 for refused arguments or a refused directory, and 1 for a run that failed. Help
 * goes to `out`; the bar, the errors and the closing summary go to `err`.
 */
#include "app/simulate_command.h"

#include "platform/text/plural.h"

#include <CLI/CLI.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <set>

namespace app {

namespace {

SimulateParse Refuse(const std::string& why) {
  std::string line = why;
  // The reason may quote an argument or a parser message with line breaks in it; a refusal has to
  // stay one line.
  std::replace(line.begin(), line.end(), '\n', ' ');
  return SimulateParse{std::nullopt, "tapkitchen simulate: " + line + " (try --help)", 2};
}

// Hours as a player writes them: digits, and a point with more digits (no sign, exponent,
// hexadecimal or words, which a number parser would take).
std::optional<double> ParseHours(const std::string& text) {
  // Without a point, find gives npos and `whole` is the entire text. A second point ends up in
  // `fraction` and fails the digit test: "1.2.3" splits into "1" and "2.3".
  const std::size_t point = text.find('.');
  const std::string whole = text.substr(0, point);
  const std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
  auto digits = [](const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  // all_of is true for an empty string, so the empty parts need their own tests: ".5" and "2." are
  // refused, while "2" passes because it has no point.
  if (whole.empty() || !digits(whole) || !digits(fraction) ||
      (point != std::string::npos && fraction.empty()))
    return std::nullopt;
  double hours = 0;
  auto res = std::from_chars(text.data(), text.data() + text.size(), hours);
  if (res.ec != std::errc() || res.ptr != text.data() + text.size()) return std::nullopt;
  return hours;
}

// What a run writes into DIR; a DIR holding anything else is not a simulation's, and is not
// written into.
const std::set<std::string>& OutputNames() {
  // CheckOut compares a directory's entries with this set, so a new output of the run must be
  // added here, or the directory of an earlier run is refused.
  static const std::set<std::string> names = {"series.csv", "events.csv", "summary.json", "save"};
  return names;
}

// Whether DIR may take a run: a new or empty directory, or an earlier run's output without its
// save. Creates DIR when missing. The reason when not, to follow "--out DIR: ".
std::optional<std::string> CheckOut(const std::filesystem::path& dir) {
  namespace fs = std::filesystem;
  // The error_code overloads turn file system failures into a reason to return instead of an
  // exception.
  std::error_code ec;
  const fs::file_status status = fs::status(dir, ec);
  if (fs::exists(status) && !fs::is_directory(status)) return "is not a directory";
  if (!fs::exists(status)) {
    // create_directories also returns false when it had nothing to make, so only false together
    // with an error counts as failure.
    if (!fs::create_directories(dir, ec) && ec) return "cannot be made: " + ec.message();
  }
  // An error ends the loop just as the last entry does; the test of `ec` after it tells the two
  // apart.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!OutputNames().contains(name))
      return "holds " + name + ", so it is not an earlier simulation's output; give an empty or new directory";
    // An empty save directory is accepted, one with anything in it is not, so a run never starts
    // on top of an earlier save.
    if (name == "save" && (!it->is_directory() || !fs::is_empty(it->path(), ec)))
      return "already holds a save in " + it->path().string() + "; give a new directory";
  }
  if (ec) return "cannot be read: " + ec.message();
  // Written to at the end of the run: better refused now than after hours of play.
  const fs::path probe = dir / ".tapkitchen-simulate-probe";
  // O_EXCL makes the open fail if the name exists, so the unlink below removes only a file created
  // here.
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return std::string("is not writable: ") + std::strerror(errno);
  ::close(fd);
  ::unlink(probe.c_str());
  return std::nullopt;
}

// A bar that redraws itself in place, at most five times a second.
class ProgressBar {
 public:
  // last_ starts at the start time, so nothing is drawn in the first 200 ms.
  explicit ProgressBar(std::ostream& err) : err_(err), start_(Clock::now()), last_(start_) {}
  // Ends the bar's line, if a bar was drawn.
  void End() {
    if (shown_) err_ << "\n" << std::flush;
    shown_ = false;
  }
  // `done` and `total` are game seconds. A last call ignores the time limit and ends the line
  // itself, which is why it clears shown_: a later End then adds no second line break.
  void Show(double done, double total, bool last = false) {
    const auto now = Clock::now();
    if (!last && now - last_ < std::chrono::milliseconds(200)) return;
    last_ = now;
    shown_ = !last;
    // A total of 0 counts as complete, and the clamp keeps the bar within its 30 places. For 1800
    // of 7200 seconds the share is 0.25: 7 marks (7.5 cut down), 25% and "0.5 of 2.0 game hours".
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
  // start_ must stay declared before last_, because members are initialised in this order and
  // last_ copies it.
  Clock::time_point start_, last_;
  bool shown_ = false;
};

}  // namespace

SimulateParse ParseSimulateArgs(const std::vector<std::string>& args) {
  CLI::App cli{"Play the real game headless with a bot and write what happened to DIR.",
               "tapkitchen simulate"};
  cli.set_help_flag("-h,--help", "Print this help and exit");
  // Hours and seed are taken as text so that the stricter digit rules below decide, not the
  // library's number parsing.
  std::string strategy, out, seed_text = "1", hours_text;
  double bankrupt_at = 100;
  bool no_buying = false;
  cli.add_option("--strategy", strategy, "The bot: " + StrategyNames())->required()->type_name("NAME");
  cli.add_option("--hours", hours_text, "Game hours to play (at 60 frames a game second)")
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
  // CLI11's parse of a vector takes the arguments from the back, so they are handed over in
  // reverse.
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    cli.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    // CallForHelp derives from ParseError, so its handler has to come first, or --help would be
    // refused with code 2.
    return SimulateParse{std::nullopt, cli.help(), 0};
  } catch (const CLI::ParseError& e) {
    return Refuse(e.what());
  }
  SimulateConfig config;
  auto named = StrategyNamed(strategy);
  if (!named) return Refuse("--strategy: '" + strategy + "' is not one of " + StrategyNames());
  config.strategy = *named;
  const std::optional<double> hours = ParseHours(hours_text);
  if (!hours) return Refuse("--hours: '" + hours_text + "' is not a number of hours such as 2 or 0.5");
  if (!(*hours > 0) || *hours > 10000) return Refuse("--hours: H must be more than 0 and at most 10000");
  config.hours = *hours;
  // The digit test keeps out signs, since stoull would accept "-1" and wrap it round. Twenty
  // digits is the length of the largest 64-bit number; a 20-digit value above that makes stoull
  // throw, which is caught below.
  if (seed_text.empty() || seed_text.size() > 20 ||
      !std::all_of(seed_text.begin(), seed_text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return Refuse("--seed: '" + seed_text + "' is not a whole number");
  try {
    config.seed = std::stoull(seed_text);
  } catch (const std::exception&) {
    return Refuse("--seed: '" + seed_text + "' is too large");
  }
  // NaN compares false with everything, so `< 0` alone would let it through.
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
  // No configuration with code 0 means help, which brings its own line breaks; a refusal gets one
  // added.
  if (!parsed.config) {
    (parsed.exit_code == 0 ? out : err) << parsed.message << (parsed.exit_code == 0 ? "" : "\n");
    return parsed.exit_code;
  }
  if (std::optional<std::string> why = CheckOut(parsed.config->out)) {
    err << "tapkitchen simulate: --out " << parsed.config->out.string() << ": " << *why << "\n";
    return 2;
  }
  ProgressBar bar(err);
  const auto start = std::chrono::steady_clock::now();
  SimulateOutcome outcome =
      RunSimulation(*parsed.config, [&](double done, double total) { bar.Show(done, total); });
  // Success draws the full bar whatever the time limit; failure only closes a half-drawn line, so
  // that the error starts on its own.
  if (outcome.ok)
    bar.Show(parsed.config->hours * 3600, parsed.config->hours * 3600, /*last=*/true);
  else
    bar.End();
  if (!outcome.ok) {
    err << "tapkitchen simulate: " << outcome.error << "\n";
    return 1;
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  err << "tapkitchen simulate: " << parsed.config->strategy.name << ", " << parsed.config->hours
      << (parsed.config->hours == 1 ? " game hour, " : " game hours, ") << outcome.frames
      << " frames in " << wall << " s; "
      << platform::Counted(static_cast<uint64_t>(outcome.stalls), "stall", "stalls")
      << "; written to " << parsed.config->out.string() << "\n";
  return 0;
}

}  // namespace app
