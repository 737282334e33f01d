#include "app/script_runner.h"

#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/game_session.h"
#include "platform/engine/component.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_fields.h"
#include "platform/storage/data_directory.h"
#include "platform/ads/ad_card.h"
#include "platform/media/animation.h"
#include "platform/media/audio_source.h"
#include "platform/text/number_format.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace app {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

// Splits a line into words, remembering where each starts so that a command can take "the rest
// of the line" after its fixed words.
struct Words {
  std::vector<std::string_view> words;
  std::vector<std::size_t> starts;
  std::string_view line;

  explicit Words(std::string_view l) : line(l) {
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
  std::size_t size() const { return words.size(); }
  // The text after word `i` and the one space or tab that follows it (may be empty).
  std::string_view RestAfter(std::size_t i) const {
    std::size_t end = starts[i] + words[i].size();
    if (end < line.size()) ++end;  // the separator
    return line.substr(end);
  }
};

bool ParseCount(std::string_view text, int64_t& out) {
  if (text.empty() || text.size() > 12) return false;
  int64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  out = v;
  return true;
}

bool ParseU64(std::string_view text, uint64_t& out) {
  if (text.empty() || text.size() > 20) return false;
  uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    uint64_t d = static_cast<uint64_t>(c - '0');
    if (v > (UINT64_MAX - d) / 10) return false;
    v = v * 10 + d;
  }
  out = v;
  return true;
}

// A finite number of seconds in [lo, hi].
bool ParseSeconds(std::string_view text, double lo, double hi, double& out) {
  double v = 0;
  if (!platform::ParseDouble(text, v) || !std::isfinite(v) || v < lo || v > hi) return false;
  out = v;
  return true;
}

bool IsIdentifier(std::string_view s) {
  if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
  for (char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  return true;
}

// The data directory's own store files: a script writing over them would corrupt the open store.
bool IsStoreFile(std::string_view name) {
  return name == "prefs.sqlite3" || name == "prefs.sqlite3-wal" || name == "prefs.sqlite3-shm" ||
         name == "prefs.sqlite3-journal";
}

constexpr double kMaxSeconds = 1.0e9;        // about 30 years
constexpr int64_t kMaxFrames = 100000000;    // a day and a half at 60 fps per command
constexpr int64_t kMaxRepeat = 1000000;

ScriptParse Bad(std::string why) { return ScriptParse{std::nullopt, std::move(why)}; }

}  // namespace

std::string EscapeLine(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: out += c;
    }
  }
  return out;
}

std::optional<ScriptTarget> ParseTarget(std::string_view token, std::string* error) {
  ScriptTarget t;
  t.text = std::string(token);
  if (token.empty()) {
    if (error) *error = "empty target";
    return std::nullopt;
  }
  const std::size_t dot = token.find('.');
  if (token.find('/') == std::string_view::npos && dot != std::string_view::npos) {
    std::string_view cls = token.substr(0, dot);
    std::string_view rest = token.substr(dot + 1);
    std::size_t instance = 0;
    if (auto hash = cls.find('#'); hash != std::string_view::npos) {
      int64_t k = 0;
      if (!ParseCount(cls.substr(hash + 1), k)) {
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
      if (idx.empty() || idx.back() != ']' || !ParseCount(idx.substr(0, idx.size() - 1), n)) {
        if (error) *error = "bad index in '" + t.text + "' (Class.field[N], N a whole number)";
        return std::nullopt;
      }
      index = static_cast<std::size_t>(n);
    }
    if (!IsIdentifier(cls) || !IsIdentifier(field)) {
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

ScriptParse ParseScriptLine(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  Words w(line);
  ScriptCommand c;
  if (w.size() == 0 || w.words[0].front() == '#') return ScriptParse{c, {}};
  const std::string_view cmd = w.words[0];
  const std::size_t n = w.size();

  if (cmd == "repeat") {
    if (n < 3) return Bad("usage: repeat N COMMAND");
    c.kind = ScriptCommand::Repeat;
    if (!ParseCount(w.words[1], c.count) || c.count > kMaxRepeat)
      return Bad("repeat: N must be a whole number from 0 to " + std::to_string(kMaxRepeat));
    if (w.words[2] == "repeat") return Bad("repeat: a repeat cannot repeat a repeat");
    ScriptParse inner = ParseScriptLine(line.substr(w.starts[2]));
    if (!inner.command) return Bad("repeat: " + inner.error);
    if (inner.command->kind == ScriptCommand::Nothing) return Bad("usage: repeat N COMMAND");
    c.body.push_back(std::move(*inner.command));
    return ScriptParse{c, {}};
  }

  auto arity = [&](std::size_t lo, std::size_t hi, const char* usage) -> std::optional<ScriptParse> {
    if (n - 1 < lo || n - 1 > hi) return Bad(std::string("usage: ") + usage);
    return std::nullopt;
  };
  auto target_at = [&](std::size_t i) -> std::optional<std::string> {
    std::string why;
    auto t = ParseTarget(w.words[i], &why);
    if (!t) return why;
    c.target = std::move(*t);
    return std::nullopt;
  };

  // Commands that take one TARGET and nothing else.
  static const std::pair<const char*, ScriptCommand::Kind> kObjectCommands[] = {
      {"tap", ScriptCommand::Tap},         {"click", ScriptCommand::Click},
      {"text", ScriptCommand::Text},       {"active", ScriptCommand::Active},
      {"enabled", ScriptCommand::Enabled}, {"colour", ScriptCommand::Colour},
      {"picture", ScriptCommand::Picture}, {"slider", ScriptCommand::Slider},
      {"rect", ScriptCommand::Rect},       {"hit", ScriptCommand::Hit},
      {"sound", ScriptCommand::Sound},     {"animation", ScriptCommand::Animation},
  };
  for (const auto& [word, kind] : kObjectCommands) {
    if (cmd != word) continue;
    if (n != 2) return Bad(std::string("usage: ") + word + " TARGET");
    c.kind = kind;
    if (auto why = target_at(1)) return Bad(*why);
    return ScriptParse{c, {}};
  }

  if (cmd == "frames") {
    if (auto bad = arity(1, 2, "frames N [DT]")) return *bad;
    c.kind = ScriptCommand::Frames;
    if (!ParseCount(w.words[1], c.count) || c.count > kMaxFrames)
      return Bad("frames: N must be a whole number from 0 to " + std::to_string(kMaxFrames));
    if (n == 3) {
      double dt = 0;
      if (!ParseSeconds(w.words[2], 0, 3600, dt))
        return Bad("frames: DT must be a number of seconds from 0 to 3600");
      c.dt = static_cast<float>(dt);
    }
    return ScriptParse{c, {}};
  }
  if (cmd == "wait") {
    if (auto bad = arity(1, 1, "wait SECONDS")) return *bad;
    c.kind = ScriptCommand::Wait;
    if (!ParseSeconds(w.words[1], 0, 1.0e6, c.seconds))
      return Bad("wait: SECONDS must be a number from 0 to 1000000");
    return ScriptParse{c, {}};
  }
  if (cmd == "clock") {
    if (auto bad = arity(1, 1, "clock +SECONDS")) return *bad;
    c.kind = ScriptCommand::Clock;
    std::string_view v = w.words[1];
    if (!v.empty() && v[0] == '+') v.remove_prefix(1);
    if (v.empty() || v[0] == '+' || !ParseSeconds(v, -kMaxSeconds, kMaxSeconds, c.seconds))
      return Bad("clock: give the seconds to move the clock by, e.g. +3600 (or -60)");
    return ScriptParse{c, {}};
  }
  if (cmd == "drag") {
    if (n < 3) return Bad("usage: drag TARGET DX...");
    c.kind = ScriptCommand::Drag;
    if (auto why = target_at(1)) return Bad(*why);
    for (std::size_t i = 2; i < n; ++i) {
      double dx = 0;
      if (!platform::ParseDouble(w.words[i], dx) || !std::isfinite(dx) || std::fabs(dx) > 1.0e5)
        return Bad("drag: DX '" + std::string(w.words[i]) + "' is not a number from -100000 to 100000");
      c.steps.push_back(static_cast<float>(dx));
    }
    return ScriptParse{c, {}};
  }
  if (cmd == "type") {
    if (n < 2) return Bad("usage: type TARGET TEXT");
    c.kind = ScriptCommand::Type;
    if (auto why = target_at(1)) return Bad(*why);
    c.text = std::string(w.RestAfter(1));
    return ScriptParse{c, {}};
  }
  if (cmd == "scroll") {
    if (auto bad = arity(2, 2, "scroll TARGET DY")) return *bad;
    c.kind = ScriptCommand::Scroll;
    if (auto why = target_at(1)) return Bad(*why);
    double dy = 0;
    if (!platform::ParseDouble(w.words[2], dy) || !std::isfinite(dy) || std::fabs(dy) > 1.0e6)
      return Bad("scroll: DY '" + std::string(w.words[2]) + "' is not a number from -1000000 to 1000000");
    c.dy = static_cast<float>(dy);
    return ScriptParse{c, {}};
  }
  if (cmd == "key") {
    if (auto bad = arity(1, 1, "key NAME")) return *bad;
    c.kind = ScriptCommand::Key;
    c.name = std::string(w.words[1]);
    return ScriptParse{c, {}};
  }
  if (cmd == "call") {
    if (auto bad = arity(1, 2, "call Class.Operation [ARG]")) return *bad;
    c.kind = ScriptCommand::Call;
    c.name = std::string(w.words[1]);
    auto dot = c.name.find('.');
    if (dot == std::string::npos || !IsIdentifier(std::string_view(c.name).substr(0, dot)) ||
        !IsIdentifier(std::string_view(c.name).substr(dot + 1)))
      return Bad("call: '" + c.name + "' is not Class.Operation");
    if (n == 3) {
      int32_t v = 0;
      if (!platform::ParseInt32(w.words[2], v))
        return Bad("call: ARG '" + std::string(w.words[2]) + "' is not a whole 32-bit number");
      c.arg = v;
    }
    return ScriptParse{c, {}};
  }
  if (cmd == "log" && n == 2 && w.words[1] == "clear") {
    c.kind = ScriptCommand::Log;
    c.clear = true;
    return ScriptParse{c, {}};
  }
  if (cmd == "pause" || cmd == "resume" || cmd == "quit" || cmd == "tree" || cmd == "log") {
    if (n != 1) return Bad(std::string(cmd) + " takes no arguments");
    c.kind = cmd == "pause" ? ScriptCommand::Pause
             : cmd == "resume" ? ScriptCommand::Resume
             : cmd == "quit" ? ScriptCommand::Quit
             : cmd == "tree" ? ScriptCommand::Tree
                             : ScriptCommand::Log;
    return ScriptParse{c, {}};
  }
  if (cmd == "relaunch") {
    if (auto bad = arity(0, 1, "relaunch [SECONDS]")) return *bad;
    c.kind = ScriptCommand::Relaunch;
    if (n == 2 && !ParseSeconds(w.words[1], 0, kMaxSeconds, c.seconds))
      return Bad("relaunch: SECONDS must be a number from 0 to 1000000000");
    return ScriptParse{c, {}};
  }
  if (cmd == "ads") {
    if (n != 2 || (w.words[1] != "off" && w.words[1] != "answer" && w.words[1] != "local"))
      return Bad("usage: ads off|answer|local");
    c.kind = ScriptCommand::Ads;
    c.ads_mode = w.words[1] == "off" ? 0 : w.words[1] == "answer" ? 1 : 2;
    return ScriptParse{c, {}};
  }
  if (cmd == "ad") {
    if (n == 1) {
      c.kind = ScriptCommand::Ad;
      return ScriptParse{c, {}};
    }
    if (n == 2 && w.words[1] == "skip") {
      c.kind = ScriptCommand::AdSkip;
      return ScriptParse{c, {}};
    }
    return Bad("usage: ad (the card shown) or ad skip");
  }
  if (cmd == "seed") {
    if (auto bad = arity(1, 1, "seed N")) return *bad;
    c.kind = ScriptCommand::Seed;
    if (!ParseU64(w.words[1], c.seed)) return Bad("seed: N must be a whole number from 0 to 2^64-1");
    return ScriptParse{c, {}};
  }
  if (cmd == "pref") {
    if (auto bad = arity(1, 1, "pref KEY")) return *bad;
    c.kind = ScriptCommand::Pref;
    c.name = std::string(w.words[1]);
    return ScriptParse{c, {}};
  }
  if (cmd == "file") {
    if (auto bad = arity(1, 1, "file NAME")) return *bad;
    c.kind = ScriptCommand::File;
    c.name = std::string(w.words[1]);
    return ScriptParse{c, {}};
  }
  if (cmd == "set") {
    // A text may be empty ("set pref Lang text"); the numbers need their value.
    const bool empty_text = n == 4 && w.words[3] == "text";
    if ((n < 5 && !empty_text) || w.words[1] != "pref")
      return Bad("usage: set pref KEY int|float|text VALUE");
    c.kind = ScriptCommand::SetPref;
    c.name = std::string(w.words[2]);
    std::string_view type = w.words[3];
    if (type == "int") {
      c.pref_type = platform::PrefType::Int;
      if (n != 5 || !platform::ParseInt32(w.words[4], c.int_value))
        return Bad("set pref: int VALUE must be one whole 32-bit number");
    } else if (type == "float") {
      c.pref_type = platform::PrefType::Float;
      double v = 0;
      if (n != 5 || !platform::ParseDouble(w.words[4], v))
        return Bad("set pref: float VALUE must be one number");
      c.float_value = static_cast<float>(v);
    } else if (type == "text") {
      c.pref_type = platform::PrefType::Text;
      c.text = std::string(w.RestAfter(3));
    } else {
      return Bad("set pref: the type must be int, float or text, not '" + std::string(type) + "'");
    }
    return ScriptParse{c, {}};
  }
  if (cmd == "delete") {
    if (n != 3 || w.words[1] != "pref") return Bad("usage: delete pref KEY");
    c.kind = ScriptCommand::DeletePref;
    c.name = std::string(w.words[2]);
    return ScriptParse{c, {}};
  }
  if (cmd == "write") {
    if (n < 3 || w.words[1] != "file") return Bad("usage: write file NAME TEXT");
    c.kind = ScriptCommand::WriteFile;
    c.name = std::string(w.words[2]);
    if (!platform::DataDirectory::IsPlainName(c.name) || c.name.find('\\') != std::string::npos)
      return Bad("write file: '" + c.name + "' is not a plain file name in the data directory");
    if (IsStoreFile(c.name))
      return Bad("write file: '" + c.name + "' is the preferences store; use set pref");
    c.text = std::string(w.RestAfter(2));
    return ScriptParse{c, {}};
  }
  return Bad("unknown command '" + std::string(cmd) + "'");
}

// ---- running ----

ScriptRunner::ScriptRunner(GameSession& session, std::ostream& out)
    : session_(session), out_(out) {}

bool ScriptRunner::NeedScene(std::string* error) const {
  if (session_.running() && session_.engine().scene()) return true;
  *error = "the game has quit (use relaunch to start it again)";
  return false;
}

platform::GameObject* ScriptRunner::Resolve(const ScriptTarget& t, std::string* error) {
  platform::Scene* scene = session_.engine().scene();
  if (!t.is_field) {
    platform::GameObject* obj = scene->Find(t.path);
    if (!obj) *error = "no object at '" + t.path + "'";
    return obj;
  }
  platform::Component* comp = nullptr;
  std::size_t seen = 0;
  for (platform::Component* c : scene->ComponentsInOrder()) {
    if (c->ClassName() != t.component) continue;
    if (seen++ == t.instance) {
      comp = c;
      break;
    }
  }
  if (!comp) {
    if (seen == 0) *error = "no component " + t.component + " in the scene";
    else
      *error = "no " + t.component + "#" + std::to_string(t.instance) + ": the scene has " +
               std::to_string(seen) + " (from #0)";
    return nullptr;
  }
  platform::SceneFields& fields = comp->fields();
  if (!fields.Has(t.field)) {
    *error = t.component + " has no field " + t.field;
    return nullptr;
  }
  if (fields.IsList(t.field) && !t.index) {
    *error = t.component + "." + t.field + " is a list: give an index, e.g. " + t.component + "." +
             t.field + "[0]";
    return nullptr;
  }
  if (!fields.IsList(t.field) && t.index) {
    *error = t.component + "." + t.field + " is not a list: drop the index";
    return nullptr;
  }
  if (t.index && *t.index >= fields.Size(t.field)) {
    *error = t.text + ": index out of range (the list has " + std::to_string(fields.Size(t.field)) +
             " entries)";
    return nullptr;
  }
  platform::GameObject* obj = fields.Get(t.field, t.index);
  if (!obj) *error = t.text + " is not set in the scene";
  return obj;
}

namespace {
void TreeLines(const platform::GameObject& obj, std::ostream& out) {
  for (const auto& child : obj.children()) {
    out << child->Path() << '\t';
    bool first = true;
    for (const auto& c : child->components()) {
      if (!first) out << ' ';
      out << c->ClassName();
      first = false;
    }
    out << '\n';
    TreeLines(*child, out);
  }
}
}  // namespace

bool ScriptRunner::Execute(const ScriptCommand& c, std::string* error) {
  using K = ScriptCommand;
  platform::GameObject* obj = nullptr;
  switch (c.kind) {
    case K::Tap: case K::Click: case K::Drag: case K::Text: case K::Active: case K::Enabled:
    case K::Colour: case K::Picture: case K::Slider: case K::Rect: case K::Hit: case K::Scroll: case K::Type: case K::Sound: case K::Animation:
      if (!NeedScene(error)) return false;
      obj = Resolve(c.target, error);
      if (!obj) return false;
      break;
    case K::Frames: case K::Wait: case K::Key: case K::Call: case K::Pause: case K::Resume:
    case K::Tree:
      if (!NeedScene(error)) return false;
      break;
    default:
      break;
  }

  switch (c.kind) {
    case K::Nothing:
      return true;
    case K::Repeat:
      for (int64_t i = 0; i < c.count; ++i)
        if (!Execute(c.body.front(), error)) return false;
      return true;
    case K::Type: {
      auto* field = obj->GetComponent<platform::InputField>();
      if (!field) {
        *error = "type: " + c.target.text + " is not an input field";
        return false;
      }
      if (!obj->activeInHierarchy()) return true;  // a hidden field takes no typing
      field->SetText(c.text);
      return true;
    }
    case K::Scroll: {
      auto* view = obj->GetComponent<platform::ScrollView>();
      if (!view) {
        *error = "scroll: " + c.target.text + " is not a scroll view";
        return false;
      }
      view->ScrollBy(c.dy);
      return true;
    }
    case K::Sound: {
      auto* sound = obj->GetComponent<platform::AudioSource>();
      if (!sound) {
        *error = "sound: " + c.target.text + " has no AudioSource";
        return false;
      }
      out_ << sound->play_count() << '\n';
      return true;
    }
    case K::Animation: {
      auto* anim = obj->GetComponent<platform::Animation>();
      if (!anim) {
        *error = "animation: " + c.target.text + " has no Animation";
        return false;
      }
      out_ << anim->play_count() << '\n';
      return true;
    }
    case K::Hit: {
      platform::Rect r = obj->WorldRect();
      platform::GameObject* hit = session_.engine().HitTest(r.cx(), r.cy());
      out_ << (hit ? hit->Path() : std::string("nothing")) << '\n';
      return true;
    }
    case K::Rect: {
      platform::Rect r = obj->WorldRect();
      out_ << platform::FormatGeneral(r.x) << ' ' << platform::FormatGeneral(r.y) << ' '
           << platform::FormatGeneral(r.w) << ' ' << platform::FormatGeneral(r.h) << '\n';
      return true;
    }
    case K::Frames:
      for (int64_t i = 0; i < c.count && session_.running(); ++i) session_.RunFrame(c.dt);
      return true;
    case K::Wait:
      session_.RunFor(c.seconds);
      return true;
    case K::Clock:
      if (!session_.fake_clock()) {
        *error = "clock: this session runs on the machine's clock";
        return false;
      }
      session_.fake_clock()->Advance(c.seconds);
      return true;
    case K::Tap:
      // Through hit testing: an ad card on the top layer takes the finger.
      session_.engine().Tap(*obj);
      return true;
    case K::Click: {
      auto* button = obj->GetComponent<platform::Button>();
      if (!button) {
        *error = "click: " + c.target.text + " is not a button";
        return false;
      }
      if (session_.ads().showing()) return true;  // covered by an ad card: out of reach
      button->Click();
      return true;
    }
    case K::Drag:
      session_.engine().Drag(*obj, c.steps);
      return true;
    case K::Key:
      session_.engine().KeyDown(c.name);
      return true;
    case K::Call: {
      auto result = session_.engine().scene()->Call(c.name, c.arg);
      if (!result.ok) {
        *error = "call: " + result.error;
        return false;
      }
      return true;
    }
    case K::Pause:
      session_.engine().Pause(true);
      return true;
    case K::Resume:
      session_.engine().Pause(false);
      return true;
    case K::Quit:
      if (!session_.running()) {
        *error = "quit: the game has already quit";
        return false;
      }
      session_.Quit();
      return true;
    case K::Relaunch:
      return session_.Relaunch(c.seconds, error);
    case K::Seed:
      session_.random().Seed(c.seed);
      return true;
    case K::Ads:
      session_.SetAdMode(c.ads_mode == 0 ? AdMode::Disabled
                         : c.ads_mode == 1 ? AdMode::Fake
                                           : AdMode::Local);
      return true;
    case K::Ad: {
      platform::Scene* scene = session_.engine().scene();
      const platform::AdCard* shown = scene ? platform::AdCard::Shown(*scene) : nullptr;
      if (!shown) out_ << "none\n";
      else
        out_ << (shown->card().rewarded ? "rewarded " : "interstitial ") << shown->card().unit
             << ' ' << platform::FormatGeneral(shown->card().seconds_left) << '\n';
      return true;
    }
    case K::AdSkip: {
      platform::Scene* scene = session_.engine().scene();
      platform::AdCard* shown = scene ? platform::AdCard::Shown(*scene) : nullptr;
      if (!shown) {
        *error = "ad skip: no ad card is shown";
        return false;
      }
      shown->Skip();
      return true;
    }
    case K::Text: {
      if (auto* t = obj->GetComponent<platform::Text>()) {
        out_ << EscapeLine(t->text()) << '\n';
      } else if (auto* f = obj->GetComponent<platform::InputField>()) {
        out_ << EscapeLine(f->text()) << '\n';
      } else {
        *error = "text: " + c.target.text + " has no Text or InputField";
        return false;
      }
      return true;
    }
    case K::Active:
      out_ << (obj->activeInHierarchy() ? "true" : "false") << '\n';
      return true;
    case K::Enabled: {
      auto* button = obj->GetComponent<platform::Button>();
      if (!button) {
        *error = "enabled: " + c.target.text + " is not a button";
        return false;
      }
      out_ << (button->interactable() ? "true" : "false") << '\n';
      return true;
    }
    case K::Colour: {
      platform::Colour col;
      if (auto* t = obj->GetComponent<platform::Text>()) col = t->colour();
      else if (auto* i = obj->GetComponent<platform::Image>()) col = i->colour();
      else {
        *error = "colour: " + c.target.text + " has no Text or Image";
        return false;
      }
      out_ << platform::FormatGeneral(col.r) << ' ' << platform::FormatGeneral(col.g) << ' '
           << platform::FormatGeneral(col.b) << ' ' << platform::FormatGeneral(col.a) << '\n';
      return true;
    }
    case K::Picture: {
      auto* image = obj->GetComponent<platform::Image>();
      if (!image) {
        *error = "picture: " + c.target.text + " has no Image";
        return false;
      }
      out_ << EscapeLine(image->picture()) << '\n';
      return true;
    }
    case K::Slider: {
      auto* slider = obj->GetComponent<platform::Slider>();
      if (!slider) {
        *error = "slider: " + c.target.text + " has no Slider";
        return false;
      }
      out_ << platform::FormatGeneral(slider->value()) << '/'
           << platform::FormatGeneral(slider->maxValue()) << '\n';
      return true;
    }
    case K::Pref: {
      auto& prefs = session_.prefs();
      auto type = prefs.TypeOf(c.name);
      if (!type) out_ << "missing\n";
      else if (*type == platform::PrefType::Int) out_ << "int " << prefs.GetInt(c.name) << '\n';
      else if (*type == platform::PrefType::Float)
        out_ << "float " << platform::FormatGeneral(prefs.GetFloat(c.name)) << '\n';
      else out_ << "text " << EscapeLine(prefs.GetString(c.name)) << '\n';
      return true;
    }
    case K::File: {
      if (!platform::DataDirectory::IsPlainName(c.name)) {
        *error = "file: '" + c.name + "' is not a plain file name in the data directory";
        return false;
      }
      auto content = session_.files().Read(c.name);
      if (!content) {
        out_ << "missing\n";
      } else {
        out_ << *content;
        if (content->empty() || content->back() != '\n') out_ << '\n';
      }
      return true;
    }
    case K::Tree:
      TreeLines(session_.engine().scene()->root(), out_);
      return true;
    case K::Log: {
      auto lines = session_.log().TakeCaptured();
      if (!c.clear)
        for (const auto& line : lines) out_ << EscapeLine(line) << '\n';
      return true;
    }
    case K::SetPref:
      switch (c.pref_type) {
        case platform::PrefType::Int: session_.prefs().SetInt(c.name, c.int_value); break;
        case platform::PrefType::Float: session_.prefs().SetFloat(c.name, c.float_value); break;
        case platform::PrefType::Text: session_.prefs().SetString(c.name, c.text); break;
      }
      // On disk before the next command (and before its answer), as a written file is.
      session_.SaveNow();
      return true;
    case K::DeletePref:
      session_.prefs().DeleteKey(c.name);
      session_.SaveNow();
      return true;
    case K::WriteFile:
      // On disk before the next command, so a script can hand the file to something else.
      if (!session_.files().ReplaceAtomically(c.name, c.text) || !session_.files().Flush()) {
        *error = "write file: cannot write '" + c.name + "' in " + session_.data_dir().string();
        return false;
      }
      return true;
  }
  return true;
}

namespace {

enum class LineRead { Line, End, TooLong };

// One line without its '\n', at most kMaxScriptLineBytes long: a file that is not a script
// (/dev/zero, a binary) must not be read into memory without end. A read error (a directory
// given as standard input) sets the stream's badbit and ends the reading.
LineRead ReadScriptLine(std::istream& in, std::string& line) {
  line.clear();
  std::streambuf* buf = in.rdbuf();
  if (!buf) return LineRead::End;
  try {
    while (true) {
      const int c = buf->sbumpc();
      if (c == std::char_traits<char>::eof()) return line.empty() ? LineRead::End : LineRead::Line;
      if (c == '\n') return LineRead::Line;
      if (line.size() == ScriptRunner::kMaxScriptLineBytes) return LineRead::TooLong;
      line.push_back(static_cast<char>(c));
    }
  } catch (const std::exception&) {
    in.setstate(std::ios::badbit);
    return LineRead::End;
  }
}

}  // namespace

int ScriptRunner::Run(std::istream& in, std::string_view name, std::ostream& err) {
  std::string line;
  int64_t number = 0;
  while (true) {
    const LineRead read = ReadScriptLine(in, line);
    if (read == LineRead::End) break;
    ++number;
    if (read == LineRead::TooLong) {
      out_.flush();
      err << name << ':' << number << ": the line is longer than "
          << kMaxScriptLineBytes / (1 << 20) << " MiB\n";
      return 2;
    }
    // A UTF-8 byte order mark that some editors put at the start of a file.
    if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
    ScriptParse parsed = ParseScriptLine(line);
    std::string error = parsed.error;
    if (parsed.command) session_.TraceMark(line);
    if (parsed.command && Execute(*parsed.command, &error)) {
      // A command is a unit of saving, like a frame.
      session_.prefs().CommitChanges();
      out_.flush();
      continue;
    }
    out_.flush();
    err << name << ':' << number << ": " << error << '\n';
    return 2;
  }
  if (in.bad()) {
    out_.flush();
    err << name << ": cannot read the script\n";
    return 2;
  }
  return 0;
}

namespace {

int RunOn(GameSession& session, std::istream& in, std::string_view name, std::ostream& out,
          std::ostream& err) {
  ScriptRunner runner(session, out);
  return runner.Run(in, name, err);
}

// Opens a script file; false with one line on `err` when it cannot be read as one.
bool OpenScript(const std::string& file, std::ifstream& in, std::ostream& err) {
  std::error_code ec;
  if (std::filesystem::is_directory(file, ec)) {
    err << "tapkitchen: the script " << file << " is a directory\n";
    return false;
  }
  in.open(file, std::ios::binary);
  if (!in) {
    err << "tapkitchen: cannot read the script " << file << "\n";
    return false;
  }
  return true;
}

}  // namespace

int RunScriptOn(GameSession& session, const std::string& file, std::ostream& out,
                std::ostream& err) {
  if (file == "-") return RunOn(session, std::cin, "<stdin>", out, err);
  std::ifstream in;
  if (!OpenScript(file, in, err)) return 2;
  return RunOn(session, in, file, out, err);
}

int RunScriptFile(const AppOptions& options) {
  // Open the script first: a missing file is a usage error before anything touches the save.
  std::ifstream file_in;
  if (options.script_file != "-" && !OpenScript(options.script_file, file_in, std::cerr)) return 2;
  auto session = GameSession::OpenScripted(options, /*windowed=*/false, std::cerr);
  if (!session) return 2;
  std::istream& in = options.script_file == "-" ? std::cin : file_in;
  const std::string name = options.script_file == "-" ? "<stdin>" : options.script_file;
  int rc = RunOn(*session, in, name, std::cout, std::cerr);
  session->Quit();
  return rc;
}

}  // namespace app
