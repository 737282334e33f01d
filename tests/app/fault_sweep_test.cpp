// The fault sweep: a scripted session (it starts, plays, cooks, fills an order, buys, backs up,
// goes bankrupt and quits) is run again and again, each time with one file-system call of the
// process made to fail: the Nth call on the data directory, with one of five errors (no space,
// I/O error, too many open files, permission, read-only file system). The failing call comes from
// tests/fault_shim/file_fault_shim.cpp, preloaded into the real binary; it stands in front of the
// C library, so the game's own file code and SQLite's I/O are covered alike.
//
// After each run the game is started again with no fault and quits, and then:
//   - the run and the restart ended with exit 0, or the run with exit 2 and one line saying why
//     (never a crash, a hang or another code);
//   - nothing was set aside (no file's content was damaged, so none may be taken for damage),
//     and every backup still reads;
//   - the save (every key and data file) is one of the states a fault-free reference run of the
//     same session went through: never a mix, never a new game. When the run ended with exit 0
//     it is the reference's last state: a single failure the game played through loses nothing.
// The reference is the same session with no fault and the save trace on (app/save_trace.h); the
// base save's latest moment seen lies ahead of the clock, so no start pays offline earnings and
// each run plays the same. Only "LastSession" (the wall clock at quit) is left out of the
// comparison.
//
// CI runs a fixed sample of calls (below). TK_FAULT_SWEEP=all runs every call of the
// session with every error; TK_FAULT_SWEEP_SHARD=I/K takes the calls N with N % K == I, so
// scripts/fault-sweep can run K of them side by side. Each prints "fault sweep: R runs, F faults".
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/save_trace.h"
#include "platform/log/debug_log.h"
#include "platform/prefs/sqlite_preferences_store.h"
#include "platform/prefs/whole_save.h"
#include "platform/save/backup_shelf.h"
#include "platform/storage/data_directory.h"
#include "platform/time/clock.h"
#include "support/game_harness.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr const char* kErrors[] = {"ENOSPC", "EIO", "EMFILE", "EACCES", "EROFS"};

// The session: each action is followed by an answer, so a run that stops shows how far it got.
constexpr const char* kSession =
    // the save is read: the fault injector may start counting (TK_FAULT_START)
    "file fault-sweep-start\n"
    "repeat 20 tap MainScreen/Product\nframes 30\npref Money\n"
    // cooks ten portions
    "call PanelsController.OpenCoockingPanelFromRecipes 0\nframes 1\n"
    "call CoockingHandler.OnFixedNumberedButtonClick 10\nframes 1\npref Money\n"
    // fills the order
    "call OrdersHandler.NewOrder\nframes 1\npref Money\n"
    // buys a tool and a cook
    "call WeaponUpgradeHandler.UpgrWeapon 0\ncall HelpersUpgradeHandler.UpgrHelper 1\nframes 1\n"
    "pref Money\n"
    // ten minutes of play in one frame: the timed backup
    "frames 1 600\nframes 1\npref Money\n"
    // goes bankrupt (a backup first, then every product and dish rewritten, then a reload)
    "call RestartUpgradeHandler.OnBankraptButton\ncall RestartUpgradeHandler.OkButton\n"
    "frames 2\npref RestartPoints\n";

struct RunResult {
  int exit_code = -1;  // -1: killed by a signal; -2: did not end in time (then killed)
  std::string err;
};

// Runs the game with `extra` added to the environment (and the test seams of the caller's
// environment taken out), standard output to /dev/null, standard error kept.
RunResult Run(const std::vector<std::string>& args, const std::vector<std::string>& extra,
              const fs::path& err_file, std::chrono::seconds limit = std::chrono::seconds(60)) {
  std::vector<std::string> argv_s = {TK_BINARY};
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_s;
  for (char** e = environ; *e; ++e) {
    const std::string_view v(*e);
    if (v.rfind("TK_", 0) != 0 && v.rfind("LD_PRELOAD=", 0) != 0 && v.rfind("ASAN_OPTIONS=", 0) != 0)
      env_s.emplace_back(v);
  }
  env_s.insert(env_s.end(), extra.begin(), extra.end());
  std::vector<char*> env;
  for (std::string& e : env_s) env.push_back(e.data());
  env.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_file.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  RunResult r;
  pid_t pid = -1;
  if (posix_spawn(&pid, TK_BINARY, &actions, nullptr, argv.data(), env.data()) == 0) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    pid_t done = 0;
    while ((done = ::waitpid(pid, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (done == 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      r.exit_code = -2;
    } else if (WIFEXITED(status)) {
      r.exit_code = WEXITSTATUS(status);
    }
  }
  posix_spawn_file_actions_destroy(&actions);
  r.err = testing_support::ReadFile(err_file);
  return r;
}

// A fingerprint of the save's keys and files, "LastSession" left out.
uint64_t StateOf(const std::map<std::string, uint64_t>& items) {
  uint64_t h = 14695981039346656037ull;
  auto mix = [&h](std::string_view s) {
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  };
  for (const auto& [item, value] : items) {
    mix(item);
    mix(item == "key LastSession" ? std::string("-") : std::to_string(value));
    mix("\n");
  }
  return h;
}

// The reference's states from its save trace, in the order the game made them.
std::vector<uint64_t> TracedStates(const fs::path& trace) {
  std::vector<uint64_t> states;
  std::vector<std::map<std::string, uint64_t>> items;
  std::ifstream in(trace);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("S ", 0) == 0) {
      items.emplace_back();
    } else if (line.rfind("D ", 0) == 0 && !items.empty()) {
      const std::size_t space = line.rfind(' ');
      items.back().emplace(line.substr(2, space - 2),
                           std::stoull(line.substr(space + 1), nullptr, 16));
    }
  }
  for (const auto& i : items) states.push_back(StateOf(i));
  return states;
}

struct Found {
  std::optional<uint64_t> state;  // nullopt: the store does not open
  std::string problem;
};

// The save as the next start finds it, the journal replayed.
Found OpenSave(const fs::path& data) {
  Found f;
  platform::DebugLog log(platform::LogLevel::Off);
  log.SetCapture(true);
  platform::DataDirectory files(data, log);
  std::string error;
  auto store = platform::SqlitePreferencesStore::Open(data / "prefs.sqlite3", log, &error);
  if (!store) {
    f.problem = "the store does not open: " + error;
    return f;
  }
  files.UseJournal(store.get());
  f.state = StateOf(app::SaveTrace::Items(platform::ReadWholeSave(*store, files)));
  files.UseJournal(nullptr);
  return f;
}

// What is wrong on disk apart from the save's state: anything set aside, a backup that no
// longer reads.
std::string DamageOnDisk(const fs::path& data) {
  std::string found;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(data, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().filename().string().find(".corrupt") != std::string::npos)
      found += " set aside: " + fs::relative(it->path(), data).string() + ";";
  platform::DebugLog log(platform::LogLevel::Off);
  log.SetCapture(true);
  platform::BackupShelf shelf(data, log);
  for (const platform::BackupEntry& e : shelf.List())
    if (!e.archive) found += " backup " + e.file + " " + e.problem + ";";
  return found;
}

int LineCount(const std::string& text) {
  int lines = 0;
  for (char c : text) lines += c == '\n';
  return lines + (!text.empty() && text.back() != '\n');
}

class FaultSweep {
 public:
  FaultSweep() {
    base_ = dir_.path() / "base";
    work_ = dir_.path() / "work";
    session_ = dir_.path() / "session.tks";
    restart_ = dir_.path() / "restart.tks";
    std::ofstream(session_) << kSession;
    std::ofstream(restart_) << "# a start and a quit\n";
  }

  // The save every run starts from: a few products and dishes, a cook hired, money to spend, and
  // a latest moment seen two and a half hours ahead of the clock, so that no start within the
  // sweep pays offline earnings.
  void MakeBase() {
    platform::LocalTime ahead = platform::SystemClock().Now();
    ahead.utc += std::chrono::minutes(150);
    const fs::path script = dir_.path() / "base.tks";
    std::ofstream(script)
        << "set pref Money float 100000000\n"
        << "write file product_0.json {\"prod_type\": 0, \"prod_level\": 0, \"prod_id\": 0, "
           "\"is_prod_opened\": true, \"prod_count\": 100000.0, \"times_mined\": 0.0}\n"
        << "relaunch 1\ncall HelpersUpgradeHandler.UpgrHelper 0\n"
        << "call PanelsController.OpenCoockingPanelFromRecipes 0\nframes 1\n"
        << "call CoockingHandler.OnFixedNumberedButtonClick 100\nframes 60\n"
        << "set pref LatestSeenTime text " << platform::FormatLocalTime(ahead) << "\n";
    const RunResult r = Run(Script(script, base_), {}, dir_.path() / "err");
    ASSERT_EQ(r.exit_code, 0) << r.err;
  }

  // The fault-free run: its traced states, its last state after a restart, and how many calls
  // the shim counted (the sweep's points).
  void MakeReference() {
    Fresh();
    const fs::path trace = dir_.path() / "trace";
    RunResult r = Run(Script(session_, work_),
                      {std::string(app::SaveTrace::kEnvironment) + "=" + trace.string()},
                      dir_.path() / "err");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    states_ = TracedStates(trace);
    ASSERT_GT(states_.size(), 5u);
    r = Run(Script(restart_, work_), {}, dir_.path() / "err");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const Found f = OpenSave(work_);
    ASSERT_TRUE(f.state) << f.problem;
    last_ = *f.state;
    ASSERT_EQ(DamageOnDisk(work_), "");
    // A start and a quit change no state (apart from "LastSession"): the restart after each run
    // shows the save as the run left it.
    ASSERT_EQ(last_, states_.back());

    Fresh();
    const fs::path report = dir_.path() / "report";
    fs::remove(report);
    r = Run(Script(session_, work_), Shim(0, "EIO", report), dir_.path() / "err");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string counted = testing_support::ReadFile(report);
    ASSERT_EQ(counted.rfind("C ", 0), 0u) << counted;
    calls_ = std::stol(counted.substr(2));
    // The shim's own check: without a fault the session plays to the reference's end.
    ASSERT_EQ(OpenSave(work_).state.value_or(0), states_.back());
  }

  // Which call fails: the `at`-th (of those named `call`, when given), counted from the start
  // of the process or, with `after_boot`, from the session's first line.
  struct Aim {
    long at = 0;
    const char* call = nullptr;
    bool after_boot = false;
  };

  // One run with `aim` failing with `error`: "" when all is well, else what went wrong.
  // `injected` tells whether the run came to that call at all.
  std::string RunPoint(const Aim& aim, const char* error, bool* injected) {
    const long at = aim.at;
    const char* call = aim.call;
    Fresh();
    const fs::path report = dir_.path() / "report";
    fs::remove(report);
    std::vector<std::string> shim = Shim(at, error, report);
    if (call) shim.push_back(std::string("TK_FAULT_CALL=") + call);
    if (aim.after_boot) shim.push_back("TK_FAULT_START=fault-sweep-start");
    const RunResult run = Run(Script(session_, work_), shim, dir_.path() / "err");
    const std::string shim_report = testing_support::ReadFile(report);
    std::string where = (call ? std::string(call) + " " : std::string("call ")) +
                        std::to_string(at) + (aim.after_boot ? " after the start " : " ") + error;
    *injected = shim_report.find("X ") != std::string::npos;
    if (const std::size_t x = shim_report.find("X "); x != std::string::npos)
      where += " (" + shim_report.substr(x + 2, shim_report.find('\n', x) - x - 2) + ")";
    std::string fault;
    if (run.exit_code == -2) fault += " the run hung;";
    else if (run.exit_code != 0 && run.exit_code != 2)
      fault += " the run ended with " + std::to_string(run.exit_code) + ": " + run.err + ";";
    else if (run.exit_code == 2 && LineCount(run.err) != 1)
      fault += " exit 2 with " + std::to_string(LineCount(run.err)) + " lines: " + run.err + ";";

    const RunResult again = Run(Script(restart_, work_), {}, dir_.path() / "err");
    if (again.exit_code != 0)
      fault += " the clean restart ended with " + std::to_string(again.exit_code) + ": " +
               again.err + ";";
    fault += DamageOnDisk(work_);
    const Found f = OpenSave(work_);
    if (!f.state) {
      fault += " " + f.problem + ";";
    } else if (run.exit_code == 0 && *f.state != last_) {
      fault += std::find(states_.begin(), states_.end(), *f.state) != states_.end()
                   ? " the run went on but its save is an earlier state;"
                   : " the save is no state of the session (a mix or a new game);";
    } else if (run.exit_code != 0 && *f.state != last_ &&
               std::find(states_.begin(), states_.end(), *f.state) == states_.end()) {
      fault += " the save is no state of the session (a mix or a new game);";
    }
    return fault.empty() ? "" : where + ":" + fault;
  }

  long calls() const { return calls_; }

 private:
  void Fresh() {
    fs::remove_all(work_);
    fs::copy(base_, work_, fs::copy_options::recursive);
  }

  static std::vector<std::string> Script(const fs::path& script, const fs::path& data) {
    return {"script", script.string(), "--data-dir", data.string(), "--seed", "7"};
  }

  std::vector<std::string> Shim(long at, const char* error, const fs::path& report) const {
    std::vector<std::string> env = {
        std::string("LD_PRELOAD=") + TK_FAULT_SHIM, "TK_FAULT_DIR=" + work_.string(),
        "TK_FAULT_AT=" + std::to_string(at), std::string("TK_FAULT_ERRNO=") + error,
        "TK_FAULT_REPORT=" + report.string()};
#ifdef TK_SANITIZED
    // The shim comes before the sanitizer's runtime in the list of libraries; it calls on to it.
    env.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
#endif
    return env;
  }

  testing_support::TempDir dir_;
  fs::path base_, work_, session_, restart_;
  std::vector<uint64_t> states_;
  uint64_t last_ = 0;
  long calls_ = 0;
};

struct Sweep {
  int runs = 0;
  std::vector<std::string> faults;
  // Runs `aim` with every error (or only `one`); false when the session never came to that call.
  bool Point(FaultSweep& sweep, const FaultSweep::Aim& aim, const char* one = nullptr) {
    bool any = false;
    for (const char* error : kErrors) {
      if (one && std::string_view(one) != error) continue;
      ++runs;
      bool injected = false;
      if (std::string fault = sweep.RunPoint(aim, error, &injected); !fault.empty())
        faults.push_back(std::move(fault));
      any = any || injected;
    }
    return any;
  }
  void Report(const char* what) const {
    std::printf("fault sweep (%s): %d runs, %zu faults\n", what, runs, faults.size());
    for (const std::string& f : faults) std::printf("  %s\n", f.c_str());
    std::fflush(stdout);
  }
};

// CI's sample. At the start: the first 12 calls of the process (the lock, the store and its
// files opened) with every error, then every 23rd (every 61st under the sanitizers) while the
// data files are read, up to the 300th, with one error in turn. From the session's first line:
// the first three calls of each kind that writes, renames or removes (the store's WAL and shared
// memory, the journal's files, the backups) with every error, then every 10th of that kind
// (every 30th under the sanitizers, after the first two) while the session still makes that
// many, and every 67th call of any kind (every 211th), each with one error in turn.
TEST(FaultSweep, EveryFailingCallOfTheSampleLeavesAWholeSaveAndNothingSetAside) {
  FaultSweep sweep;
  ASSERT_NO_FATAL_FAILURE(sweep.MakeBase());
  ASSERT_NO_FATAL_FAILURE(sweep.MakeReference());
#ifdef TK_SANITIZED
  constexpr long kFirst = 2, kEvery = 30, kStride = 211, kStartStride = 61;
#else
  constexpr long kFirst = 3, kEvery = 10, kStride = 67, kStartStride = 23;
#endif
  Sweep s;
  std::size_t turn = 0;
  auto next_error = [&turn] { return kErrors[turn++ % std::size(kErrors)]; };
  for (long at = 1; at <= 12; ++at) s.Point(sweep, {at});
  for (long at = kStartStride; at <= 300; at += kStartStride) s.Point(sweep, {at}, next_error());
  for (const char* call : {"pwrite64", "pwrite", "write", "fdatasync", "fsync", "ftruncate",
                           "ftruncate64", "rename", "unlink", "openat"}) {
    bool more = true;
    for (long at = 1; at <= kFirst && more; ++at) more = s.Point(sweep, {at, call, true});
    for (long at = kEvery; more; at += kEvery)
      more = s.Point(sweep, {at, call, true}, next_error());
  }
  for (long at = kStride; s.Point(sweep, {at, nullptr, true}, next_error()); at += kStride) {
  }
  s.Report("sample");
  EXPECT_TRUE(s.faults.empty()) << s.faults.size() << " faults, the first: " << s.faults.front();
}

// The whole sweep, for scripts/fault-sweep: skipped unless TK_FAULT_SWEEP=all.
TEST(FaultSweep, Whole) {
  const char* mode = std::getenv("TK_FAULT_SWEEP");
  if (!mode || std::string_view(mode) != "all") GTEST_SKIP() << "TK_FAULT_SWEEP=all runs it";
  long shard = 0, shards = 1;
  if (const char* s = std::getenv("TK_FAULT_SWEEP_SHARD"); s && *s) {
    ASSERT_EQ(std::sscanf(s, "%ld/%ld", &shard, &shards), 2) << "TK_FAULT_SWEEP_SHARD=I/K";
  }
  FaultSweep sweep;
  ASSERT_NO_FATAL_FAILURE(sweep.MakeBase());
  ASSERT_NO_FATAL_FAILURE(sweep.MakeReference());
  // The number of calls changes a little from run to run (the store's thread and the main
  // thread take turns as they come): a few past the reference's count are run too.
  const long last = sweep.calls() + sweep.calls() / 20 + 10;
  Sweep s;
  for (long at = 1; at <= last; ++at)
    if (at % shards == shard) s.Point(sweep, {at});
  s.Report("whole");
  EXPECT_TRUE(s.faults.empty());
}

}  // namespace
