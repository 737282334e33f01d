// Scripted play: the line parser on its own, the runner on a real session (SQLite store and
// files in a temporary directory, fake clock), and the tapkitchen binary's exit codes.
#include "app/script_runner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "app/game_session.h"
#include "support/game_harness.h"

namespace {

using app::ParseScriptLine;
using testing_support::TempDir;

// A blank line or a comment is expected to parse into a command too, one whose word is empty, so a
// missing command can stand for an error alone.
TEST(ScriptParser, GoodLinesGiveTheirCommand) {
  struct Case {
    const char* line;
    const char* word;  // the command's row; "" for a blank line or a comment
  };
  // The expected word is the row of the command table, which can be two words long: `ad` and `ad
  // skip` are separate rows, whereas `log clear` is the row `log` with an argument. The `\r` case
  // stands for a line from a CRLF file, where reading up to `\n` leaves the carriage return at the
  // end.
  const Case cases[] = {
      {"", ""},
      {"   \t ", ""},
      {"# tap the egg", ""},
      {"  #indented comment", ""},
      {"frames 10", "frames"},
      {"frames 0 0.5", "frames"},
      {"wait 2.5", "wait"},
      {"clock +3600", "clock"},
      {"clock -60", "clock"},
      {"tap MainScreen/Product", "tap"},
      {"click CoockingHandler.coocking_buttons_1_10_100_1000[0]", "click"},
      {"drag CoockingPanel/CoockingMenu -40 -40 -40", "drag"},
      {"key d", "key"},
      {"call PanelsController.SetPanel 2", "call"},
      {"call PanelsController.ClosePanel", "call"},
      {"pause", "pause"},
      {"resume", "resume"},
      {"quit", "quit"},
      {"relaunch", "relaunch"},
      {"relaunch 3600", "relaunch"},
      {"seed 42", "seed"},
      {"ads answer", "ads"},
      {"type Popups/DevPanel/ProdIdField 3", "type"},
      {"type Popups/DevPanel/ProdIdField", "type"},
      {"ads off", "ads"},
      {"ads local", "ads"},
      {"ad", "ad"},
      {"ad skip", "ad skip"},
      {"text MoneyHandler.money_text", "text"},
      {"active BlurPanel", "active"},
      {"enabled WeaponUpgradeHandler.w_buttons[0]", "enabled"},
      {"colour MainScreen", "colour"},
      {"picture MainScreen/Product", "picture"},
      {"slider CoockingLevelHandler.hat_lvl_slider", "slider"},
      {"pref Money", "pref"},
      {"file product_0.json", "file"},
      {"tree", "tree"},
      {"log", "log"},
      {"log clear", "log"},
      {"set pref Money float 1e6", "set pref"},
      {"delete pref Money", "delete pref"},
      {"write file order.json {\"a\": 1}", "write file"},
      {"text MainScreen\r", "text"},
      {"rect MainScreen/Product", "rect"},
      {"hit MainScreen/Product", "hit"},
      {"sound MainScreen/Product", "sound"},
      {"animation MainScreen/Product", "animation"},
      {"scroll PantryPanel/List 120", "scroll"},
      {"repeat 10 tap MainScreen/Product", "repeat"},
      {"text HelpersBonusesHandler#12.bonus_sprites[4]", "text"},
  };
  for (const Case& c : cases) {
    auto parsed = ParseScriptLine(c.line);
    // Fatal on failure, because the next check dereferences the command.
    ASSERT_TRUE(parsed.command) << c.line << ": " << parsed.error;
    EXPECT_EQ(parsed.command->word(), c.word) << c.line;
  }
}

TEST(ScriptParser, ArgumentsAreKeptExactly) {
  auto frames = ParseScriptLine("frames 120 0.25").command;
  ASSERT_TRUE(frames);
  EXPECT_EQ(frames->as<app::FramesArgs>().count, 120);
  EXPECT_FLOAT_EQ(frames->as<app::FramesArgs>().dt, 0.25f);
  // With DT left out a frame lasts 1/60 s.
  EXPECT_FLOAT_EQ(ParseScriptLine("frames 3").command->as<app::FramesArgs>().dt, 1.0f / 60);

  auto drag = ParseScriptLine("drag A/B 10 -2.5").command;
  ASSERT_TRUE(drag);
  EXPECT_EQ(drag->target.path, "A/B");
  // The numbers after the target are kept as one flat list in the order written, not as pairs, so
  // an odd count such as `-40 -40 -40` is accepted as well.
  EXPECT_EQ(drag->as<app::DragArgs>().steps, (std::vector<float>{10, -2.5f}));

  auto call = ParseScriptLine("call WeaponUpgradeHandler.UpgrWeapon -2147483648").command;
  ASSERT_TRUE(call);
  EXPECT_EQ(call->as<app::CallArgs>().name, "WeaponUpgradeHandler.UpgrWeapon");
  // The lowest 32-bit value must get through whole; at the other end 2147483648, one more than the
  // highest, is refused in BadLinesSayWhy.
  EXPECT_EQ(call->as<app::CallArgs>().arg, INT32_MIN);
  // No argument leaves `arg` empty, which differs from an argument of 0: an operation either takes
  // an int or it does not.
  EXPECT_FALSE(ParseScriptLine("call A.B").command->as<app::CallArgs>().arg);

  // The rest of the line is the text: inner and trailing spaces kept, one separator dropped.
  auto text = ParseScriptLine("set pref Name text  two  spaces ").command;
  ASSERT_TRUE(text);
  EXPECT_EQ(text->as<app::SetPrefArgs>().type, platform::PrefType::Text);
  // Two spaces follow the word `text`. The first is the separator and is dropped, the second
  // already belongs to the value, so the result starts with a space.
  EXPECT_EQ(text->as<app::SetPrefArgs>().text, " two  spaces ");
  // An empty text is a value too ("Lang" may be "").
  for (const char* line : {"set pref Lang text", "set pref Lang text "}) {
    // With or without the separator after `text` the value is the same empty string. The int and
    // float types have no such empty value: `set pref Money int` is a usage error.
    auto empty_text = ParseScriptLine(line).command;
    ASSERT_TRUE(empty_text) << line;
    EXPECT_EQ(empty_text->as<app::SetPrefArgs>().type, platform::PrefType::Text);
    EXPECT_EQ(empty_text->as<app::SetPrefArgs>().text, "");
  }
  // A name with no text after it is a valid command that asks for an empty file.
  auto empty = ParseScriptLine("write file empty.txt").command;
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->as<app::WriteFileArgs>().text, "");
  auto file = ParseScriptLine("write file dish_3.json {\"Price\": 2}").command;
  ASSERT_TRUE(file);
  EXPECT_EQ(file->as<app::WriteFileArgs>().name, "dish_3.json");
  EXPECT_EQ(file->as<app::WriteFileArgs>().text, "{\"Price\": 2}");

  // Extra spaces between words are skipped here, unlike those inside a rest-of-line text.
  auto repeat = ParseScriptLine("repeat 10  tap   MainScreen/Product").command;
  ASSERT_TRUE(repeat);
  EXPECT_EQ(repeat->as<app::RepeatArgs>().count, 10);
  // The body is a list that holds the one parsed inner command; its size is asserted so that
  // `body[0]` exists for the checks below.
  ASSERT_EQ(repeat->as<app::RepeatArgs>().body.size(), 1u);
  EXPECT_EQ(repeat->as<app::RepeatArgs>().body[0].word(), "tap");
  EXPECT_EQ(repeat->as<app::RepeatArgs>().body[0].target.path, "MainScreen/Product");
  // The repeated command keeps its own rest-of-line text.
  auto repeated_text = ParseScriptLine("repeat 2 write file a.txt x  y").command;
  ASSERT_TRUE(repeated_text);
  EXPECT_EQ(repeated_text->as<app::RepeatArgs>().body[0].as<app::WriteFileArgs>().text, "x  y");

  auto i = ParseScriptLine("set pref HatLevel int -7").command;
  ASSERT_TRUE(i);
  EXPECT_EQ(i->as<app::SetPrefArgs>().int_value, -7);
  // The leading sign is part of what `clock` reads: `+90.5` gives 90.5 and `-60` gives -60, while
  // a doubled sign as in `++5` is an error.
  EXPECT_DOUBLE_EQ(ParseScriptLine("clock +90.5").command->as<app::SecondsArgs>().seconds, 90.5);
  EXPECT_DOUBLE_EQ(ParseScriptLine("clock -60").command->as<app::SecondsArgs>().seconds, -60);
  // The highest unsigned 64-bit number must arrive exactly, so the seed cannot be parsed by way of
  // a double or a signed type, which would round or reject it.
  EXPECT_EQ(ParseScriptLine("seed 18446744073709551615").command->as<app::SeedArgs>().seed, UINT64_MAX);
}

TEST(ScriptParser, TargetsAreFieldsOrPaths) {
  std::string error;
  auto field = app::ParseTarget("WeaponUpgradeHandler.w_prices_text[3]", &error);
  ASSERT_TRUE(field) << error;
  EXPECT_TRUE(field->is_field);
  EXPECT_EQ(field->component, "WeaponUpgradeHandler");
  EXPECT_EQ(field->field, "w_prices_text");
  // The number in brackets becomes `index`, and it is optional: the target without brackets
  // further down must leave it empty rather than 0.
  EXPECT_EQ(field->index, 3u);

  auto single = app::ParseTarget("MoneyHandler.money_text", &error);
  ASSERT_TRUE(single);
  EXPECT_TRUE(single->is_field);
  EXPECT_FALSE(single->index);

  // A slash makes it a path, even with a dot in a name.
  auto path = app::ParseTarget("Popups/Offline.Panel", &error);
  ASSERT_TRUE(path);
  EXPECT_FALSE(path->is_field);
  EXPECT_EQ(path->path, "Popups/Offline.Panel");

  auto instance = app::ParseTarget("HelpersBonusesHandler#12.bonus_sprites[4]", &error);
  ASSERT_TRUE(instance) << error;
  EXPECT_EQ(instance->component, "HelpersBonusesHandler");
  // The number after `#` selects one of several components of the same class, and it is kept apart
  // from the list index in brackets: here instance 12, element 4.
  EXPECT_EQ(instance->instance, 12u);
  EXPECT_EQ(instance->index, 4u);
  // Without `#` the instance is 0, so a plain `Class.field` means the same as `Class#0.field`.
  EXPECT_EQ(single->instance, 0u);

  // Broken forms of the field syntax: an index that is unclosed, empty, negative or not a number,
  // an empty class or field name, a second dot without a slash, a class that starts with a digit,
  // and an instance number that is absent or invalid. None of them may fall back to being taken as
  // a path.
  for (const char* bad : {"A.b[", "A.b[]", "A.b[x]", "A.b[-1]", "A.b[1", ".b", "A.", "A.b.c", "1A.b",
                          "A#.b", "A#x.b", "A#-1.b", "#1.b"})
    EXPECT_FALSE(app::ParseTarget(bad, &error)) << bad;
}

TEST(ScriptParser, BadLinesSayWhy) {
  struct Case {
    const char* line;
    const char* says;
  };
  // Each `says` is a fragment looked for anywhere in the message, so the wording around it may
  // change freely. The numeric cases sit at the edges: 2147483648 is one past the highest 32-bit
  // int, and `nan` and `inf` are refused although a float parser could read them. A file name must
  // have no directory part, and the SQLite store is protected along with its `-wal` companion. An
  // error inside a repeated command is passed on with `repeat: ` in front.
  const Case cases[] = {
      {"fly away", "unknown command 'fly'"},
      {"frames", "usage: frames N [DT]"},
      {"frames -1", "frames: N"},
      {"frames 1.5", "frames: N"},
      {"frames 10 -1", "frames: DT"},
      {"frames 10 nan", "frames: DT"},
      {"frames 1 2 3", "usage: frames"},
      {"wait", "usage: wait"},
      {"wait -2", "wait: SECONDS"},
      {"wait inf", "wait: SECONDS"},
      {"clock", "usage: clock"},
      {"clock ++5", "clock:"},
      {"clock soon", "clock:"},
      {"tap", "usage: tap TARGET"},
      {"tap A B", "usage: tap TARGET"},
      {"text A.b[x]", "bad index"},
      {"drag A", "usage: drag"},
      {"drag A left", "drag: DX 'left'"},
      {"call", "usage: call"},
      {"call SetPanel", "is not Class.Operation"},
      {"call A.B 1.5", "call: ARG"},
      {"call A.B 2147483648", "call: ARG"},
      {"call A.B 1 2", "usage: call"},
      {"pause now", "takes no arguments"},
      {"log all", "takes no arguments"},
      {"relaunch -5", "relaunch: SECONDS"},
      {"seed -1", "seed: N"},
      {"pref", "usage: pref KEY"},
      {"set pref Money", "usage: set pref"},
      {"set pref Money int", "usage: set pref"},
      {"set pref Money float ", "usage: set pref"},
      {"set Lang text", "usage: set pref"},
      {"set pref Money double 5", "the type must be int, float or text"},
      {"set pref Money int 5.5", "int VALUE"},
      {"set pref Money int 99999999999", "int VALUE"},
      {"set pref Money float much", "float VALUE"},
      {"set Money int 5", "usage: set pref"},
      {"delete pref", "usage: delete pref KEY"},
      {"write file", "usage: write file"},
      {"write file ../escape.json x", "not a plain file name"},
      {"write file sub/dir.json x", "not a plain file name"},
      {"write file .. x", "not a plain file name"},
      {"write file . x", "not a plain file name"},
      {"write file a\\b x", "not a plain file name"},
      {"write file prefs.sqlite3 x", "preferences store"},
      {"write file prefs.sqlite3-wal x", "preferences store"},
      {"ads on", "usage: ads off|answer"},
      {"type", "usage: type TARGET TEXT"},
      {"ads", "usage: ads off|answer"},
      {"repeat", "usage: repeat N COMMAND"},
      {"repeat 3", "usage: repeat N COMMAND"},
      {"repeat 3 # nothing", "usage: repeat N COMMAND"},
      {"repeat x tap A", "repeat: N"},
      {"repeat 1000001 tap A", "repeat: N"},
      {"repeat 2 repeat 2 tap A", "cannot repeat a repeat"},
      {"repeat 2 fly", "repeat: unknown command 'fly'"},
      {"scroll A", "usage: scroll TARGET DY"},
      {"scroll A up", "scroll: DY"},
      {"rect", "usage: rect TARGET"},
  };
  for (const Case& c : cases) {
    auto parsed = ParseScriptLine(c.line);
    // Not fatal, unlike the check for good lines: the error text can be read whether or not a
    // command came back, so the remaining cases still run.
    EXPECT_FALSE(parsed.command) << c.line;
    EXPECT_NE(parsed.error.find(c.says), std::string::npos)
        << c.line << " said: " << parsed.error;
  }
}

TEST(ScriptParser, EscapeLineKeepsAnswersOnOneLine) {
  // The backslash is escaped as well, to two of them. Otherwise a real line break and the two
  // typed characters `\n` would print the same, and a reader could not turn the answer back into
  // the text.
  EXPECT_EQ(app::EscapeLine("a\nb\tc\\d\re"), "a\\nb\\tc\\\\d\\re");
  // Bytes of multi-byte UTF-8 characters pass through unchanged.
  EXPECT_EQ(app::EscapeLine("Яйцо"), "Яйцо");
}

// A script session on a temporary data directory, fed line by line.
class ScriptSession : public ::testing::Test {
 protected:
  // If Open() fails an assertion, GoogleTest skips the test body, so the tests can use `session_`
  // without checking it.
  void SetUp() override { Open(); }

  void Open() {
    app::SessionConfig config;
    config.data_dir = dir_.path() / "data";
    // A fixed seed and a fixed clock start make the runs repeatable. The tests compare exact
    // second counts, which a real clock would upset.
    config.seed = 1;
    config.capture_log = true;
    config.log_level = platform::LogLevel::Off;
    platform::LocalTime start;
    start.utc = std::chrono::sys_seconds{std::chrono::seconds{1780304400}};
    config.fake_clock_start = start;
    std::string error;
    session_ = app::GameSession::Open(config, &error);
    // ASSERT returns from the function it stands in, so Boot() is not reached on a null session.
    // It also needs a function that returns void, which is why Open() hands its result over
    // through the member.
    ASSERT_TRUE(session_) << error;
    session_->Boot();
  }

  // Runs `script`; returns what it printed, and the exit code and errors in the members.
  std::string Run(const std::string& script) {
    std::istringstream in(script);
    std::ostringstream out, err;
    // A new runner for each call, but on the same session: prefs, files, the clock and a quit game
    // carry over from one Run() to the next, while line numbers start at 1 again.
    app::ScriptRunner runner(*session_, out);
    // `test.tks` is just the name put in front of error messages, as in `test.tks:2: ...`; the
    // lines come from `in`. Both `rc_` and `err_` are overwritten here, so check them before the
    // next Run().
    rc_ = runner.Run(in, "test.tks", err);
    err_ = err.str();
    return out.str();
  }

  // Declared before `session_` on purpose of order: members are destroyed in reverse, so the
  // session is gone before the directory object that its files live under.
  TempDir dir_;
  std::unique_ptr<app::GameSession> session_;
  // -1 is not a code the tests expect, so a check made without a Run() fails.
  int rc_ = -1;
  std::string err_;
};

TEST_F(ScriptSession, PrefsOfEveryTypeAndMissing) {
  // Setting and deleting print nothing, so the seven answers belong to the seven `pref` lines. An
  // answer carries the stored type, a missing key is an answer and not an error, and an empty text
  // prints as `text ` with its trailing space, which tells it from `missing`. The float 0.1 must
  // come back as written, without the digits of its binary rounding.
  EXPECT_EQ(Run("set pref A int 5\n"
                "set pref B float 1.5\n"
                "set pref C text ru\n"
                "set pref D float 0.1\n"
                "pref A\npref B\npref C\npref D\npref Nope\n"
                "delete pref A\npref A\n"
                "set pref C text\npref C\n"),
            "int 5\nfloat 1.5\ntext ru\nfloat 0.1\nmissing\nmissing\ntext \n");
  EXPECT_EQ(rc_, 0) << err_;
}

// A line may be up to 1 MiB long; a longer one stops the script at that line, without reading on
// to its end (a file that is not a script may have none).
TEST_F(ScriptSession, ALineOverOneMebibyteIsAnErrorAtItsLine) {
  constexpr std::size_t kMax = app::ScriptRunner::kMaxScriptLineBytes;
  // Pins the limit to the 1 MiB that the error message names; changing one means changing the
  // other.
  ASSERT_EQ(kMax, 1u << 20);
  const std::string prefix = "set pref Long text ";
  // Exactly at the limit, the line break not counted. The prefix is 19 bytes, so the value gets
  // 1048576 - 19 = 1048557 characters, the size read back from the prefs below.
  const std::string longest = prefix + std::string(kMax - prefix.size(), 'x');
  EXPECT_EQ(Run("pref Nope\n" + longest + "\n"), "missing\n");
  EXPECT_EQ(rc_, 0) << err_;
  EXPECT_EQ(session_->prefs().GetString("Long").size(), kMax - prefix.size());

  EXPECT_EQ(Run("pref Nope\n" + longest + "y\npref Nope\n"), "missing\n");
  EXPECT_EQ(rc_, 2);
  EXPECT_EQ(err_, "test.tks:2: the line is longer than 1 MiB\n");
}

TEST_F(ScriptSession, FilesAreWrittenInTheDataDirectoryOnly) {
  EXPECT_EQ(Run("file note.txt\n"
                "write file note.txt two words\n"
                "file note.txt\n"),
            "missing\ntwo words\n");
  EXPECT_EQ(rc_, 0) << err_;
  // Read straight from the disk, past the session, to show where the file landed. The content has
  // no line break at its end: the text is written as given.
  std::ifstream f(dir_.path() / "data" / "note.txt");
  std::string content((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "two words");

  EXPECT_EQ(Run("write file ../outside.txt x\n"), "");
  EXPECT_EQ(rc_, 2);
  EXPECT_NE(err_.find("test.tks:1: "), std::string::npos) << err_;
  // The data directory is `data` under the temporary directory, so `../outside.txt` would have
  // appeared here.
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "outside.txt"));
  // Reading is held to plain names too: this path leads back to a file that exists in the data
  // directory, and it is still refused.
  EXPECT_EQ(Run("file ../data/note.txt\n"), "");
  EXPECT_EQ(rc_, 2);
}

TEST_F(ScriptSession, SavedStateSurvivesRelaunchAndTheClockMoves) {
  const auto before = session_->clock().Now();
  EXPECT_EQ(Run("set pref Kept int 3\n"
                "clock +60\n"
                "relaunch 3600\n"
                "pref Kept\n"),
            "int 3\n");
  EXPECT_EQ(rc_, 0) << err_;
  // `clock +60` and `relaunch 3600` add up: 60 + 3600 = 3660 s. The relaunch therefore keeps the
  // moved clock and advances it by its own argument, and it happens inside the same GameSession
  // object.
  EXPECT_EQ(session_->clock().Now().SecondsSince(before), 3660);
  EXPECT_TRUE(session_->running());
  Run("wait 2\n");
  // `wait 2` moves the clock by its seconds as well: 3660 + 2 = 3662.
  EXPECT_EQ(session_->clock().Now().SecondsSince(before), 3662);
}

TEST_F(ScriptSession, AByteOrderMarkAndCrlfLinesAreRead) {
  // The three bytes of the UTF-8 mark must be dropped, or the first command would be an unknown
  // word. In C++ a hex escape swallows any hex digits that follow; the `s` of `set` ends it here,
  // but a script starting with a letter from a to f would need the literal split in two.
  EXPECT_EQ(Run("\xEF\xBB\xBFset pref A int 1\r\npref A\r\n"), "int 1\n");
  EXPECT_EQ(rc_, 0) << err_;
}

// The last line of a script need not end with a line break: it runs like the others (a file
// saved by an editor that adds none, a page's script typed in the console).
TEST_F(ScriptSession, TheLastLineRunsWithoutALineBreak) {
  EXPECT_EQ(Run("set pref A int 1\npref A"), "int 1\n");
  EXPECT_EQ(rc_, 0) << err_;
  EXPECT_EQ(Run("pref A"), "int 1\n");
  EXPECT_EQ(rc_, 0) << err_;
  // The unterminated last line also keeps its right number when it fails, and the answers printed
  // before it stay in the output.
  EXPECT_EQ(Run("pref A\r\nfly"), "int 1\n");
  EXPECT_EQ(rc_, 2);
  EXPECT_EQ(err_, "test.tks:2: unknown command 'fly'\n");
}

// The page runs the same lines through the same loop, but has no process to quit or relaunch
// and no files of its own to write: those stop the script with a reason, before they run.
TEST_F(ScriptSession, ThePageRefusesWhatOnlyAProcessCanDo) {
  struct Case {
    const char* script;
    int64_t line;
    const char* reason;
  };
  const char* kPage = ": not in the page (reload the page to start anew; the save is the browser's)";
  const Case cases[] = {
      {"pref Nope\nquit\n", 2, "quit"},
      {"relaunch 60\n", 1, "relaunch"},
      {"write file note.txt x\n", 1, "write file"},
      {"repeat 0 quit\n", 1, "quit"},
  };
  for (const Case& c : cases) {
    std::istringstream in(c.script);
    std::ostringstream out;
    app::ScriptRunner page(*session_, out, app::ScriptRunner::Host::Page);
    // RunLines() returns where and why it stopped, or nothing when it got to the end; Run()
    // instead writes that to the error stream and returns an exit code.
    auto stop = page.RunLines(in);
    ASSERT_TRUE(stop) << c.script;
    EXPECT_EQ(stop->line, c.line) << c.script;
    EXPECT_EQ(stop->reason, std::string(c.reason) + kPage) << c.script;
  }
  // The refused lines must have had no effect: the game is still running and no file was written.
  EXPECT_TRUE(session_->running());
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "data" / "note.txt"));

  std::istringstream in("set pref A int 2\npref A\nframes 2\nlog clear");
  std::ostringstream out;
  app::ScriptRunner page(*session_, out, app::ScriptRunner::Host::Page);
  // An empty result means that the script ran to its end, including a last line with no line
  // break.
  EXPECT_FALSE(page.RunLines(in));
  EXPECT_EQ(out.str(), "int 2\n");
}

// docs/automation.md lists each command once, by its usage line, in the first column of its
// tables (a `|` in it written `\|`, as a table cell needs); the parser knows exactly those.
TEST(ScriptCommands, TheReferenceListsEveryCommandOnce) {
  std::ifstream doc(std::string(TK_SOURCE_DIR) + "/docs/automation.md");
  ASSERT_TRUE(doc) << "docs/automation.md";
  // A multiset, because a set would hide a command that is listed twice.
  std::multiset<std::string> documented;
  std::string line;
  bool in_commands = false;
  // Matches a row that opens with a cell in backticks and captures what is between them. An
  // escaped `\|` inside the cell is captured with its backslash, which is removed before the
  // comparison.
  const std::regex row(R"(^\| `([^`]+)` \|)");
  while (std::getline(doc, line)) {
    // Each second-level heading switches the flag, on for `## Commands` and off for another one. A
    // `### ` heading does not start with `## `, so tables under subheadings still count.
    if (line.rfind("## ", 0) == 0) in_commands = line == "## Commands";
    std::smatch m;
    if (!in_commands || !std::regex_search(line, m, row)) continue;
    documented.insert(std::regex_replace(m[1].str(), std::regex(R"(\\\|)"), "|"));
  }
  std::multiset<std::string> known;
  for (const app::ScriptCommandRow& r : app::ScriptCommandTable()) known.insert(std::string(r.usage));
  EXPECT_EQ(documented, known);
  // A few rows as a reader sees them, so a table that lost its rows cannot agree with an empty doc.
  for (const char* usage : {"frames N [DT]", "tap TARGET", "ad skip", "log [clear]",
                            "set pref KEY int|float|text VALUE", "write file NAME TEXT"})
    EXPECT_EQ(documented.count(usage), 1u) << usage;
}

TEST_F(ScriptSession, RepeatRunsItsCommandNTimes) {
  const auto frames = session_->engine().frame_count();
  // 30 times 2 frames makes the 60 counted below. Of the `pref` lines the first runs twice and the
  // one with a count of 0 not at all, hence two answers.
  EXPECT_EQ(Run("repeat 30 frames 2\nrepeat 2 pref Nope\nrepeat 0 pref Nope\n"), "missing\nmissing\n");
  EXPECT_EQ(rc_, 0) << err_;
  // Compared as a difference, since the count need not be 0 after Boot().
  EXPECT_EQ(session_->engine().frame_count() - frames, 60u);
}

TEST_F(ScriptSession, RectIsTheObjectsPlaceOnTheCanvas) {
  EXPECT_EQ(Run("rect MainScreen\n"), "0 0 540 960\n");
  EXPECT_EQ(rc_, 0) << err_;
}

TEST_F(ScriptSession, AfterQuitOnlyTheSaveCanBeRead) {
  // `pref` and `file` still answer once the game has quit, because they read what is saved and not
  // the scene.
  EXPECT_EQ(Run("set pref K int 1\nquit\npref K\nfile x.json\n"), "int 1\nmissing\n");
  EXPECT_EQ(rc_, 0) << err_;
  // Each line gets its own Run(), as a script stops at its first error. The session stays quit in
  // between, and even a second `quit` is refused.
  for (const char* line : {"tree\n", "frames 1\n", "tap MainScreen\n", "quit\n"}) {
    Run(line);
    EXPECT_EQ(rc_, 2) << line;
  }
  EXPECT_EQ(Run("relaunch\npref K\n"), "int 1\n");
  EXPECT_EQ(rc_, 0) << err_;
}

TEST_F(ScriptSession, TreeListsEveryObjectWithItsComponents) {
  std::string tree = Run("tree\n");
  EXPECT_EQ(rc_, 0) << err_;
  // `rfind(text, 0) == 0` tests for a prefix without searching further, so GameManager must be the
  // very first object.
  EXPECT_EQ(tree.rfind("GameManager\t", 0), 0u) << tree;
  // The leading line break ties the match to the start of a line: the whole path is `MainScreen`,
  // not the tail of a longer one.
  EXPECT_NE(tree.find("\nMainScreen\tImage"), std::string::npos) << tree;
  // Every line is "path<TAB>classes".
  std::istringstream lines(tree);
  std::string line;
  while (std::getline(lines, line)) EXPECT_NE(line.find('\t'), std::string::npos) << line;
}

TEST_F(ScriptSession, ObjectQueriesReadWidgets) {
  // MainScreen is a plain panel: an Image with no picture.
  std::string out = Run("active MainScreen\npicture MainScreen\ncolour MainScreen\n");
  EXPECT_EQ(rc_, 0) << err_;
  std::istringstream lines(out);
  std::string active, picture, colour;
  // The answers are read by position. An Image with no picture answers with an empty line, which
  // must still be printed or the colour would be taken for the picture.
  std::getline(lines, active);
  std::getline(lines, picture);
  std::getline(lines, colour);
  EXPECT_EQ(active, "true");
  EXPECT_EQ(picture, "");
  int spaces = 0;
  for (char c : colour) spaces += c == ' ';
  // Three spaces separate four numbers; their values are left unchecked.
  EXPECT_EQ(spaces, 3) << colour;
}

TEST_F(ScriptSession, RunStopsAtTheFirstBadLineWithItsNumber) {
  struct Case {
    const char* script;
    const char* error;
  };
  const Case cases[] = {
      {"pref A\n\n# note\nfly\npref B\n", "test.tks:4: unknown command 'fly'"},
      {"text No/Such/Object\n", "test.tks:1: no object at 'No/Such/Object'"},
      {"text NoSuchHandler.money_text\n", "test.tks:1: no component NoSuchHandler in the scene"},
      {"click MainScreen\n", "test.tks:1: click: MainScreen is not a button"},
      {"slider MainScreen\n", "test.tks:1: slider: MainScreen has no Slider"},
      {"text GameManager\n", "test.tks:1: text: GameManager has no Text or InputField"},
      {"call Nobody.Nothing\n", "test.tks:1: call: unknown operation Nobody.Nothing"},
      {"text Image#100000.x\n", "test.tks:1: no Image#100000: the scene has "},
      {"scroll MainScreen 10\n", "test.tks:1: scroll: MainScreen is not a scroll view"},
      {"type MainScreen 10\n", "test.tks:1: type: MainScreen is not an input field"},
      {"sound MainScreen\n", "test.tks:1: sound: MainScreen has no AudioSource"},
      {"animation MainScreen\n", "test.tks:1: animation: MainScreen has no Animation"},
      {"repeat 3 text No/Such\n", "test.tks:1: no object at 'No/Such'"},
  };
  for (const Case& c : cases) {
    std::string out = Run(c.script);
    EXPECT_EQ(rc_, 2) << c.script;
    EXPECT_NE(err_.find(c.error), std::string::npos) << c.script << " said: " << err_;
    // In the first script `pref A` prints one `missing` before the bad line, and `pref B` after it
    // would print a second.
    EXPECT_EQ(out.find("missing\nmissing"), std::string::npos) << "ran past the bad line";
  }
}

// ---- the binary ----

struct Process {
  // Stays -1 when no exit code could be had.
  int rc = -1;
  std::string out, err;
};

// Binary mode keeps the bytes as the program wrote them. A file that cannot be opened reads as an
// empty string.
std::string Slurp(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// `args` goes into a shell command as it is, so callers must quote the paths in it. The three
// stream files are reused by each call on the same `dir`; the result holds copies, so an earlier
// Process stays valid.
Process RunBinary(const TempDir& dir, const std::string& args, const std::string& stdin_text = "") {
  auto in = dir.path() / "stdin.txt";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the command reads it.
  std::ofstream(in, std::ios::binary) << stdin_text;
  auto out = dir.path() / "stdout.txt", err = dir.path() / "stderr.txt";
  // Standard input is redirected even when there is no text for it, so the binary meets the end of
  // the input instead of waiting on a terminal.
  std::string cmd = std::string("\"") + TK_BINARY + "\" " + args + " <\"" + in.string() + "\" >\"" +
                    out.string() + "\" 2>\"" + err.string() + "\"";
  int status = std::system(cmd.c_str());
  Process p;
  // std::system() returns a wait status, not the exit code: on Linux an exit with 2 comes back as
  // 512, and WEXITSTATUS takes the 2 out of it.
  p.rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  p.out = Slurp(out);
  p.err = Slurp(err);
  return p;
}

TEST(TapkitchenBinary, ScriptFromStandardInput) {
  TempDir dir;
  auto p = RunBinary(dir, "script - --seed 1 --data-dir \"" + (dir.path() / "d").string() + "\"",
                     "set pref A int 4\npref A\n");
  EXPECT_EQ(p.rc, 0) << p.err;
  // Compared whole: standard output carries the answers and nothing else, so it can be piped.
  EXPECT_EQ(p.out, "int 4\n");
  // The directory `d` did not exist before, so the binary has to create it along with the store.
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "d" / "prefs.sqlite3"));
}

TEST(TapkitchenBinary, ExitCodeTwoForUsageScriptAndDataDirectoryErrors) {
  TempDir dir;
  const std::string data = " --data-dir \"" + (dir.path() / "d").string() + "\"";
  auto bad_line = RunBinary(dir, "script -" + data, "pref A\nbogus\n");
  EXPECT_EQ(bad_line.rc, 2);
  // The lines before the bad one have run and their answers are kept, although the exit code
  // reports a failure.
  EXPECT_EQ(bad_line.out, "missing\n");
  EXPECT_NE(bad_line.err.find("<stdin>:2: unknown command 'bogus'"), std::string::npos) << bad_line.err;

  auto usage = RunBinary(dir, "--frobnicate");
  EXPECT_EQ(usage.rc, 2);
  EXPECT_NE(usage.err.find("--frobnicate"), std::string::npos);

  auto no_script = RunBinary(dir, "script \"" + (dir.path() / "none.tks").string() + "\"" + data);
  EXPECT_EQ(no_script.rc, 2);
  EXPECT_NE(no_script.err.find("cannot read the script"), std::string::npos) << no_script.err;

  // A directory given as the script has its own message, distinct from that of a path that does
  // not exist.
  auto directory = RunBinary(dir, "script \"" + dir.path().string() + "\"" + data);
  EXPECT_EQ(directory.rc, 2);
  EXPECT_NE(directory.err.find("is a directory"), std::string::npos) << directory.err;

  // Endless zeros, no line break: one line too long, not memory without end.
  auto zeros = RunBinary(dir, "script /dev/zero" + data);
  EXPECT_EQ(zeros.rc, 2);
  EXPECT_EQ(zeros.err, "/dev/zero:1: the line is longer than 1 MiB\n");

  // A data directory under a regular file can never be created, whoever runs the test.
  std::ofstream(dir.path() / "plain") << "x";
  auto dd = RunBinary(dir, "--headless 0.1 --data-dir \"" + (dir.path() / "plain" / "d").string() + "\"");
  EXPECT_EQ(dd.rc, 2);
  EXPECT_NE(dd.err.find("data directory"), std::string::npos) << dd.err;
  // One line break means one line of error, with no second report of the same failure from further
  // up.
  EXPECT_EQ(std::count(dd.err.begin(), dd.err.end(), '\n'), 1) << dd.err;
}

TEST(TapkitchenBinary, VersionAndHeadless) {
  TempDir dir;
  auto v = RunBinary(dir, "--version");
  EXPECT_EQ(v.rc, 0);
  // The name, the version and an opening bracket are fixed; what stands in the brackets is left
  // open.
  EXPECT_EQ(v.out.rfind(std::string("tapkitchen ") + TK_VERSION + " (", 0), 0u) << v.out;

  // With no script the binary still opens a session, and it ends by itself with code 0, leaving
  // the store behind.
  auto h = RunBinary(dir, "--headless 1 --seed 3 --data-dir \"" + (dir.path() / "d").string() + "\"");
  EXPECT_EQ(h.rc, 0) << h.err;
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "d" / "prefs.sqlite3"));
}

}  // namespace
