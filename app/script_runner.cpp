// The runner: the one dispatcher of the command table and the one line loop.
#include "app/script_runner.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <variant>

#include "app/game_session.h"
#include "platform/engine/component.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_fields.h"

namespace app {

ScriptRunner::ScriptRunner(GameSession& session, std::ostream& out, Host host)
    : session_(session), out_(out), host_(host) {}

// Guards the commands that reach into the scene. `error` must not be null here, nor in Resolve and
// Execute, unlike in ParseTarget.
bool ScriptRunner::NeedScene(std::string* error) const {
  if (session_.running() && session_.engine().scene()) return true;
  *error = "the game has quit (use relaunch to start it again)";
  return false;
}

// Needs a successful NeedScene first, since the scene pointer is used unchecked. The lookup is
// done anew for each execution, so a repeated command follows objects that appear or vanish
// between its runs. The returned pointer is borrowed from the scene.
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
    // `seen` counts the components of this class passed so far. For #1 the first match compares 0
    // and is skipped, the second compares 1 and is taken. If none fits, `seen` is the number
    // found, which the error below reports.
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
  // These checks run before Get, each with its own message: a list needs an index, a single field
  // must not have one, and the index must lie below the size.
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
  // The field exists but refers to no object, which is reported differently from a field that does
  // not exist.
  if (!obj) *error = t.text + " is not set in the scene";
  return obj;
}

bool ScriptRunner::Execute(const ScriptCommand& c, std::string* error) {
  if (!c.row) return true;  // a blank line or a comment
  if (host_ == Host::Page) {
    // A repeat is refused for what it repeats, before it runs once.
    const ScriptCommand& inner =
        std::holds_alternative<RepeatArgs>(c.args) ? c.as<RepeatArgs>().body.front() : c;
    if (!inner.row->in_page) {
      *error = std::string(inner.row->word) +
               ": not in the page (reload the page to start anew; the save is the browser's)";
      return false;
    }
  }
  ScriptContext context{session_, out_, *this};
  if (c.row->needs != ScriptNeeds::Save && !NeedScene(error)) return false;
  if (c.row->needs == ScriptNeeds::Object) {
    context.object = Resolve(c.target, error);
    if (!context.object) return false;
  }
  return c.row->run(context, c, error);
}

namespace {

// Line also covers a last line with no newline. End covers a failed read too; Run tells the two
// apart by asking the stream for bad().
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
      // The buffer is read directly, so the length can be checked byte by byte. sbumpc returns an
      // int in which a byte 0xFF differs from end of file, so the result must not be narrowed
      // before the comparison.
      const int c = buf->sbumpc();
      if (c == std::char_traits<char>::eof()) return line.empty() ? LineRead::End : LineRead::Line;
      if (c == '\n') return LineRead::Line;
      // Comes after the newline test, so a line of exactly the maximum length is accepted and only
      // one more byte makes it too long.
      if (line.size() == ScriptRunner::kMaxScriptLineBytes) return LineRead::TooLong;
      line.push_back(static_cast<char>(c));
    }
  } catch (const std::exception&) {
    // Reading the buffer directly bypasses the stream's own error handling, so the flag is set by
    // hand. Any part of a line read so far is not run.
    in.setstate(std::ios::badbit);
    return LineRead::End;
  }
}

}  // namespace

std::optional<ScriptStop> ScriptRunner::RunLines(std::istream& in) {
  std::string line;
  int64_t number = 0;
  while (true) {
    const LineRead read = ReadScriptLine(in, line);
    if (read == LineRead::End) break;
    ++number;
    if (read == LineRead::TooLong) {
      out_.flush();
      return ScriptStop{number, "the line is longer than " +
                                    std::to_string(kMaxScriptLineBytes / (1 << 20)) + " MiB"};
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
    return ScriptStop{number, std::move(error)};
  }
  if (in.bad()) {
    out_.flush();
    return ScriptStop{0, "cannot read the script"};
  }
  return std::nullopt;
}

int ScriptRunner::Run(std::istream& in, std::string_view name, std::ostream& err) {
  const std::optional<ScriptStop> stop = RunLines(in);
  if (!stop) return 0;
  if (stop->line == 0) err << name << ": " << stop->reason << '\n';
  else err << name << ':' << stop->line << ": " << stop->reason << '\n';
  return 2;
}

namespace {

int RunOn(GameSession& session, std::istream& in, std::string_view name, std::ostream& out,
          std::ostream& err) {
  // The runner keeps references only and lasts for one script; whatever must survive it is held in
  // the session.
  ScriptRunner runner(session, out);
  return runner.Run(in, name, err);
}

// Opens a script file; false with one line on `err` when it cannot be read as one.
bool OpenScript(const std::string& file, std::ifstream& in, std::ostream& err) {
  std::error_code ec;
  // On some systems opening a directory succeeds and only reading fails, so it is caught here with
  // a clear message. With `ec` the test returns false on an error instead of throwing, and the
  // open below then reports the problem.
  if (std::filesystem::is_directory(file, ec)) {
    err << "tapkitchen: the script " << file << " is a directory\n";
    return false;
  }
  // Binary mode hands the bytes over unchanged on every platform; the parser deals with '\r'
  // itself.
  in.open(file, std::ios::binary);
  if (!in) {
    err << "tapkitchen: cannot read the script " << file << "\n";
    return false;
  }
  return true;
}

}  // namespace

// Leaves the session as the script left it, for the caller to go on with; nothing is quit here.
// The file name "-" stands for standard input.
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
  // Bound by reference, so `file_in` must stay alive until the run is over. For "-" it is never
  // opened.
  std::istream& in = options.script_file == "-" ? std::cin : file_in;
  const std::string name = options.script_file == "-" ? "<stdin>" : options.script_file;
  int rc = RunOn(*session, in, name, std::cout, std::cerr);
  // Reached after a failed script as well, and after one that has already run "quit", so this call
  // can be the second one for the session.
  session->Quit();
  return rc;
}

}  // namespace app
