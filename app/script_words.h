// Inside the script language: a line split into words, the number rules the commands share, and
// each command's parse and run step, which the command table (script_command_table.cpp) names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/script_command.h"

namespace app {

// Splits a line into words, remembering where each starts so that a command can take "the rest
// of the line" after its fixed words.
struct ScriptWords {
  std::vector<std::string_view> words;
  std::vector<std::size_t> starts;
  std::string_view line;

  explicit ScriptWords(std::string_view line);
  std::size_t size() const { return words.size(); }
  // The text after word `i` and the one space or tab that follows it (may be empty).
  std::string_view RestAfter(std::size_t i) const;
};

// Limits of the commands' numbers.
inline constexpr double kMaxScriptSeconds = 1.0e9;      // about 30 years
inline constexpr int64_t kMaxScriptFrames = 100000000;  // a day and a half at 60 fps per command
inline constexpr int64_t kMaxScriptRepeat = 1000000;

// A whole number in plain decimal, at most 12 digits.
bool ParseScriptCount(std::string_view text, int64_t& out);
// A finite number of seconds in [lo, hi].
bool ParseScriptSeconds(std::string_view text, double lo, double hi, double& out);
// Letters, digits and underscores, not starting with a digit.
bool IsScriptIdentifier(std::string_view s);

// ---- each command's parse step (script_parser.cpp) ----
std::string ParseNoArgs(const ScriptWords& w, ScriptCommand& c);
std::string ParseTargetOnly(const ScriptWords& w, ScriptCommand& c);
std::string ParseFrames(const ScriptWords& w, ScriptCommand& c);
std::string ParseWait(const ScriptWords& w, ScriptCommand& c);
std::string ParseClock(const ScriptWords& w, ScriptCommand& c);
std::string ParseDrag(const ScriptWords& w, ScriptCommand& c);
std::string ParseType(const ScriptWords& w, ScriptCommand& c);
std::string ParseScroll(const ScriptWords& w, ScriptCommand& c);
std::string ParseName(const ScriptWords& w, ScriptCommand& c);
std::string ParseCall(const ScriptWords& w, ScriptCommand& c);
std::string ParseRepeat(const ScriptWords& w, ScriptCommand& c);
std::string ParseRelaunch(const ScriptWords& w, ScriptCommand& c);
std::string ParseSeed(const ScriptWords& w, ScriptCommand& c);
std::string ParseAds(const ScriptWords& w, ScriptCommand& c);
std::string ParseAd(const ScriptWords& w, ScriptCommand& c);
std::string ParseLog(const ScriptWords& w, ScriptCommand& c);
std::string ParseSetPref(const ScriptWords& w, ScriptCommand& c);
std::string ParseDeletePref(const ScriptWords& w, ScriptCommand& c);
std::string ParseWriteFile(const ScriptWords& w, ScriptCommand& c);

// ---- each command's run step: acting (script_actions.cpp) ----
bool RunFrames(ScriptContext& x, const ScriptCommand& c, std::string* error);
bool RunWait(ScriptContext& x, const ScriptCommand& c, std::string* error);
bool RunClock(ScriptContext& x, const ScriptCommand& c, std::string* error);
bool RunTap(ScriptContext& x, const ScriptCommand& c, std::string* error);
bool RunClick(ScriptContext& x, const ScriptCommand& c, std::string* error);
bool RunDrag(ScriptContext& x, const ScriptCommand& c, std::string* error);
bool RunType(ScriptContext& x, const ScriptCommand& c, std::string* error);
bool RunScroll(ScriptContext& x, const ScriptCommand& c, std::string* error);
bool RunKey(ScriptContext& x, const ScriptCommand& c, std::string* error);
bool RunCall(ScriptContext& x, const ScriptCommand& c, std::string* error);
bool RunRepeat(ScriptContext& x, const ScriptCommand& c, std::string* error);
bool RunPause(ScriptContext& x, const ScriptCommand& c, std::string* error);
bool RunResume(ScriptContext& x, const ScriptCommand& c, std::string* error);
bool RunQuit(ScriptContext& x, const ScriptCommand& c, std::string* error);
bool RunRelaunch(ScriptContext& x, const ScriptCommand& c, std::string* error);
bool RunSeed(ScriptContext& x, const ScriptCommand& c, std::string* error);
bool RunAds(ScriptContext& x, const ScriptCommand& c, std::string* error);
bool RunAdSkip(ScriptContext& x, const ScriptCommand& c, std::string* error);
bool RunSetPref(ScriptContext& x, const ScriptCommand& c, std::string* error);
bool RunDeletePref(ScriptContext& x, const ScriptCommand& c, std::string* error);
bool RunWriteFile(ScriptContext& x, const ScriptCommand& c, std::string* error);

// ---- each command's run step: queries (script_queries.cpp) ----
bool RunText(ScriptContext& x, const ScriptCommand& c, std::string* error);
bool RunActive(ScriptContext& x, const ScriptCommand& c, std::string* error);
bool RunEnabled(ScriptContext& x, const ScriptCommand& c, std::string* error);
bool RunColour(ScriptContext& x, const ScriptCommand& c, std::string* error);
bool RunPicture(ScriptContext& x, const ScriptCommand& c, std::string* error);
bool RunSlider(ScriptContext& x, const ScriptCommand& c, std::string* error);
bool RunRect(ScriptContext& x, const ScriptCommand& c, std::string* error);
bool RunSound(ScriptContext& x, const ScriptCommand& c, std::string* error);
bool RunAnimation(ScriptContext& x, const ScriptCommand& c, std::string* error);
bool RunAd(ScriptContext& x, const ScriptCommand& c, std::string* error);
bool RunHit(ScriptContext& x, const ScriptCommand& c, std::string* error);
bool RunPref(ScriptContext& x, const ScriptCommand& c, std::string* error);
bool RunFile(ScriptContext& x, const ScriptCommand& c, std::string* error);
bool RunTree(ScriptContext& x, const ScriptCommand& c, std::string* error);
bool RunLog(ScriptContext& x, const ScriptCommand& c, std::string* error);

}  // namespace app
