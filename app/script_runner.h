// Scripted play: `tapkitchen script FILE` drives the real game headless, one command a line, and
// prints one answer for each query (docs/automation.md is the language's reference).
//
// The commands are one table (script_command.h), read by the parser (ParseScriptLine) and by
// ScriptRunner::Execute, the one dispatcher. ScriptRunner::RunLines is the one line loop: the
// script file, standard input and the browser page all go through it.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "app/app_options.h"
#include "app/script_command.h"

namespace app {

class GameSession;

// Where a script stopped: its line (from 1) and why; line 0 when the script could not be read.
struct ScriptStop {
  int64_t line = 0;
  std::string reason;
};

class ScriptRunner {
 public:
  // Who runs the script: the game's own process, or the browser page, which refuses the
  // commands its row does not allow (it has no process to quit or relaunch).
  enum class Host { Process, Page };

  ScriptRunner(GameSession& session, std::ostream& out, Host host = Host::Process);

  // Carries out one command: checks what its row needs, then runs it. False with a reason
  // (without the line number) when it cannot.
  bool Execute(const ScriptCommand& command, std::string* error);

  // The longest line a script may have (without its line break).
  static constexpr std::size_t kMaxScriptLineBytes = 1u << 20;

  // Reads, parses and runs `in` line by line (the last line may lack its line break), flushing
  // each answer and ending a unit of saving after each command, as a frame does. Stops at the
  // first bad line or one longer than kMaxScriptLineBytes. Nothing when every line ran.
  std::optional<ScriptStop> RunLines(std::istream& in);

  // RunLines for a file or standard input: at a stop, "NAME:LINE: reason" on `err` and 2 ("NAME:
  // cannot read the script" when reading failed); 0 when every line ran.
  int Run(std::istream& in, std::string_view name, std::ostream& err);

 private:
  platform::GameObject* Resolve(const ScriptTarget& target, std::string* error);
  bool NeedScene(std::string* error) const;

  GameSession& session_;
  std::ostream& out_;
  Host host_;
};

// `tapkitchen script FILE`: a session on a fake clock that starts at the real time, no ads,
// the log captured for `log`; runs the file, quits as a player would. Returns the exit code.
int RunScriptFile(const AppOptions& options);

// Runs a script file on an existing session (--screenshot --script). Returns the exit code.
int RunScriptOn(GameSession& session, const std::string& file, std::ostream& out,
                std::ostream& err);

}  // namespace app
