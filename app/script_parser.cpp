// The script parser: a line is split into words, its command looked up in the command table, and
// the command's own parse step reads its arguments. Every line gives a command or a reason.
#include <cctype>
#include <cmath>

#include "app/script_words.h"
#include "platform/storage/data_directory.h"
#include "platform/text/number_format.h"

namespace app {

namespace {

// Only these two separate words. Any other control character stays inside its word.
bool IsSpace(char c) { return c == ' ' || c == '\t'; }

// The row must already be set; ParseScriptLine sees to that before it calls a parse step.
std::string Usage(const ScriptCommand& c) { return "usage: " + std::string(c.row->usage); }

// The data directory's own store files: a script writing over them would corrupt the open store.
bool IsStoreFile(std::string_view name) {
  // Beside the database itself these are the side files SQLite keeps next to it: the write-ahead
  // log, its shared memory and the rollback journal.
  return name == "prefs.sqlite3" || name == "prefs.sqlite3-wal" || name == "prefs.sqlite3-shm" ||
         name == "prefs.sqlite3-journal";
}

// The words of the line give between lo and hi arguments after the command's word.
bool Arity(const ScriptWords& w, std::size_t lo, std::size_t hi) {
  // The subtraction is unsigned and needs at least one word, which holds because blank lines never
  // reach a parse step. It takes one word off, so the two-word commands compare w.size()
  // themselves.
  return w.size() - 1 >= lo && w.size() - 1 <= hi;
}

// Word i as the command's target; empty, or why it is not one.
std::string TargetAt(const ScriptWords& w, std::size_t i, ScriptCommand& c) {
  std::string why;
  // The caller has checked that word i exists. On failure c.target keeps its old value.
  auto t = ParseTarget(w.words[i], &why);
  if (!t) return why;
  c.target = std::move(*t);
  return {};
}

// The row of the line's command: a two-word command ("set pref") when both words match, else a
// one-word one. Null with the reason when there is none.
const ScriptCommandRow* FindRow(const ScriptWords& w, std::string* error) {
  // The whole table is walked because a two-word match beats a one-word match wherever the rows
  // stand: "ad skip" must not end up at "ad" with an extra argument.
  const ScriptCommandRow* one_word = nullptr;
  const ScriptCommandRow* same_first_word = nullptr;
  for (const ScriptCommandRow& row : ScriptCommandTable()) {
    const std::size_t space = row.word.find(' ');
    if (space == std::string_view::npos) {
      if (row.word == w.words[0]) one_word = &row;
      continue;
    }
    if (row.word.substr(0, space) != w.words[0]) continue;
    if (w.size() >= 2 && w.words[1] == row.word.substr(space + 1)) return &row;
    // Kept for the message only: "set volume" matches no row, but the answer can still show the
    // usage of set pref.
    if (!same_first_word) same_first_word = &row;
  }
  // "ad foo" comes here with the row of ad, whose parse step then refuses the extra word.
  if (one_word) return one_word;
  if (same_first_word) *error = "usage: " + std::string(same_first_word->usage);
  else *error = "unknown command '" + std::string(w.words[0]) + "'";
  return nullptr;
}

}  // namespace

// words and starts grow together, so starts[i] is the offset of words[i] in the line. RestAfter
// and ParseRepeat use it to get back to the text with its original spacing.
ScriptWords::ScriptWords(std::string_view l) : line(l) {
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsSpace(line[i])) ++i;
    if (i >= line.size()) break;
    std::size_t start = i;
    while (i < line.size() && !IsSpace(line[i])) ++i;
    words.push_back(line.substr(start, i - start));
    starts.push_back(start);
  }
}

// Word i must exist. Just one separator is dropped, so further blanks belong to the text: "type
// Name  hi" with two spaces gives " hi". When the word ends the line the result is empty.
std::string_view ScriptWords::RestAfter(std::size_t i) const {
  std::size_t end = starts[i] + words[i].size();
  if (end < line.size()) ++end;  // the separator
  return line.substr(end);
}

bool ParseScriptCount(std::string_view text, int64_t& out) {
  // Twelve digits reach 999999999999 at most, so the sum below cannot overflow an int64_t. Leading
  // zeros count towards the twelve, and a sign is refused as a non-digit.
  if (text.empty() || text.size() > 12) return false;
  int64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  out = v;
  return true;
}

bool ParseScriptSeconds(std::string_view text, double lo, double hi, double& out) {
  double v = 0;
  // The finite check is needed beside the range: a NaN compares false with both bounds and would
  // pass them. Both bounds are allowed values, and out is written only on success.
  if (!platform::ParseDouble(text, v) || !std::isfinite(v) || v < lo || v > hi) return false;
  out = v;
  return true;
}

bool IsScriptIdentifier(std::string_view s) {
  // The cast matters because std::isalpha is undefined for a negative char, which a byte of UTF-8
  // text can be.
  if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
  for (char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  return true;
}

std::string EscapeLine(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      // Escaping the backslash itself keeps the answers unambiguous: a real line break becomes \n,
      // while a text holding a backslash and an n becomes \\n.
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: out += c;
    }
  }
  return out;
}

// For example, "WeaponUpgradeHandler#2.w_prices_text[3]" gives the component WeaponUpgradeHandler,
// instance 2, field w_prices_text and index 3. The error pointer may be null.
std::optional<ScriptTarget> ParseTarget(std::string_view token, std::string* error) {
  ScriptTarget t;
  t.text = std::string(token);
  if (token.empty()) {
    if (error) *error = "empty target";
    return std::nullopt;
  }
  const std::size_t dot = token.find('.');
  // A slash anywhere makes the token a path, even with a dot in a name. Without a slash, a dot
  // means a field, and a token that then fails as a field is an error; it is not retried as a
  // path.
  if (token.find('/') == std::string_view::npos && dot != std::string_view::npos) {
    std::string_view cls = token.substr(0, dot);
    std::string_view rest = token.substr(dot + 1);
    std::size_t instance = 0;
    if (auto hash = cls.find('#'); hash != std::string_view::npos) {
      int64_t k = 0;
      // Nothing after the '#' is refused too, since a count needs at least one digit.
      if (!ParseScriptCount(cls.substr(hash + 1), k)) {
        if (error) *error = "bad instance in '" + t.text + "' (Class#K.field, K a whole number)";
        return std::nullopt;
      }
      instance = static_cast<std::size_t>(k);
      cls = cls.substr(0, hash);
    }
    std::string_view field = rest;
    std::optional<std::size_t> index;
    if (auto open = rest.find('['); open != std::string_view::npos) {
      field = rest.substr(0, open);
      std::string_view idx = rest.substr(open + 1);
      int64_t n = 0;
      // The empty test comes first because back() on an empty view is undefined. The bracket must
      // end the token, so "[3]x" is refused, and so is "[]", which leaves no digits.
      if (idx.empty() || idx.back() != ']' ||
          !ParseScriptCount(idx.substr(0, idx.size() - 1), n)) {
        if (error) *error = "bad index in '" + t.text + "' (Class.field[N], N a whole number)";
        return std::nullopt;
      }
      index = static_cast<std::size_t>(n);
    }
    // Checked once the instance and index are cut off. The token was split at its first dot, so
    // "A.b.c" leaves the field "b.c" and fails here.
    if (!IsScriptIdentifier(cls) || !IsScriptIdentifier(field)) {
      if (error) *error = "bad field reference '" + t.text + "' (Class.field or Class.field[N])";
      return std::nullopt;
    }
    t.is_field = true;
    t.component = std::string(cls);
    t.instance = instance;
    t.field = std::string(field);
    t.index = index;
    return t;
  }
  t.path = std::string(token);
  return t;
}

// The strings a parse step keeps are copies and the row points into the static table, so the
// command can outlive the line.
ScriptParse ParseScriptLine(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  ScriptWords w(line);
  ScriptCommand c;
  // A good line with nothing to do: the command is set but its row is null, which callers must
  // test. A '#' starts a comment only as the first character of the first word; later in a line it
  // is ordinary text.
  if (w.size() == 0 || w.words[0].front() == '#') return ScriptParse{c, {}};
  std::string error;
  c.row = FindRow(w, &error);
  if (!c.row) return ScriptParse{std::nullopt, std::move(error)};
  // The row is set before this call because the parse steps build their messages from it, and
  // ParseAd also reads its word.
  error = c.row->parse(w, c);
  if (!error.empty()) return ScriptParse{std::nullopt, std::move(error)};
  return ScriptParse{std::move(c), {}};
}

// ---- each command's arguments ----

std::string ParseNoArgs(const ScriptWords& w, ScriptCommand& c) {
  // args is left alone, as a fresh variant already holds NoArgs, its first alternative.
  if (w.size() != 1) return std::string(c.row->word) + " takes no arguments";
  return {};
}

std::string ParseTargetOnly(const ScriptWords& w, ScriptCommand& c) {
  if (w.size() != 2) return Usage(c);
  return TargetAt(w, 1, c);
}

std::string ParseFrames(const ScriptWords& w, ScriptCommand& c) {
  if (!Arity(w, 1, 2)) return Usage(c);
  FramesArgs a;
  if (!ParseScriptCount(w.words[1], a.count) || a.count > kMaxScriptFrames)
    return "frames: N must be a whole number from 0 to " + std::to_string(kMaxScriptFrames);
  // Without DT the default of FramesArgs stands, 1/60 of a second per frame.
  if (w.size() == 3) {
    double dt = 0;
    if (!ParseScriptSeconds(w.words[2], 0, 3600, dt))
      return "frames: DT must be a number of seconds from 0 to 3600";
    a.dt = static_cast<float>(dt);
  }
  c.args = a;
  return {};
}

std::string ParseWait(const ScriptWords& w, ScriptCommand& c) {
  if (!Arity(w, 1, 1)) return Usage(c);
  SecondsArgs a;
  if (!ParseScriptSeconds(w.words[1], 0, 1.0e6, a.seconds))
    return "wait: SECONDS must be a number from 0 to 1000000";
  c.args = a;
  return {};
}

std::string ParseClock(const ScriptWords& w, ScriptCommand& c) {
  if (!Arity(w, 1, 1)) return Usage(c);
  SecondsArgs a;
  std::string_view v = w.words[1];
  // The plus is optional and one is taken off, so "+3600" and "3600" mean the same. The next test
  // refuses a lone "+" and a second plus.
  if (!v.empty() && v[0] == '+') v.remove_prefix(1);
  if (v.empty() || v[0] == '+' ||
      !ParseScriptSeconds(v, -kMaxScriptSeconds, kMaxScriptSeconds, a.seconds))
    return "clock: give the seconds to move the clock by, e.g. +3600 (or -60)";
  c.args = a;
  return {};
}

std::string ParseDrag(const ScriptWords& w, ScriptCommand& c) {
  if (w.size() < 3) return Usage(c);
  if (auto why = TargetAt(w, 1, c); !why.empty()) return why;
  DragArgs a;
  // Each DX becomes one step, in the order written. One bad number refuses the whole line, so no
  // partial drag is run.
  for (std::size_t i = 2; i < w.size(); ++i) {
    double dx = 0;
    if (!platform::ParseDouble(w.words[i], dx) || !std::isfinite(dx) || std::fabs(dx) > 1.0e5)
      return "drag: DX '" + std::string(w.words[i]) + "' is not a number from -100000 to 100000";
    a.steps.push_back(static_cast<float>(dx));
  }
  c.args = std::move(a);
  return {};
}

std::string ParseType(const ScriptWords& w, ScriptCommand& c) {
  if (w.size() < 2) return Usage(c);
  if (auto why = TargetAt(w, 1, c); !why.empty()) return why;
  // Taken from the line and not from the words, so blanks inside the text survive. With no text
  // after the target the field is set to an empty one.
  c.args = TextArgs{std::string(w.RestAfter(1))};
  return {};
}

std::string ParseScroll(const ScriptWords& w, ScriptCommand& c) {
  if (!Arity(w, 2, 2)) return Usage(c);
  if (auto why = TargetAt(w, 1, c); !why.empty()) return why;
  double dy = 0;
  if (!platform::ParseDouble(w.words[2], dy) || !std::isfinite(dy) || std::fabs(dy) > 1.0e6)
    return "scroll: DY '" + std::string(w.words[2]) + "' is not a number from -1000000 to 1000000";
  c.args = ScrollArgs{static_cast<float>(dy)};
  return {};
}

std::string ParseName(const ScriptWords& w, ScriptCommand& c) {
  if (!Arity(w, 1, 1)) return Usage(c);
  c.args = NameArgs{std::string(w.words[1])};
  return {};
}

std::string ParseCall(const ScriptWords& w, ScriptCommand& c) {
  if (!Arity(w, 1, 2)) return Usage(c);
  CallArgs a;
  a.name = std::string(w.words[1]);
  const std::string_view name = a.name;
  // An instance number is not accepted here, unlike in a target: '#' is no identifier character,
  // so "Class#2.Operation" is refused.
  const auto dot = name.find('.');
  if (dot == std::string_view::npos || !IsScriptIdentifier(name.substr(0, dot)) ||
      !IsScriptIdentifier(name.substr(dot + 1)))
    return "call: '" + a.name + "' is not Class.Operation";
  if (w.size() == 3) {
    int32_t v = 0;
    if (!platform::ParseInt32(w.words[2], v))
      return "call: ARG '" + std::string(w.words[2]) + "' is not a whole 32-bit number";
    // Set only when ARG is written, so the operation can be told "no argument" apart from 0.
    a.arg = v;
  }
  c.args = std::move(a);
  return {};
}

std::string ParseRepeat(const ScriptWords& w, ScriptCommand& c) {
  if (w.size() < 3) return Usage(c);
  RepeatArgs a;
  if (!ParseScriptCount(w.words[1], a.count) || a.count > kMaxScriptRepeat)
    return "repeat: N must be a whole number from 0 to " + std::to_string(kMaxScriptRepeat);
  // Keeps the call below from nesting more than one level, so the repeat limit cannot be
  // multiplied by an inner repeat.
  if (w.words[2] == "repeat") return "repeat: a repeat cannot repeat a repeat";
  // Parsed from the original text at word 2, so the inner command keeps its spacing. It is parsed
  // once here, and a mistake in it is reported before anything runs.
  ScriptParse inner = ParseScriptLine(w.line.substr(w.starts[2]));
  if (!inner.command) return "repeat: " + inner.error;
  // "repeat 3 # note" parses as a comment and has no row to run.
  if (!inner.command->row) return Usage(c);
  a.body.push_back(std::move(*inner.command));
  c.args = std::move(a);
  return {};
}

std::string ParseRelaunch(const ScriptWords& w, ScriptCommand& c) {
  if (!Arity(w, 0, 1)) return Usage(c);
  SecondsArgs a;
  if (w.size() == 2 && !ParseScriptSeconds(w.words[1], 0, kMaxScriptSeconds, a.seconds))
    return "relaunch: SECONDS must be a number from 0 to 1000000000";
  c.args = a;
  return {};
}

std::string ParseSeed(const ScriptWords& w, ScriptCommand& c) {
  if (!Arity(w, 1, 1)) return Usage(c);
  SeedArgs a;
  if (!platform::ParseUint64(w.words[1], a.seed))
    return "seed: N must be a whole number from 0 to 2^64-1";
  c.args = a;
  return {};
}

std::string ParseAds(const ScriptWords& w, ScriptCommand& c) {
  if (w.size() != 2 || (w.words[1] != "off" && w.words[1] != "answer" && w.words[1] != "local"))
    return Usage(c);
  c.args = AdsArgs{w.words[1] == "off"      ? AdsArgs::Off
                   : w.words[1] == "answer" ? AdsArgs::Answer
                                            : AdsArgs::Local};
  return {};
}

// `ad` and `ad skip`: nothing after the command's own words.
std::string ParseAd(const ScriptWords& w, ScriptCommand& c) {
  // FindRow also picks the row of ad for "ad foo"; one own word against two on the line refuses
  // it.
  const std::size_t own_words = c.row->word.find(' ') == std::string_view::npos ? 1 : 2;
  if (w.size() != own_words) return "usage: ad (the card shown) or ad skip";
  return {};
}

std::string ParseLog(const ScriptWords& w, ScriptCommand& c) {
  if (w.size() == 2 && w.words[1] == "clear") {
    c.args = LogArgs{true};
    return {};
  }
  if (w.size() != 1) return std::string(c.row->word) + " takes no arguments";
  c.args = LogArgs{false};
  return {};
}

std::string ParseSetPref(const ScriptWords& w, ScriptCommand& c) {
  const std::size_t n = w.size();
  // A text may be empty ("set pref Lang text"); the numbers need their value.
  const bool empty_text = n == 4 && w.words[3] == "text";
  // After this the name and type words exist, and only a text can lack its value: the full form is
  // five words, "set pref KEY int 5".
  if (n < 5 && !empty_text) return Usage(c);
  SetPrefArgs a;
  a.name = std::string(w.words[2]);
  const std::string_view type = w.words[3];
  if (type == "int") {
    a.type = platform::PrefType::Int;
    // The count is tested first, so a number followed by more words is refused, not cut short.
    if (n != 5 || !platform::ParseInt32(w.words[4], a.int_value))
      return "set pref: int VALUE must be one whole 32-bit number";
  } else if (type == "float") {
    a.type = platform::PrefType::Float;
    double v = 0;
    if (n != 5 || !platform::ParseDouble(w.words[4], v)) return "set pref: float VALUE must be one number";
    a.float_value = static_cast<float>(v);
  } else if (type == "text") {
    a.type = platform::PrefType::Text;
    // For "set pref Lang text" nothing follows word 3 and the stored text is empty.
    a.text = std::string(w.RestAfter(3));
  } else {
    return "set pref: the type must be int, float or text, not '" + std::string(type) + "'";
  }
  c.args = std::move(a);
  return {};
}

std::string ParseDeletePref(const ScriptWords& w, ScriptCommand& c) {
  if (w.size() != 3) return Usage(c);
  c.args = NameArgs{std::string(w.words[2])};
  return {};
}

std::string ParseWriteFile(const ScriptWords& w, ScriptCommand& c) {
  if (w.size() < 3) return Usage(c);
  WriteFileArgs a;
  a.name = std::string(w.words[2]);
  // A backslash separates directories on Windows, so it is refused here beside the check of
  // IsPlainName.
  if (!platform::DataDirectory::IsPlainName(a.name) || a.name.find('\\') != std::string::npos)
    return "write file: '" + a.name + "' is not a plain file name in the data directory";
  if (IsStoreFile(a.name)) return "write file: '" + a.name + "' is the preferences store; use set pref";
  // The text may be missing, in which case the file is written empty.
  a.text = std::string(w.RestAfter(2));
  c.args = std::move(a);
  return {};
}

}  // namespace app
