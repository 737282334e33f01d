// The automation language's commands (docs/automation.md): one row per command in one table,
// which the parser and the runner both read. A row says the command's word, its usage line, what
// it needs before it runs, how its arguments are parsed, how it runs, and whether the browser
// page allows it. A parsed line is a ScriptCommand: its row, its target and its own arguments.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/prefs/preferences_store.h"

namespace platform {
class GameObject;
}

namespace app {

class GameSession;
class ScriptRunner;
struct ScriptWords;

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

struct ScriptCommand;

// Each command's own arguments, beside its target.
struct NoArgs {};
struct FramesArgs {  // frames N [DT]
  int64_t count = 0;
  float dt = 1.0f / 60;
};
struct SecondsArgs {  // wait, clock, relaunch
  double seconds = 0;
};
struct DragArgs {  // drag TARGET DX...
  std::vector<float> steps;
};
struct ScrollArgs {  // scroll TARGET DY
  float dy = 0;
};
struct TextArgs {  // type TARGET TEXT
  std::string text;
};
struct NameArgs {  // key, pref, file, delete pref
  std::string name;
};
struct CallArgs {  // call Class.Operation [ARG]
  std::string name;
  std::optional<int32_t> arg;
};
struct SeedArgs {
  uint64_t seed = 0;
};
struct AdsArgs {  // ads off|answer|local
  enum Mode { Off, Answer, Local };
  Mode mode = Off;
};
struct LogArgs {  // log [clear]: clear drops the lines without printing them
  bool clear = false;
};
struct SetPrefArgs {
  std::string name;
  platform::PrefType type = platform::PrefType::Int;
  int32_t int_value = 0;
  float float_value = 0;
  std::string text;
};
struct WriteFileArgs {
  std::string name;
  std::string text;
};
struct RepeatArgs {  // repeat N COMMAND
  int64_t count = 0;
  std::vector<ScriptCommand> body;  // the one command repeated
};

using ScriptArgs = std::variant<NoArgs, FramesArgs, SecondsArgs, DragArgs, ScrollArgs, TextArgs,
                                NameArgs, CallArgs, SeedArgs, AdsArgs, LogArgs, SetPrefArgs,
                                WriteFileArgs, RepeatArgs>;

// What a command needs before it runs.
enum class ScriptNeeds {
  Save,    // nothing but the save: runs after quit too
  Scene,   // a running game with its scene
  Object,  // that, and its TARGET found in the scene
};

// What a running command reaches: the session, the answer stream, the runner (for a repeat),
// and the object its target names (Needs::Object only).
struct ScriptContext {
  GameSession& session;
  std::ostream& out;
  ScriptRunner& runner;
  platform::GameObject* object = nullptr;
};

struct ScriptCommandRow {
  // Reads the line's arguments into `c` (its row already set); empty, or why the line is bad.
  using Parse = std::string (*)(const ScriptWords& words, ScriptCommand& c);
  // Carries the command out; false with the reason in `error` when it cannot.
  using Run = bool (*)(ScriptContext& context, const ScriptCommand& c, std::string* error);

  std::string_view word;   // the command's word or two words: "frames", "set pref"
  std::string_view usage;  // as docs/automation.md lists it: "frames N [DT]"
  ScriptNeeds needs;
  Parse parse;
  Run run;
  bool in_page;  // the browser page runs it (the page has no process to quit or relaunch)
};

// Every command, in the order docs/automation.md lists them.
std::span<const ScriptCommandRow> ScriptCommandTable();

struct ScriptCommand {
  const ScriptCommandRow* row = nullptr;  // none: a blank line or a comment
  ScriptTarget target;                    // the commands that act on an object
  ScriptArgs args;

  std::string_view word() const { return row ? row->word : std::string_view(); }
  template <class T>
  const T& as() const { return std::get<T>(args); }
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

}  // namespace app
