// Crash torture: the game plays under a script and is killed with SIGKILL, most often just after
// an action (a cooking batch, an order, a bankruptcy, a purchase), then its save is opened as the
// next start opens it. The game traces the fingerprint of its whole save (every key and data file)
// each time it hands a unit of changes to the disk (app/save_trace.h), so the test knows every
// state the save may be in. Each kill is classified "before" (the save is a state from before the
// command in flight) or "after" (one it made); a save that is neither is a mix, and fails the test.
//
// TK_TORTURE_KILLS sets the number of kills (default 200, 60 in the sanitizer build);
// TK_TORTURE_SEED the seed (default fixed, so a failure replays); TK_TORTURE_KEEP=DIR keeps each
// mixed kill's save, trace and script in DIR. A mix is reported with the traced state nearest to
// it and the keys and files in which they differ. TK_TEST_NO_JOURNAL makes the game write its
// files apart from its keys, as it did before the journal: the test of the test checks that the
// torture then fails.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/save_trace.h"
#include "game/data/keys.h"
#include "platform/log/debug_log.h"
#include "platform/prefs/sqlite_preferences_store.h"
#include "platform/prefs/whole_save.h"
#include "platform/storage/data_directory.h"
#include "support/game_harness.h"
#include "support/reopened_save.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

int EnvInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}

std::string EggsFile(double eggs) {
  std::ostringstream s;
  s << "write file product_0.json {\"prod_type\": 0, \"prod_level\": 0, \"prod_id\": 0, "
       "\"is_prod_opened\": true, \"prod_count\": "
    << eggs << ".0, \"times_mined\": 0.0}\n";
  return s.str();
}

// The actions the kills aim at; each is followed by an answer on the pipe ("float N"), the
// moment the test counts its kill from.
const char* const kActions[] = {
    // a cooking batch: money, experience, counters, the dish and its ingredients' files
    "call PanelsController.OpenCoockingPanelFromRecipes 0\nframes 1\n"
    "call CoockingHandler.OnFixedNumberedButtonClick 1000\n",
    // an order: money, the orders' level, the stock and a new order.json
    "call OrdersHandler.NewOrder\n",
    // a bankruptcy: restart points, most keys and every product and dish file, then a reload
    "call RestartUpgradeHandler.OnBankraptButton\ncall RestartUpgradeHandler.OkButton\nframes 2\n",
    // purchases
    "call WeaponUpgradeHandler.UpgrWeapon 0\ncall HelpersUpgradeHandler.UpgrHelper 0\n",
    "call HelpersUpgradeHandler.UpgrHelper 1\n",
    // play: taps and frames with the helpers hitting
    "repeat 30 tap MainScreen/Product\nframes 30\n",
};

// One short run: money, then every action once in a shuffled order.
std::string KillScript(std::mt19937& rng) {
  std::ostringstream s;
  s << "set pref Money float 100000000\n";
  std::vector<int> order;
  for (int a = 0; a < static_cast<int>(std::size(kActions)); ++a) order.push_back(a);
  std::shuffle(order.begin(), order.end(), rng);
  for (int a : order) s << kActions[a] << "pref Money\n";
  return s.str();
}

struct Child {
  pid_t pid = -1;
  int out = -1;  // the read end of its standard output
};

Child Spawn(const fs::path& script, const fs::path& data, const fs::path& trace, bool journal) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const std::string script_s = script.string(), data_s = data.string();
  std::vector<char*> argv = {const_cast<char*>(TK_BINARY), const_cast<char*>("script"),
                             const_cast<char*>(script_s.c_str()), const_cast<char*>("--data-dir"),
                             const_cast<char*>(data_s.c_str()), const_cast<char*>("--seed"),
                             const_cast<char*>("7"), const_cast<char*>("--log-level"),
                             const_cast<char*>("off"), nullptr};
  std::vector<std::string> env_s = {std::string("TK_TEST_SAVE_TRACE=") + trace.string()};
  if (!journal) env_s.push_back("TK_TEST_NO_JOURNAL=1");
  std::vector<char*> env;
  for (char** e = environ; *e; ++e)
    if (std::string_view(*e).rfind("TK_TEST_", 0) != 0) env.push_back(*e);
  for (std::string& e : env_s) env.push_back(e.data());
  env.push_back(nullptr);
  Child c;
  if (posix_spawn(&c.pid, TK_BINARY, &actions, nullptr, argv.data(), env.data()) != 0) c.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  c.out = fds[0];
  return c;
}

// Reads the child's answers until it has given `lines` of them (or closed its output); true when
// it did.
bool AwaitAnswers(int fd, int lines) {
  char c;
  int seen = 0;
  while (seen < lines) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 20000) <= 0) return false;
    const ssize_t n = ::read(fd, &c, 1);
    if (n <= 0) return false;
    if (c == '\n') ++seen;
  }
  return true;
}

void DrainAll(int fd) {
  char chunk[4096];
  while (::read(fd, chunk, sizeof chunk) > 0) {
  }
}

// The states the game traced and where the command in flight at the end began.
struct Trace {
  std::vector<uint64_t> states;
  std::vector<std::map<std::string, uint64_t>> items;  // each state's keys and files
  std::vector<std::string> commands;                   // the command each state came during
  // The last command that changed the save (what a "pref" after it answers for): states from
  // this index on are its outcome.
  std::size_t last_mark = 0;
  std::string last_command;
};

// A fingerprint of 16 hex digits, or nullopt (a line the kill cut short).
std::optional<uint64_t> Hex(std::string_view text) {
  if (text.size() != 16 || text.find_first_not_of("0123456789abcdef") != std::string_view::npos)
    return std::nullopt;
  return std::stoull(std::string(text), nullptr, 16);
}

Trace ReadTrace(const fs::path& file) {
  Trace t;
  std::ifstream in(file);
  std::string line, command;
  std::size_t mark = 0;
  // Only whole lines: a kill can cut the last write short.
  while (std::getline(in, line) && !in.eof()) {
    if (line.rfind("S ", 0) == 0) {
      const auto state = Hex(std::string_view(line).substr(2));
      if (!state) continue;
      if (mark != t.last_mark || t.last_command != command) {
        t.last_mark = mark;
        t.last_command = command;
      }
      t.states.push_back(*state);
      t.items.emplace_back();
      t.commands.push_back(command);
    } else if (line.rfind("D ", 0) == 0 && !t.items.empty()) {
      const std::size_t space = line.rfind(' ');
      if (auto item = Hex(std::string_view(line).substr(space + 1)); item && space > 2)
        t.items.back().emplace(line.substr(2, space - 2), *item);
    } else if (line.rfind("M ", 0) == 0) {
      mark = t.states.size();
      command = line.substr(2);
    }
  }
  return t;
}

// The save as the next start finds it (its journal replayed).
struct Found {
  uint64_t fingerprint = 0;
  platform::WholeSave save;
  std::vector<std::string> problems;
};

Found OpenSave(const fs::path& data) {
  Found f;
  testing_support::ReopenedSave found = testing_support::ReopenSave(data);
  if (!found.opened) {
    f.problems.push_back("the store does not open: " + found.error);
    return f;
  }
  f.save = std::move(found.save);
  f.fingerprint = platform::Fingerprint(f.save);
  for (const auto& line : found.log) f.problems.push_back(line);
  for (const auto& entry : fs::directory_iterator(data))
    if (entry.path().string().find(".corrupt") != std::string::npos)
      f.problems.push_back("a kill damaged " + entry.path().filename().string());
  return f;
}

enum class Outcome { Before, After, Mixed };

Outcome Classify(const Trace& t, uint64_t found) {
  for (std::size_t i = t.states.size(); i-- > 0;)
    if (t.states[i] == found) return i >= t.last_mark ? Outcome::After : Outcome::Before;
  return Outcome::Mixed;
}

// For a mix: the traced state that differs from the found save in the fewest keys and files,
// and those keys and files.
std::string Nearest(const Trace& t, const platform::WholeSave& found) {
  const auto items = app::SaveTrace::Items(found);
  std::size_t best = t.items.size();
  std::vector<std::string> best_diff;
  for (std::size_t i = 0; i < t.items.size(); ++i) {
    std::vector<std::string> diff;
    for (const auto& [item, value] : items)
      if (auto it = t.items[i].find(item); it == t.items[i].end() || it->second != value)
        diff.push_back(item);
    for (const auto& [item, value] : t.items[i])
      if (!items.contains(item)) diff.push_back(item + " (not found)");
    if (best == t.items.size() || diff.size() < best_diff.size()) {
      best = i;
      best_diff = std::move(diff);
    }
  }
  if (best == t.items.size()) return "no state traced";
  std::ostringstream s;
  s << "nearest traced state " << best + 1 << " of " << t.items.size() << " (during \""
    << t.commands[best] << "\"), " << best_diff.size() << " differ:";
  for (std::size_t i = 0; i < best_diff.size() && i < 12; ++i) s << ' ' << best_diff[i];
  if (best_diff.size() > 12) s << " ...";
  return s.str();
}

class Torture {
 public:
  explicit Torture(bool journal) : journal_(journal) {
    base_ = dir_.path() / "base";
    work_ = dir_.path() / "work";
    script_ = dir_.path() / "play.tks";
    trace_ = dir_.path() / "trace";
  }

  // Makes the save every kill starts from: helpers hired, eggs in the pantry, a few dishes.
  void MakeBase() {
    std::ofstream(script_, std::ios::trunc)
        << "set pref Money float 100000000\n" << EggsFile(100000) << "relaunch 1\n"
        << "call HelpersUpgradeHandler.UpgrHelper 0\ncall HelpersUpgradeHandler.UpgrHelper 0\n"
        << "call PanelsController.OpenCoockingPanelFromRecipes 0\nframes 1\n"
        << "call CoockingHandler.OnFixedNumberedButtonClick 100\nframes 60\n";
    ASSERT_EQ(RunToEnd(base_), 0);
  }

  // One run from a copy of the base (or, with `cumulative`, on the same save as the last one),
  // killed `delay` after its `answer`-th answer. Nothing when the run ended before the kill.
  std::optional<Outcome> KillOnce(const std::string& script, int answer,
                                  std::chrono::microseconds delay, bool cumulative,
                                  const std::string& what) {
    if (!cumulative) {
      fs::remove_all(work_);
      fs::copy(base_, work_, fs::copy_options::recursive);
    }
    fs::remove(trace_);
    std::ofstream(script_, std::ios::trunc) << script;
    Child c = Spawn(script_, work_, trace_, journal_);
    EXPECT_GT(c.pid, 0);
    const bool reached = AwaitAnswers(c.out, answer);

    if (reached && delay.count() > 0) std::this_thread::sleep_for(delay);
    const bool killed = reached && ::kill(c.pid, SIGKILL) == 0;
    int status = 0;
    ::waitpid(c.pid, &status, 0);
    DrainAll(c.out);
    ::close(c.out);
    if (!killed || !WIFSIGNALED(status)) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << what << ": the run failed";
      return std::nullopt;
    }
    const Trace t = ReadTrace(trace_);
    found_ = OpenSave(work_);

    for (const auto& p : found_.problems) ADD_FAILURE() << what << ": " << p;
    const Outcome o = Classify(t, found_.fingerprint);
    if (o == Outcome::Mixed) {
      last_mixed_ = what + ", during \"" + t.last_command + "\"; " + Nearest(t, found_.save);
      Keep();
    }
    return o;
  }

  // TK_TORTURE_KEEP=DIR: the save found, the trace and the script of a mixed kill go to
  // DIR/PID-N, with the found save's items as D lines (found.txt) to set beside the trace's.
  void Keep() {
    const char* keep = std::getenv("TK_TORTURE_KEEP");
    if (!keep || !*keep) return;
    const fs::path to =
        fs::path(keep) / (std::to_string(::getpid()) + "-" + std::to_string(++kept_));
    fs::create_directories(to);
    fs::copy(work_, to / "save", fs::copy_options::recursive);
    fs::copy_file(trace_, to / "trace");
    fs::copy_file(script_, to / "play.tks");
    std::ofstream out(to / "found.txt");
    out << last_mixed_ << '\n' << std::hex << std::setfill('0');
    out << "S " << std::setw(16) << found_.fingerprint << '\n';
    for (const auto& [item, value] : app::SaveTrace::Items(found_.save))
      out << "D " << item << ' ' << std::setw(16) << value << '\n';
  }

  int RunToEnd(const fs::path& data) {
    fs::remove(trace_);
    Child c = Spawn(script_, data, trace_, journal_);
    DrainAll(c.out);
    int status = 0;
    ::waitpid(c.pid, &status, 0);
    ::close(c.out);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  const fs::path& work() const { return work_; }
  const Found& found() const { return found_; }
  const std::string& last_mixed() const { return last_mixed_; }
  void set_base(const fs::path& base) { base_ = base; }

 private:
  testing_support::TempDir dir_;
  bool journal_;
  fs::path base_, work_, script_, trace_;
  Found found_;
  std::string last_mixed_;
  int kept_ = 0;
};

struct Tally {
  int before = 0, after = 0, mixed = 0, finished = 0;
  void Add(std::optional<Outcome> o) {
    if (!o) ++finished;
    else if (*o == Outcome::Before) ++before;
    else if (*o == Outcome::After) ++after;
    else ++mixed;
  }
  int kills() const { return before + after + mixed; }
};

// Random kills over short runs. Most land within 3 ms of an action's answer, where the action's
// commit and its files are on their way; a few later, anywhere in the following play.
Tally RandomKills(Torture& torture, int kills_wanted, unsigned seed, bool stop_at_mix) {
  std::mt19937 rng(seed);
  Tally tally;
  const int answers = static_cast<int>(std::size(kActions));
  for (int run = 0; tally.kills() < kills_wanted && run < kills_wanted * 2; ++run) {
    const std::string script = KillScript(rng);
    const int answer = std::uniform_int_distribution<int>(1, answers)(rng);
    const bool late = std::uniform_int_distribution<int>(0, 9)(rng) == 0;
    const auto delay = std::chrono::microseconds(
        std::uniform_int_distribution<int>(0, late ? 30000 : 3000)(rng));
    tally.Add(torture.KillOnce(script, answer, delay, false,
                               "run " + std::to_string(run) + " (seed " + std::to_string(seed) +
                                   ")"));
    if (::testing::Test::HasFailure() || (stop_at_mix && tally.mixed > 0)) break;
  }
  return tally;
}

// Under the sanitizers every run is several times slower; the plain build makes the 200.
#ifdef TK_SANITIZED
constexpr int kDefaultKills = 60;
#else
constexpr int kDefaultKills = 200;
#endif

TEST(CrashTorture, EveryKillLeavesTheWholeSaveOfBeforeOrAfterItsAction) {
  const int kills_wanted = EnvInt("TK_TORTURE_KILLS", kDefaultKills);
  const auto seed = static_cast<unsigned>(EnvInt("TK_TORTURE_SEED", 20261223));
  Torture torture(/*journal=*/true);
  ASSERT_NO_FATAL_FAILURE(torture.MakeBase());
  const Tally tally = RandomKills(torture, kills_wanted, seed, false);
  EXPECT_EQ(tally.mixed, 0) << "a mixed save: " << torture.last_mixed();
  EXPECT_GE(tally.kills(), kills_wanted);
  std::printf("crash torture: %d kills: %d before, %d after, %d mixed; %d runs ended first (seed %u)\n",
              tally.kills(), tally.before, tally.after, tally.mixed, tally.finished, seed);
}

// The test of the test: with the files written apart from the keys the torture finds mixes.
TEST(CrashTorture, WithoutTheJournalItFindsMixedSaves) {
  Torture torture(/*journal=*/false);
  ASSERT_NO_FATAL_FAILURE(torture.MakeBase());
  const Tally tally = RandomKills(torture, 150, 4242, /*stop_at_mix=*/true);
  EXPECT_GT(tally.mixed, 0) << "150 kills without the journal and no mixed save: the torture "
                               "does not see what it is for";
  // The mix is reported with what sets it apart from the nearest state the game made.
  EXPECT_NE(torture.last_mixed().find(" differ: "), std::string::npos) << torture.last_mixed();
  std::printf("without the journal: a mixed save after %d kills (%s)\n", tally.kills(),
              torture.last_mixed().c_str());
}

// The same action killed 20 times in a row on one save, right after it: what it trades can be
// gained at most once.
struct Seam {
  const char* name;
  std::string setup;   // run to its end first
  std::string action;  // then killed after its answer, 20 times
  // The save found after a kill, and the one its run started from.
  void (*check)(const platform::WholeSave& was, const platform::WholeSave& s, const std::string& when);
};

float FloatKey(const platform::WholeSave& s, const char* key) {
  auto it = s.keys.find(key);
  return it == s.keys.end() ? 0.0f : it->second.f;
}

int IntKey(const platform::WholeSave& s, const char* key) {
  auto it = s.keys.find(key);
  return it == s.keys.end() ? 0 : it->second.i;
}

bool FileHas(const platform::WholeSave& s, const std::string& file, const std::string& text) {
  auto it = s.files.find(file);
  return it != s.files.end() && it->second.find(text) != std::string::npos;
}

TEST(CrashTorture, AnActionKilledTwentyTimesInARowCountsOnce) {
  const Seam seams[] = {
      {"cooking the same 3000 eggs",
       "set pref Money float 0\n" + EggsFile(3000) + "relaunch 1\n",
       "call PanelsController.OpenCoockingPanelFromRecipes 0\nframes 1\n"
       "call CoockingHandler.OnFixedNumberedButtonClick 1000\npref Money\nframes 20\n",
       [](const platform::WholeSave&, const platform::WholeSave& s, const std::string& when) {
         // One batch of 1000 scrambled eggs pays 500 each, and takes all 3000 eggs.
         EXPECT_LE(FloatKey(s, game::kMoney), 500000) << when;
         EXPECT_LE(FloatKey(s, game::kDishesCoocked), 1000) << when;
         const bool cooked = FloatKey(s, game::kDishesCoocked) > 0;
         EXPECT_EQ(cooked, FileHas(s, "product_0.json", "\"prod_count\": 0.0")) << when;
       }},
      {"one order at orders' level 5",
       "set pref CoockingLevel int 5\n"
       "write file dish_0.json {\"dish_lvl\": 0, \"dish_id\": 0, \"dish_count\": 1.0, "
       "\"times_coocked\": 0.0, \"is_dish_opened\": true}\n"
       "write file order.json {\"dish_ids\": [0], \"needed_num_of_every_dish\": [1]}\n"
       "relaunch 1\n",
       "call OrdersHandler.NewOrder\npref CoockingLevel\nframes 20\n",
       [](const platform::WholeSave& was, const platform::WholeSave& s, const std::string& when) {
         // Each run fills the saved order at most once: the level rises by one at most (orders
         // leave the stock, so the next order, when the stock covers it, may be filled by the
         // next run; the trace has already checked that level and order.json go together).
         const int rise = IntKey(s, "CoockingLevel") - IntKey(was, "CoockingLevel");
         EXPECT_TRUE(rise == 0 || rise == 1) << when << ": the level rose by " << rise;
         EXPECT_TRUE(s.files.count("order.json")) << when;
       }},
      {"a bankruptcy",
       "set pref Money float 1000\nset pref DishesCoocked float 5000\n" + EggsFile(600) +
           "relaunch 1\n",
       "call RestartUpgradeHandler.OnBankraptButton\ncall RestartUpgradeHandler.OkButton\n"
       "pref RestartPoints\nframes 5\n",
       [](const platform::WholeSave&, const platform::WholeSave& s, const std::string& when) {
         const bool done = FloatKey(s, game::kRestartPoints) > 0;
         EXPECT_EQ(done, FloatKey(s, game::kMoney) == 0) << when;
         EXPECT_EQ(done, FloatKey(s, game::kDishesCoocked) == 0) << when;
         EXPECT_EQ(done, FileHas(s, "product_0.json", "\"prod_count\": 0.0")) << when;
       }},
  };
  std::mt19937 rng(99);
  for (const Seam& seam : seams) {
    SCOPED_TRACE(seam.name);
    Torture torture(/*journal=*/true);
    fs::create_directories(torture.work());
    // The setup runs on the save the kills then share.
    torture.set_base(torture.work());
    ASSERT_EQ(torture.KillOnce(seam.setup, 1 << 30, {}, true, "setup"), std::nullopt);
    platform::WholeSave was = OpenSave(torture.work()).save;
    Tally tally;
    const int failures_before = ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
    for (int i = 0; i < 20; ++i) {
      const auto delay = std::chrono::microseconds(std::uniform_int_distribution<int>(0, 10000)(rng));
      const std::string when = std::string(seam.name) + ", kill " + std::to_string(i + 1);
      const auto outcome = torture.KillOnce(seam.action, 1, delay, true, when);
      tally.Add(outcome);
      if (outcome) {
        seam.check(was, torture.found().save, when);
        was = torture.found().save;
      } else {
        was = OpenSave(torture.work()).save;
      }
      if (::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count() >
          failures_before)
        break;
    }
    EXPECT_EQ(tally.mixed, 0) << torture.last_mixed();
    std::printf("%s: %d kills in a row: %d before, %d after, %d mixed\n", seam.name,
                tally.kills(), tally.before, tally.after, tally.mixed);
  }
}

}  // namespace
