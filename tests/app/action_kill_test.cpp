// SIGKILL during the two actions whose units the crash torture does not aim at: the language
// switch (a new "Lang" and a scene reload) and the offline grant (paid by the start after an
// absence, its products and the moment it paid up to saved together). The game runs in a child
// as `tapkitchen script` runs it (its session, journal and writer thread), with the save trace
// on (app/save_trace.h), and is killed at a random moment after the action begins. The save the
// next start finds must be one the game traced: from before the action or from after it.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "app/app_options.h"
#include "app/game_session.h"
#include "app/save_trace.h"
#include "app/script_runner.h"
#include "platform/prefs/whole_save.h"
#include "support/game_harness.h"

namespace {

namespace fs = std::filesystem;

struct Action {
  const char* name;
  std::string setup;   // run to its end once: the save every kill starts from
  std::string action;  // begun in each killed run
  int max_delay_ms;    // kills land up to this long after the action begins
};

enum class Outcome { Before, After, Mixed, Failed };

// Plays `script` on `data` the way `tapkitchen script` does, in this (child) process. Before
// `action` it sends the trace's length so far on `signal_fd` (states traced from there on are the
// action's outcome), and once the action and a few frames are on disk, a second time. Then it
// waits to be killed; with no action it quits as a player would.
[[noreturn]] void PlayInChild(const fs::path& data, const fs::path& trace, const std::string& setup,
                              const std::string* action, int signal_fd) {
  ::setenv(app::SaveTrace::kEnvironment, trace.c_str(), 1);
  app::AppOptions options;
  options.data_dir = data;
  options.seed = 7;
  options.seed_given = true;
  options.log_level = "off";
  options.log_level_value = platform::LogLevel::Off;
  std::ostringstream sink;
  auto session = app::GameSession::OpenScripted(options, /*windowed=*/false, sink);
  if (!session) ::_exit(3);
  app::ScriptRunner runner(*session, sink);
  std::istringstream first(setup);
  if (runner.Run(first, "setup", sink) != 0) ::_exit(4);
  if (!action) {
    session->Quit();
    ::_exit(0);
  }
  auto send = [&] {
    struct stat st {};
    const int64_t length = ::stat(trace.c_str(), &st) == 0 ? st.st_size : -1;
    if (::write(signal_fd, &length, sizeof length) != sizeof length) ::_exit(5);
  };
  send();
  std::istringstream then(*action + "frames 30\n");
  if (runner.Run(then, "action", sink) != 0) ::_exit(6);
  if (!session->SaveNow()) ::_exit(7);
  send();
  while (true) ::pause();
}

// The traced states, split at `mark` (a byte offset into the trace): before it, and from it on.
void ReadStates(const fs::path& trace, int64_t mark, std::set<uint64_t>& before,
                std::set<uint64_t>& after) {
  std::ifstream in(trace);
  std::string line;
  int64_t offset = 0;
  while (std::getline(in, line) && !in.eof()) {  // only whole lines: a kill can cut the last
    if (line.size() == 18 && line.rfind("S ", 0) == 0)
      (offset < mark ? before : after).insert(std::stoull(line.substr(2), nullptr, 16));
    offset += static_cast<int64_t>(line.size()) + 1;
  }
}

class ActionKills : public ::testing::Test {
 protected:
  fs::path base() const { return dir_.path() / "base"; }
  fs::path work() const { return dir_.path() / "work"; }
  fs::path trace() const { return dir_.path() / "trace"; }

  bool MakeBase(const Action& a) {
    fs::remove_all(base());
    const pid_t pid = ::fork();
    if (pid == 0) PlayInChild(base(), trace(), a.setup, nullptr, -1);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  // One run from a copy of the base, killed `delay` after the action begins (nullopt: once the
  // action and the frames after it are on disk).
  Outcome KillOnce(const Action& a, std::optional<std::chrono::microseconds> delay) {
    fs::remove_all(work());
    fs::copy(base(), work(), fs::copy_options::recursive);
    fs::remove(trace());
    int fds[2];
    if (::pipe(fds) != 0) return Outcome::Failed;
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(fds[0]);
      PlayInChild(work(), trace(), "", &a.action, fds[1]);
    }
    ::close(fds[1]);
    int64_t mark = -1, settled = -1;
    const bool begun = ::read(fds[0], &mark, sizeof mark) == sizeof mark;
    if (begun && delay) std::this_thread::sleep_for(*delay);
    if (begun && !delay && ::read(fds[0], &settled, sizeof settled) != sizeof settled)
      return Outcome::Failed;
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(fds[0]);
    if (!begun || !WIFSIGNALED(status)) return Outcome::Failed;

    std::set<uint64_t> before, after;
    ReadStates(trace(), mark, before, after);
    testing_support::HarnessOptions o;
    o.boot = false;  // the store opened as the next start opens it, its journal written
    testing_support::GameHarness next(work(), o);
    const uint64_t found = platform::Fingerprint(platform::ReadWholeSave(next.prefs(), next.files()));
    if (after.contains(found)) return Outcome::After;
    if (before.contains(found)) return Outcome::Before;
    return Outcome::Mixed;
  }

  testing_support::TempDir dir_;
};

TEST_F(ActionKills, ALanguageSwitchAndAnOfflineGrantAreWholeOrAbsentAfterAKill) {
  const Action actions[] = {
      {"the language switch",
       "set pref Money float 100000\nrelaunch\ncall HelpersUpgradeHandler.UpgrHelper 0\nframes 60\n",
       "click MainScreen/LangButton\nframes 1\n", 4},
      {"the offline grant",
       "set pref Money float 100000\nrelaunch\ncall HelpersUpgradeHandler.UpgrHelper 0\n"
       "call HelpersUpgradeHandler.UpgrHelper 1\nframes 60\n",
       "relaunch 3600\n", 40},
  };
  std::mt19937 rng(20261223);
  for (const Action& a : actions) {
    SCOPED_TRACE(a.name);
    ASSERT_TRUE(MakeBase(a));
    int before = 0, after = 0;
    for (int kill = 0; kill < 20; ++kill) {
      const auto delay = std::chrono::microseconds(
          std::uniform_int_distribution<int>(0, a.max_delay_ms * 1000)(rng));
      const Outcome o = KillOnce(a, delay);
      ASSERT_NE(o, Outcome::Failed) << "kill " << kill;
      ASSERT_NE(o, Outcome::Mixed) << "kill " << kill << ", " << delay.count() << " µs after "
                                   << "the action began: a save the game never made";
      (o == Outcome::Before ? before : after)++;
    }
    // Killed once the action is on disk, the save must be one of its outcome: the trace and the
    // split at the action are read right.
    EXPECT_EQ(KillOnce(a, std::nullopt), Outcome::After);
    std::printf("%s: 20 kills, %d before, %d after, 0 mixed\n", a.name, before, after);
  }
}

}  // namespace
