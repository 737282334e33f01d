// Scripted play: `tapkitchen script FILE` drives the real game headless, one command a line, and
// prints one answer for each query (docs/automation.md is the language's reference).
//
// Parsing is separate from running so that the parser can be fuzzed and tested on its own:
// ParseScriptLine turns one line into a ScriptCommand or an error; ScriptRunner carries commands
// out on a GameSession.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_options.h"
#include "platform/prefs/preferences_store.h"

namespace platform {
class GameObject;
}

namespace app {

class GameSession;

// What a command acts on: a scene path, or a component's scene field
// ("MoneyHandler.money_text", "WeaponUpgradeHandler.w_prices_text[3]").
struct ScriptTarget {
  std::string text;            // as written
  bool is_field = false;
  std::string path;            // scene path (is_field false)
  std::string component;       // component class (is_field true)
  std::size_t instance = 0;    // which one of that class, in scene order ("Class#2.field")
  std::string field;           // field name
  std::optional<std::size_t> index;
};

struct ScriptCommand {
  enum Kind {
    Nothing,  // a blank line or a comment
    // time
    Frames, Wait, Clock,
    // input
    Tap, Click, Drag, Key, Call,
    // the process
    Pause, Resume, Quit, Relaunch, Seed, Ads, AdSkip,
    // queries
    Text, Active, Enabled, Colour, Picture, Slider, Rect, Hit, Sound, Animation, Ad, Pref, File, Tree, Log,
    // saved state
    SetPref, DeletePref, WriteFile,
    // more input
    Scroll, Type,
    // repeat N COMMAND: the command N times
    Repeat,
  };
  Kind kind = Nothing;
  ScriptTarget target;                 // tap, click, drag and the object queries
  int64_t count = 0;                   // frames N
  double seconds = 0;                  // wait, clock, relaunch
  float dt = 1.0f / 60;                // frames N DT
  std::vector<float> steps;            // drag DX...
  std::string name;                    // key, call operation, pref key, file name
  std::optional<int32_t> arg;          // call ARG
  uint64_t seed = 0;                   // seed N
  int ads_mode = 0;                    // ads off|answer|local: 0, 1, 2
  bool clear = false;                  // log clear: drop the lines without printing them
  platform::PrefType pref_type = platform::PrefType::Int;
  int32_t int_value = 0;
  float float_value = 0;
  std::string text;                    // set pref ... text VALUE, write file NAME TEXT, type
  float dy = 0;                        // scroll TARGET DY
  std::vector<ScriptCommand> body;     // repeat: the one command repeated
};

struct ScriptParse {
  std::optional<ScriptCommand> command;  // set when the line is good
  std::string error;                     // otherwise why not (without the line number)
};

// One line, without its line break (a trailing '\r' is ignored).
ScriptParse ParseScriptLine(std::string_view line);
// A TARGET token: a field reference when it reads Class.field, Class.field[N], Class#K.field or
// Class#K.field[N] (no '/'), otherwise a scene path.
std::optional<ScriptTarget> ParseTarget(std::string_view token, std::string* error);

// One-line form of a text in answers: a backslash becomes "\\", a line break "\n", a tab "\t",
// a carriage return "\r".
std::string EscapeLine(std::string_view text);

class ScriptRunner {
 public:
  ScriptRunner(GameSession& session, std::ostream& out);

  // Carries out one command; false with a reason (without the line number) when it cannot.
  bool Execute(const ScriptCommand& command, std::string* error);

  // The longest line a script may have (without its line break).
  static constexpr std::size_t kMaxScriptLineBytes = 1u << 20;

  // Reads, parses and runs `in` line by line, flushing each answer. Stops at the first bad line
  // (or one longer than kMaxScriptLineBytes) with "NAME:LINE: reason" on `err` and returns 2;
  // 2 with "NAME: cannot read the script" when reading fails; 0 when every line ran.
  int Run(std::istream& in, std::string_view name, std::ostream& err);

 private:
  platform::GameObject* Resolve(const ScriptTarget& target, std::string* error);
  bool NeedScene(std::string* error) const;

  GameSession& session_;
  std::ostream& out_;
};

// `tapkitchen script FILE`: a session on a fake clock that starts at the real time, no ads,
// the log captured for `log`; runs the file, quits as a player would. Returns the exit code.
int RunScriptFile(const AppOptions& options);

// Runs a script file on an existing session (--screenshot --script). Returns the exit code.
int RunScriptOn(GameSession& session, const std::string& file, std::ostream& out,
                std::ostream& err);

}  // namespace app
