// What a SIGKILL costs a player who plays fast on a busy machine: the answered actions the next
// start no longer finds. The game runs as `tapkitchen script -` on a played save (two cooks
// hitting), driven through a pipe one action at a time: a tap and a frame, then "pref StatTaps",
// whose answer is the moment the action counts as answered. After a random number of answered
// actions it is killed at once (or up to 3 ms later), and the save is opened as the next start
// opens it: its "StatTaps" against the last answer is the loss, in actions (one frame each). The
// save must also be one of the states the game traced (app/save_trace.h): whole, never a mix.
// Args: the busy threads spinning beside the game (0: the machine as it is; one a core: loaded),
// and whether the actions are streamed (written all at once, so the game answers as fast as it
// can play, which is where the store's thread falls behind) or each sent after the last answer.
// Counters: kills (40 a case, TK_KILL_LOSS_KILLS=N for more), max_lost (the largest loss),
// mean_lost, mixed.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/save_trace.h"
#include "platform/log/debug_log.h"
#include "platform/prefs/sqlite_preferences_store.h"
#include "platform/prefs/whole_save.h"
#include "platform/storage/data_directory.h"
#include "support/game_harness.h"
#include "support/reopened_save.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Game {
  pid_t pid = -1;
  int in = -1, out = -1;
};

Game Spawn(const fs::path& data, const fs::path& trace) {
  int to[2], from[2];
  if (::pipe2(to, O_CLOEXEC) != 0 || ::pipe2(from, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, to[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, from[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const std::string data_s = data.string();
  std::vector<std::string> args = {TK_BINARY, "script", "-", "--data-dir", data_s, "--seed", "7",
                                   "--log-level", "off"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::string trace_env = std::string(app::SaveTrace::kEnvironment) + "=" + trace.string();
  std::vector<char*> env;
  for (char** e = environ; *e; ++e)
    if (std::string_view(*e).rfind("TK_TEST_", 0) != 0) env.push_back(*e);
  if (!trace.empty()) env.push_back(trace_env.data());
  env.push_back(nullptr);
  Game g;
  if (posix_spawn(&g.pid, TK_BINARY, &actions, nullptr, argv.data(), env.data()) != 0) g.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(to[0]);
  ::close(from[1]);
  g.in = to[1];
  g.out = from[0];
  return g;
}

// One answer line, or "" when the game closed its output or took over 20 s.
std::string Answer(int fd) {
  std::string line;
  char c;
  while (true) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 20000) <= 0 || ::read(fd, &c, 1) != 1) return "";
    if (c == '\n') return line;
    line += c;
  }
}

bool Send(int fd, std::string_view text) {
  return ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

// The save as the next start finds it: its fingerprint and its "StatTaps".
std::pair<uint64_t, int> OpenSave(const fs::path& data) {
  const testing_support::ReopenedSave found = testing_support::ReopenSave(data);
  if (!found.opened) return {0, -1};
  const auto taps = found.save.keys.find("StatTaps");
  const bool counted = taps != found.save.keys.end() && taps->second.type == platform::PrefType::Int;
  return {platform::Fingerprint(found.save), counted ? taps->second.i : 0};
}

std::set<uint64_t> Traced(const fs::path& trace) {
  std::set<uint64_t> states;
  std::ifstream in(trace);
  std::string line;
  while (std::getline(in, line) && !in.eof())
    if (line.size() == 18 && line.rfind("S ", 0) == 0)
      states.insert(std::stoull(line.substr(2), nullptr, 16));
  return states;
}

void BM_KillLoss(benchmark::State& state) {
  testing_support::TempDir temp;
  const fs::path base = temp.path() / "base", work = temp.path() / "work",
                 trace = temp.path() / "trace";
  {
    Game g = Spawn(base, {});
    Send(g.in,
         "set pref Money float 100000000\nrelaunch 1\ncall HelpersUpgradeHandler.UpgrHelper 0\n"
         "call HelpersUpgradeHandler.UpgrHelper 1\nframes 60\n");
    ::close(g.in);
    while (!Answer(g.out).empty()) {
    }
    ::waitpid(g.pid, nullptr, 0);
    ::close(g.out);
  }
  std::atomic<bool> stop{false};
  std::vector<std::thread> busy;
  for (int i = 0; i < state.range(0); ++i)
    busy.emplace_back([&stop] {
      volatile uint64_t x = 0;
      while (!stop.load(std::memory_order_relaxed)) x = x + 1;
    });
  const bool streamed = state.range(1) != 0;
  std::mt19937 rng(20270102);
  int kills = 0, mixed = 0, max_lost = 0;
  long total_lost = 0;
  const char* wanted = std::getenv("TK_KILL_LOSS_KILLS");
  const int per_case = wanted && std::atoi(wanted) > 0 ? std::atoi(wanted) : 40;
  for (auto _ : state) {
    for (int k = 0; k < per_case; ++k) {
      fs::remove_all(work);
      fs::copy(base, work, fs::copy_options::recursive);
      fs::remove(trace);
      Game g = Spawn(work, trace);
      const int actions = std::uniform_int_distribution<int>(20, 120)(rng);
      const std::string action = "tap MainScreen/Product\nframes 1\npref StatTaps\n";
      // The offline panel of the start covers the product until it is closed.
      Send(g.in, "call TestClickOnObjectScript.ClosePanel\n");
      // Streamed: every action written at once (as fast as the game can take them), the game
      // killed at the chosen answer; else each action written once the last one is answered.
      if (streamed) {
        std::string all;
        for (int a = 0; a < 400; ++a) all += action;
        std::thread([fd = g.in, all] { Send(fd, all); }).detach();
      }
      int answered = -1;
      for (int a = 0; a < actions; ++a) {
        if (!streamed && !Send(g.in, action)) break;
        const std::string answer = Answer(g.out);
        if (answer.rfind("int ", 0) != 0) break;
        answered = std::stoi(answer.substr(4));
      }
      const int delay = std::uniform_int_distribution<int>(0, 3)(rng);
      if (delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
      ::kill(g.pid, SIGKILL);
      ::waitpid(g.pid, nullptr, 0);
      if (streamed) std::this_thread::sleep_for(std::chrono::milliseconds(5));  // the writer
      ::close(g.in);
      ::close(g.out);
      const auto [fingerprint, saved] = OpenSave(work);
      if (!Traced(trace).contains(fingerprint)) ++mixed;
      const int lost = std::max(0, answered - saved);
      max_lost = std::max(max_lost, lost);
      total_lost += lost;
      ++kills;
    }
  }
  stop = true;
  for (std::thread& t : busy) t.join();
  state.counters["kills"] = kills;
  state.counters["max_lost"] = max_lost;
  state.counters["mean_lost"] = kills ? static_cast<double>(total_lost) / kills : 0;
  state.counters["mixed"] = mixed;
}
BENCHMARK(BM_KillLoss)
    ->ArgsProduct({{0, static_cast<int64_t>(std::max(1u, std::thread::hardware_concurrency()))},
                   {0, 1}})
    ->ArgNames({"busy_threads", "streamed"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
