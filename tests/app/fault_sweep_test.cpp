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
#include "support/reopened_save.h"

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
// environment taken out), standard output to `out_file` (/dev/null when empty), standard error
// kept.
RunResult Run(const std::vector<std::string>& args, const std::vector<std::string>& extra,
              const fs::path& err_file, std::chrono::seconds limit = std::chrono::seconds(60),
              const fs::path& out_file = {}) {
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
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO,
                                   out_file.empty() ? "/dev/null" : out_file.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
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
  const testing_support::ReopenedSave found = testing_support::ReopenSave(data);
  if (!found.opened) {
    f.problem = "the store does not open: " + found.error;
    return f;
  }
  f.state = StateOf(app::SaveTrace::Items(found.save));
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

// The system's text for an error the shim injects, as the game's line shows it.
std::string ErrorText(const char* error) {
  static const std::map<std::string, const char*> kTexts = {
      {"ENOSPC", "No space left on device"}, {"EIO", "Input/output error"},
      {"EMFILE", "Too many open files"},     {"EACCES", "Permission denied"},
      {"EROFS", "Read-only file system"}};
  return kTexts.at(error);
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

  // Which call fails: the `at`-th (of those named `call`, on a file whose path ends with `name`,
  // when given), counted from the start of the process or, with `after_boot`, from the session's
  // first line. `lasting`: that call and every counted one after it fail. `without_wal`: the
  // run starts without the store's -wal and -shm, as a store closed by an older game is left.
  struct Aim {
    long at = 0;
    const char* call = nullptr;
    bool after_boot = false;
    const char* name = nullptr;
    bool without_wal = false;
    bool lasting = false;
  };

  // One run with `aim` failing with `error`: "" when all is well, else what went wrong.
  // `injected` tells whether the run came to that call at all; `err`, when given, receives what
  // the run wrote on standard error.
  std::string RunPoint(const Aim& aim, const char* error, bool* injected,
                       std::string* err = nullptr) {
    const long at = aim.at;
    const char* call = aim.call;
    Fresh(aim.without_wal);
    const fs::path report = dir_.path() / "report";
    fs::remove(report);
    std::vector<std::string> shim = Shim(at, error, report);
    if (call) shim.push_back(std::string("TK_FAULT_CALL=") + call);
    if (aim.after_boot) shim.push_back("TK_FAULT_START=fault-sweep-start");
    if (aim.name) shim.push_back(std::string("TK_FAULT_NAME=") + aim.name);
    if (aim.lasting) shim.push_back("TK_FAULT_LASTING=1");
    const RunResult run = Run(Script(session_, work_), shim, dir_.path() / "err");
    const std::string shim_report = testing_support::ReadFile(report);
    if (err) *err = run.err;
    std::string where = (call ? std::string(call) + " " : std::string("call ")) +
                        std::to_string(at) + (aim.name ? std::string(" on *") + aim.name : "") +
                        (aim.without_wal ? " (no -wal)" : "") + (aim.lasting ? " and on" : "") +
                        (aim.after_boot ? " after the start " : " ") + error;
    *injected = shim_report.find("X ") != std::string::npos;
    if (const std::size_t x = shim_report.find("X "); x != std::string::npos)
      where += " (" + shim_report.substr(x + 2, shim_report.find('\n', x) - x - 2) + ")";
    // The file the failing call was on, when it is one of the save's own (a temporary file's
    // refusal is told by the folder it was to be made in).
    std::string failed_file;
    if (const std::size_t x = shim_report.find("X "); x != std::string::npos) {
      const std::string line = shim_report.substr(x, shim_report.find('\n', x) - x);
      failed_file = fs::path(line.substr(line.rfind(' ') + 1)).filename().string();
      if (failed_file.empty() || failed_file[0] == '.' || failed_file.find(".tmp") != std::string::npos)
        failed_file.clear();
    }
    std::string fault;
    if (run.exit_code == -2) fault += " the run hung;";
    else if (run.exit_code != 0 && run.exit_code != 2)
      fault += " the run ended with " + std::to_string(run.exit_code) + ": " + run.err + ";";
    else if (run.exit_code == 2 && LineCount(run.err) != 1)
      fault += " exit 2 with " + std::to_string(LineCount(run.err)) + " lines: " + run.err + ";";
    else if (run.exit_code == 2 && (run.err.find(work_.string()) == std::string::npos ||
                                    run.err.find(ErrorText(error)) == std::string::npos))
      fault += " exit 2 without the file or the cause (" + ErrorText(error) + "): " + run.err + ";";
    else if (run.exit_code == 2 && !failed_file.empty() && run.err.find(failed_file) == std::string::npos)
      fault += " exit 2 naming another file than " + failed_file + ": " + run.err + ";";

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
  void Fresh(bool without_wal = false) {
    fs::remove_all(work_);
    fs::copy(base_, work_, fs::copy_options::recursive);
    if (without_wal) {
      fs::remove(work_ / "prefs.sqlite3-wal");
      fs::remove(work_ / "prefs.sqlite3-shm");
    }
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
  // Every read SQLite makes of the store as the game starts (the first page, the integrity
  // check, the keys) with every error: SQLite answers a failed read as a damaged page.
  for (long at = 1; at <= 8; ++at) s.Point(sweep, {at, "pread64", false, "prefs.sqlite3"});
  // The first calls on the store's -wal and -shm, on disk or still to be made, with every error:
  // SQLite opens them read-only when it cannot open them for writing, and tells of that.
  for (const char* name : {"prefs.sqlite3-wal", "prefs.sqlite3-shm"})
    for (bool without_wal : {false, true})
      for (long at = 1; at <= 3; ++at) s.Point(sweep, {at, nullptr, false, name, without_wal});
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

// A fault that lasts (a disk that keeps refusing one file), where the sweep's single failures
// pass: the start ends with exit 2 in one line naming that very file and the system's reason
// (never the error of SQLite's read-only second try, "No such file or directory"), nothing is
// set aside, and the next start plays on the save as it was.
TEST(FaultSweep, ALastingFaultIsNamedInOneLineAndMovesNothing) {
  FaultSweep sweep;
  ASSERT_NO_FATAL_FAILURE(sweep.MakeBase());
  ASSERT_NO_FATAL_FAILURE(sweep.MakeReference());
  struct Case {
    const char* what;
    FaultSweep::Aim aim;
    const char* error;
    const char* says;
  };
  const Case cases[] = {
      {"the -wal cannot be made", {1, nullptr, false, "prefs.sqlite3-wal", true, true}, "EIO",
       "prefs.sqlite3-wal for writing: Input/output error"},
      {"the -wal cannot be opened", {1, nullptr, false, "prefs.sqlite3-wal", false, true}, "EIO",
       "prefs.sqlite3-wal for writing: Input/output error"},
      {"the -shm cannot be made", {1, nullptr, false, "prefs.sqlite3-shm", true, true}, "EMFILE",
       "prefs.sqlite3-shm for writing: Too many open files"},
      {"the -shm cannot be opened", {1, nullptr, false, "prefs.sqlite3-shm", false, true},
       "ENOSPC", "prefs.sqlite3-shm for writing: No space left on device"},
      {"the -shm cannot be sized", {2, nullptr, false, "prefs.sqlite3-shm", false, true}, "EIO",
       "prefs.sqlite3-shm: disk I/O error (Input/output error)"},
      {"the store's pages past its first cannot be read", {2, "pread64", false, "prefs.sqlite3",
       false, true}, "EIO", "prefs.sqlite3: disk I/O error (Input/output error)"},
      {"the integrity check's reads fail", {4, "pread64", false, "prefs.sqlite3", false, true},
       "EIO", "cannot read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool injected = false;
    std::string err;
    EXPECT_EQ(sweep.RunPoint(c.aim, c.error, &injected, &err), "");
    EXPECT_TRUE(injected);
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
    EXPECT_EQ(err.find("No such file"), std::string::npos) << err;
    EXPECT_EQ(err.find("readonly"), std::string::npos) << err;
  }
}

// A backup the system will not read now (an I/O error, no file handles, permission) is whole
// as far as anyone knows: `save backups` lists it as unreadable, not damaged, a restore of it is
// refused as such, and a game played meanwhile neither sets it aside nor rotates it away. A
// backup whose bytes are wrong is still listed as damaged beside it.
TEST(FaultSweep, ABackupTheSystemWillNotReadIsUnreadableNotDamaged) {
  testing_support::TempDir dir;
  const fs::path data = dir.path() / "data", folder = data / "backups";
  const fs::path play = dir.path() / "play.tks";
  // Ten minutes of play in one frame (the timed backup), then a minute more and the quit's
  // backup (a quit within a minute of play of the newest backup writes none).
  std::ofstream(play) << "set pref Money float 1500\nframes 1 600\nframes 1 61\n";
  ASSERT_EQ(::Run({"script", play.string(), "--data-dir", data.string(), "--seed", "7"}, {},
                  dir.path() / "err").exit_code, 0);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  ASSERT_EQ(names.size(), 2u);
  {
    // The older backup damaged: one byte of its content changed (the checksum no longer holds).
    std::fstream f(folder / names[0], std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(-2, std::ios::end);
    f.put('#');
  }
  const std::string held = testing_support::ReadFile(folder / names[1]);
  const fs::path out = dir.path() / "out", err = dir.path() / "err", report = dir.path() / "report";
  auto shim = [&](const char* error) {
    std::vector<std::string> env = {
        std::string("LD_PRELOAD=") + TK_FAULT_SHIM, "TK_FAULT_DIR=" + data.string(),
        "TK_FAULT_AT=1", "TK_FAULT_LASTING=1", "TK_FAULT_NAME=" + names[1],
        std::string("TK_FAULT_ERRNO=") + error, "TK_FAULT_REPORT=" + report.string()};
#ifdef TK_SANITIZED
    env.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
#endif
    return env;
  };
  const fs::path restart = dir.path() / "restart.tks";
  std::ofstream(restart) << "# a start and a quit\n";
  const struct {
    const char* error;
    const char* says;
  } cases[] = {{"EIO", "Input/output error"},
               {"EMFILE", "Too many open files"},
               {"EACCES", "Permission denied"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    const std::vector<std::string> data_dir = {"--data-dir", data.string()};
    auto args = [&](std::vector<std::string> a) {
      a.insert(a.end(), data_dir.begin(), data_dir.end());
      return a;
    };
    RunResult r = ::Run(args({"save", "backups"}), shim(c.error), err, std::chrono::seconds(60), out);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    const std::string listed = testing_support::ReadFile(out);
    EXPECT_NE(listed.find("     2  unreadable: cannot be opened: " + std::string(c.says)),
              std::string::npos) << listed;
    EXPECT_NE(listed.find("     1  damaged: "), std::string::npos) << listed;
    EXPECT_EQ(listed.find("     2  damaged"), std::string::npos) << listed;

    r = ::Run(args({"save", "restore", "2"}), shim(c.error), err);
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.err.find("backup 2 cannot be read now: cannot be opened: " + std::string(c.says)),
              std::string::npos) << r.err;
    EXPECT_EQ(LineCount(r.err), 1) << r.err;

    // A game played meanwhile (its quit writes a backup and rotates the shelf).
    r = ::Run(args({"script", restart.string(), "--seed", "7"}), shim(c.error), err);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(testing_support::ReadFile(folder / names[1]), held);
    EXPECT_EQ(DamageOnDisk(data).find("set aside"), std::string::npos) << DamageOnDisk(data);
  }
  // The disk reads it again: it lists as the backup it always was.
  const RunResult r = ::Run({"save", "backups", "--data-dir", data.string()}, {}, err,
                          std::chrono::seconds(60), out);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const std::string listed = testing_support::ReadFile(out);
  EXPECT_EQ(listed.find("unreadable"), std::string::npos) << listed;
  EXPECT_NE(listed.find("     2  "), std::string::npos) << listed;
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
