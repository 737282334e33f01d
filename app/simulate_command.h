// `tapkitchen simulate --strategy NAME --hours H [--seed N] [--bankrupt-at N] [--no-buying]
// --out DIR`: a bot plays the real game headless and the run is written to DIR (see
// app/simulation.h and docs/balance.md). A progress bar goes to stderr.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "app/simulation.h"

namespace app {

struct SimulateParse {
  std::optional<SimulateConfig> config;  // set when the command line is good
  std::string message;                   // --help text (exit 0) or the reason (exit 2)
  int exit_code = 0;
};

// The arguments after "simulate".
SimulateParse ParseSimulateArgs(const std::vector<std::string>& args);

// Parses, runs and reports; returns the process exit code (0, 1 when the run failed, 2 for a
// bad command line or an --out that cannot take the run: not a directory, not writable, holding
// a save or anything but an earlier run's series.csv, events.csv and summary.json).
int RunSimulateCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace app
