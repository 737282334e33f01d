// `tapkitchen simulate`: the bots play the real game and what they write can be trusted: a seed
// replays byte for byte, the greedy bot never spends money it does not have and its last row is
// the save's own state, and a run that cannot progress is reported as a stall.
#include "app/simulate_command.h"
#include "app/simulation.h"
#include "app/stall_finder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "game/data/keys.h"
#include "platform/log/debug_log.h"
#include "platform/prefs/sqlite_preferences_store.h"
#include "platform/text/number_format.h"
#include "support/game_harness.h"

namespace {

using testing_support::TempDir;

// Reads in binary so that byte-for-byte comparisons see the file as it was written. A file that
// cannot be opened comes back as an empty string, not as an error, so a caller that compares two
// files also needs a check that there is something in them.
std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The rows of a CSV file without its header, split at commas (the simulation's own CSV quotes
// only the last column of events.csv, which these tests do not split).
std::vector<std::vector<std::string>> Rows(const std::filesystem::path& p) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(Slurp(p));
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::vector<std::string> cells;
    std::string cell;
    // A blank line gives a row with no cells, and an empty last column gives no cell at all:
    // "a,b," splits into two. Index only columns that are known to hold text.
    std::istringstream l(line);
    while (std::getline(l, cell, ',')) cells.push_back(cell);
    rows.push_back(cells);
  }
  return rows;
}

// The strategy's name must be one StrategyNamed knows, because its result is dereferenced
// unchecked. Tests that give no seed share seed 1 and so play the same game. Fields not set here
// keep SimulateConfig's defaults, which the commit and effects test relies on.
app::SimulateConfig Config(const std::string& strategy, double hours, const std::filesystem::path& out,
                           uint64_t seed = 1) {
  app::SimulateConfig c;
  c.strategy = *app::StrategyNamed(strategy);
  c.hours = hours;
  c.seed = seed;
  c.out = out;
  return c;
}

// Text that is no number records a failure but does not end the test; the caller goes on with
// whatever v then holds.
double Num(const std::string& text) {
  double v = 0;
  EXPECT_TRUE(platform::ParseDouble(text, v)) << text;
  return v;
}

TEST(Simulate, AFixedSeedReplaysItsFilesByteForByte) {
  TempDir dir;
  for (const char* run : {"a", "b", "other"}) {
    auto outcome = app::RunSimulation(Config("greedy", 0.25, dir.path() / run,
                                             std::string(run) == "other" ? 2 : 7));
    ASSERT_TRUE(outcome.ok) << outcome.error;
  }
  const std::string series = Slurp(dir.path() / "a" / "series.csv");
  // Two missing files would compare equal, since Slurp gives an empty string for both, so the line
  // count shows that the series holds a whole run: 0.25 hours is 15 minutes, with a row at both
  // ends.
  EXPECT_EQ(std::count(series.begin(), series.end(), '\n'), 1 + 16);  // header, minutes 0 to 15
  EXPECT_EQ(series, Slurp(dir.path() / "b" / "series.csv"));
  EXPECT_EQ(Slurp(dir.path() / "a" / "events.csv"), Slurp(dir.path() / "b" / "events.csv"));
  // The seed is what replays: another one plays another game.
  EXPECT_NE(series, Slurp(dir.path() / "other" / "series.csv"));
}

TEST(Simulate, GreedyNeverSpendsMoreThanItHasAndItsLastRowIsTheSave) {
  TempDir dir;
  auto outcome = app::RunSimulation(Config("greedy", 2, dir.path()));
  ASSERT_TRUE(outcome.ok) << outcome.error;
  // Two hours are 7200 game seconds, so at least 432000 frames. More are allowed.
  EXPECT_GE(outcome.frames, 2 * 3600 * 60) << "every game second is 60 frames";

  int purchases = 0;
  for (const auto& e : Rows(dir.path() / "events.csv")) {
    if (e[1] != "purchase") continue;
    ++purchases;
    // In a purchase row, columns 4, 5 and 6 are the price and the money before and after it;
    // column 0 is the time in seconds.
    const double price = Num(e[4]), before = Num(e[5]), after = Num(e[6]);
    EXPECT_LE(price, before) << "bought at " << e[0] << " s";
    // The subtraction is done in float because money is saved as a float, and a double would round
    // differently. With 20000000 before and a price of 1, float gives 20000000 again, as its
    // values are 2 apart there, while double gives 19999999.
    EXPECT_EQ(static_cast<float>(after), static_cast<float>(before) - static_cast<float>(price))
        << "at " << e[0] << " s";
  }
  // Without a floor on the count, a run that bought nothing would pass the loop above without one
  // check made.
  EXPECT_GT(purchases, 100);

  const auto series = Rows(dir.path() / "series.csv");
  // One row a minute from 0 to 120, both included, makes 121. This has to be an ASSERT:
  // series.back() below must not be called on an empty vector.
  ASSERT_EQ(series.size(), 2u * 60 + 1);
  for (const auto& row : series) EXPECT_GE(Num(row[2]), 0) << "minute " << row[0];

  platform::DebugLog log;
  std::string why;
  auto prefs = platform::SqlitePreferencesStore::Open(dir.path() / "save" / "prefs.sqlite3", log, &why);
  ASSERT_TRUE(prefs) << why;
  const auto& last = series.back();
  using platform::FormatGeneral;
  EXPECT_EQ(last[0], "120");
  // Both sides go through the same formatter, so the values are compared as text with no
  // tolerance.
  EXPECT_EQ(last[2], FormatGeneral(prefs->GetFloat(game::kMoney)));
  EXPECT_EQ(last[3], std::to_string(prefs->GetInt(game::kHatLevel)));
  EXPECT_EQ(last[4], FormatGeneral(prefs->GetFloat(game::kHatLevelExp)));
  EXPECT_EQ(last[5], FormatGeneral(prefs->GetFloat(game::kClickStrength)));
  EXPECT_EQ(last[6], FormatGeneral(prefs->GetFloat(game::kHelpersStrength)));
  EXPECT_EQ(last[7], FormatGeneral(prefs->GetFloat(game::kProdHp)));
  EXPECT_EQ(last[10], FormatGeneral(prefs->GetFloat(game::kDishesCoockedFixed)));
  // The series shows this level one lower than the save holds it: a stored 5 is written as 4.
  EXPECT_EQ(last[12], std::to_string(prefs->GetInt(game::kCoockingLevel) - 1));
  EXPECT_EQ(last[13], FormatGeneral(prefs->GetFloat(game::kRestartPoints)));
}

// Everything a run saved: each key with its type and value, and each data file and backup.
std::map<std::string, std::string> SavedState(const std::filesystem::path& save) {
  std::map<std::string, std::string> out;
  platform::DebugLog log(platform::LogLevel::Off);
  std::string why;
  auto prefs = platform::SqlitePreferencesStore::Open(save / "prefs.sqlite3", log, &why);
  EXPECT_TRUE(prefs) << why;
  // The failure is already recorded, so an empty map is returned instead of using a null store. A
  // caller that compares two saves must therefore also check the size.
  if (!prefs) return out;
  for (const std::string& key : prefs->Keys()) {
    // The type goes into the value, so an int 1 and a float 1 differ as "int 1" and "float 1". The
    // prefixes "key " and "file " keep a preference and a file of the same name apart in the one
    // map.
    switch (*prefs->TypeOf(key)) {
      case platform::PrefType::Int: out["key " + key] = "int " + std::to_string(prefs->GetInt(key)); break;
      case platform::PrefType::Float:
        out["key " + key] = "float " + platform::FormatGeneral(prefs->GetFloat(key));
        break;
      case platform::PrefType::Text: out["key " + key] = "text " + prefs->GetString(key); break;
    }
  }
  for (const auto& entry : std::filesystem::recursive_directory_iterator(save)) {
    const std::string name = std::filesystem::relative(entry.path(), save).string();
    // The database and files beside it whose names begin the same way, such as SQLite's -wal, are
    // left out: their bytes can depend on how commits were grouped, and their content is already
    // compared key by key. The match is at the start of the path relative to the save, so files in
    // subdirectories are kept.
    if (entry.is_regular_file() && name.rfind("prefs.sqlite3", 0) != 0)
      out["file " + name] = Slurp(entry.path());
  }
  return out;
}

TEST(Simulate, CommitsInGroupsAndWithoutEffectsItPlaysAndSavesExactlyAsTheWindowWould) {
  // The window's way: a commit a frame, the effects shown. The simulation's own way must give
  // the same game, the same records and the same save, down to the backups.
  TempDir dir;
  for (const char* strategy : {"greedy", "casual"}) {
    SCOPED_TRACE(strategy);
    auto window = Config(strategy, 0.25, dir.path() / strategy / "window");
    window.frames_per_commit = 1;
    window.effects = true;
    const auto simulated = Config(strategy, 0.25, dir.path() / strategy / "simulated");
    // If the defaults ever became the window's own settings, both runs would be the same and the
    // comparison would prove nothing; these two lines stop the test then.
    ASSERT_GT(simulated.frames_per_commit, 1);
    ASSERT_FALSE(simulated.effects);
    for (const auto& config : {window, simulated}) {
      auto outcome = app::RunSimulation(config);
      ASSERT_TRUE(outcome.ok) << outcome.error;
    }
    for (const char* file : {"series.csv", "events.csv", "summary.json"})
      EXPECT_EQ(Slurp(window.out / file), Slurp(simulated.out / file)) << file;
    const auto saved = SavedState(simulated.out / "save");
    // Guards the comparison below against two empty or nearly empty maps.
    EXPECT_GT(saved.size(), 50u);
    EXPECT_EQ(SavedState(window.out / "save"), saved);
  }
}

TEST(Simulate, ARunThatMayNotBuyStallsAndSaysWhatItWaitedFor) {
  TempDir dir;
  struct Case {
    const char* name;
    bool may_buy;
    bool stalls;
  } cases[] = {{"buying", true, false}, {"forbidden", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Six hours leave room for a stall, which takes two hours without progress. The two cases
    // share strategy, seed and length, so may_buy alone makes the difference.
    auto config = Config("casual", 6, dir.path() / c.name);
    config.may_buy = c.may_buy;
    auto outcome = app::RunSimulation(config);
    ASSERT_TRUE(outcome.ok) << outcome.error;
    const std::string events = Slurp(dir.path() / c.name / "events.csv");
    const std::string summary = Slurp(dir.path() / c.name / "summary.json");
    EXPECT_EQ(outcome.stalls > 0, c.stalls);
    // The commas make this match a whole cell, not the word inside some longer text.
    EXPECT_EQ(events.find(",stall,") != std::string::npos, c.stalls);
    if (c.stalls) {
      EXPECT_NE(events.find("a purchase this run forbids: cook Biscuit"), std::string::npos) << events;
      EXPECT_NE(summary.find("\"waiting_for\": \"a purchase this run forbids"), std::string::npos);
    }
  }
}

TEST(StallFinder, FlagsTwoHoursWithoutProgressNamedByTheWaitAtTwoHours) {
  struct Case {
    const char* name;
    // Times must ascend, because the loop below hands them over with a single index that moves
    // forward.
    std::vector<double> progress;
    double end;
    std::vector<app::Stall> expected;
  } cases[] = {
      {"steady", {600, 4000, 11000}, 15000, {}},
      {"one gap", {600, 9000}, 9500, {{600, 9000, "wait at 7800"}}},
      {"exactly two hours", {0, 7200}, 7300, {{0, 7200, "wait at 6600"}}},
      {"open at the end", {100}, 9000, {{100, 9000, "wait at 7800"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app::StallFinder finder;
    std::size_t next = 0;
    // Time moves in steps of 600 s, and progress is reported before the wait of the same step. For
    // progress at 600, two hours end at 7800, so that wait names the stall. For progress at 0 and
    // 7200, the second ends the gap before the wait at 7200 is heard, which leaves the one at
    // 6600. For progress at 100, the mark is 7300 and the first step past it is 7800.
    for (double t = 0; t <= c.end; t += 600) {
      while (next < c.progress.size() && c.progress[next] <= t) finder.Progress(c.progress[next++]);
      finder.Waiting(t, "wait at " + platform::FormatGeneral(t));
    }
    // Closes a gap still open when the run ends: the last case has no second progress, so its
    // stall runs to 9000.
    finder.Finish(c.end);
    // An ASSERT, since the loop below indexes stalls() by the expected count.
    ASSERT_EQ(finder.stalls().size(), c.expected.size());
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_EQ(finder.stalls()[i].from, c.expected[i].from);
      EXPECT_EQ(finder.stalls()[i].to, c.expected[i].to);
      EXPECT_EQ(finder.stalls()[i].waiting_for, c.expected[i].waiting_for);
    }
  }
}

TEST(SimulateCommand, BadUsageIsOneLineAndExitCodeTwo) {
  TempDir dir;
  const std::string out = (dir.path() / "out").string();
  struct Case {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"--strategy", "lazy", "--hours", "1", "--out", out}, "'lazy' is not one of idle"},
      {{"--strategy", "idle", "--hours", "0", "--out", out}, "--hours"},
      {{"--strategy", "idle", "--hours", "1"}, "--out"},
      {{"--strategy", "idle", "--hours", "1", "--seed", "-3", "--out", out}, "--seed"},
      {{"--strategy", "idle", "--hours", "1", "--bankrupt-at", "-1", "--out", out}, "--bankrupt-at"},
  };
  for (const Case& c : cases) {
    std::ostringstream o, e;
    EXPECT_EQ(app::RunSimulateCommand(c.args, o, e), 2);
    const std::string said = e.str();
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  }
  // Bad arguments are refused before the output directory is made.
  EXPECT_FALSE(std::filesystem::exists(out));
}

// Hours are written as a player writes them: what a number parser would also take (hexadecimal,
// an exponent, a sign, words) is refused, with no progress bar.
TEST(SimulateCommand, HoursAreDecimalNumbersOnly) {
  TempDir dir;
  const std::string out = (dir.path() / "out").string();
  // "2." and ".5" are here because a point needs digits on both sides.
  for (const char* hours : {"0x10", "1e1", "+2", "-1", " 2", "2.", ".5", "inf", "nan", "2h", ""}) {
    std::ostringstream o, e;
    EXPECT_EQ(app::RunSimulateCommand({"--strategy", "idle", "--hours", hours, "--out", out}, o, e), 2)
        << hours;
    const std::string said = e.str();
    EXPECT_NE(said.find("--hours"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  }
  EXPECT_FALSE(std::filesystem::exists(out));
  // These are parsed and not played, so 10000 hours cost the test nothing.
  for (const char* hours : {"0.01", "0.010", "1", "10000"})
    EXPECT_TRUE(app::ParseSimulateArgs({"--strategy", "idle", "--hours", hours, "--out", out}).config)
        << hours;
}

// An --out that cannot take the run is refused before any play, with exit code 2, one line and
// no progress bar, and nothing in it is touched: a file, a place where no directory can be
// made, a save of an earlier run, a directory of other files. An earlier run's output without
// its save is written over.
TEST(SimulateCommand, AnOutThatIsNotASimulationsIsRefusedAndLeftAlone) {
  TempDir dir;
  const auto root = dir.path();
  std::filesystem::create_directories(root / "taken" / "save");
  std::ofstream(root / "taken" / "save" / "prefs.sqlite3") << "an earlier run's save";
  std::ofstream(root / "file") << "a file";
  std::filesystem::create_directories(root / "home");
  std::ofstream(root / "home" / "notes.txt") << "the player's own";
  // An empty save directory is not a save: the refusal must name notes.txt, and the directory must
  // still be empty afterwards.
  std::filesystem::create_directories(root / "home" / "save");
  struct Case {
    std::filesystem::path out;
    const char* says;
  } cases[] = {
      {root / "taken", "already holds a save"},
      {root / "file", "is not a directory"},
      {root / "file" / "below", "cannot be made"},
      {"/proc/tapkitchen-simulate", "cannot be made"},
      {root / "home", "holds notes.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out.string());
    std::ostringstream o, e;
    EXPECT_EQ(app::RunSimulateCommand({"--strategy", "idle", "--hours", "0.05", "--out", c.out.string()}, o, e), 2);
    const std::string said = e.str();
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
    // A progress bar redraws its line with a carriage return, so finding none shows that play
    // never began.
    EXPECT_EQ(said.find('\r'), std::string::npos) << "no progress bar: " << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  }
  EXPECT_EQ(testing_support::ReadFile(root / "taken" / "save" / "prefs.sqlite3"), "an earlier run's save");
  EXPECT_EQ(testing_support::ReadFile(root / "file"), "a file");
  EXPECT_EQ(testing_support::ReadFile(root / "home" / "notes.txt"), "the player's own");
  EXPECT_FALSE(std::filesystem::exists(root / "home" / "series.csv"));
  EXPECT_TRUE(std::filesystem::is_empty(root / "home" / "save"));

  // An earlier run's files, its save removed (as the balance lab leaves them): played again.
  std::filesystem::create_directories(root / "again");
  std::ofstream(root / "again" / "summary.json") << "{}";
  std::ofstream(root / "again" / "series.csv") << "old";
  std::ostringstream o, e;
  EXPECT_EQ(app::RunSimulateCommand({"--strategy", "idle", "--hours", "0.05", "--out", (root / "again").string()}, o, e), 0)
      << e.str();
  // The old text must be gone, which shows the run replaced the file and did not just accept the
  // directory.
  EXPECT_NE(testing_support::ReadFile(root / "again" / "series.csv"), "old");
  EXPECT_TRUE(std::filesystem::exists(root / "again" / "save" / "prefs.sqlite3"));
}

TEST(SimulateCommand, RefusesToPlayOnAnExistingSave) {
  TempDir dir;
  // The first run leaves the save that the second must refuse. Both call RunSimulation directly,
  // so the refusal holds without the command line in front of it.
  ASSERT_TRUE(app::RunSimulation(Config("idle", 0.05, dir.path())).ok);
  auto again = app::RunSimulation(Config("idle", 0.05, dir.path()));
  EXPECT_FALSE(again.ok);
  EXPECT_NE(again.error.find("already holds a save"), std::string::npos) << again.error;
}

}  // namespace
