// Crash torture: the game plays under a script (taps, hires, cooking, orders, bankruptcies,
// restarts) and is killed with SIGKILL at random moments, then started again on the same save.
// After every kill the save must be whole: the store opens as it is (nothing moved aside), every
// data file parses, no pantry or dish count is negative, money and every float key are finite,
// and what was committed before the kill is there: a counter the script writes (and reads back,
// so its answer on the pipe proves the write returned) and the lifetime counters never go back.
//
// TK_TORTURE_KILLS sets the number of kills (default 50); TK_TORTURE_SEED the seed of the kill
// moments (default fixed, so a failure replays).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "game/data/dish.h"
#include "game/data/keys.h"
#include "game/data/product.h"
#include "game/kitchen/order.h"
#include "platform/log/debug_log.h"
#include "platform/prefs/sqlite_preferences_store.h"
#include "platform/storage/data_directory.h"
#include "platform/storage/json_record.h"
#include "support/game_harness.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kCounter = "TortureCounter";

int EnvInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}

// The script of run `run`: it writes its own counter values, run * 100000 + i, so the counter only
// grows across runs.
std::string PlayingScript(int run) {
  std::ostringstream s;
  s << "set pref Money float 100000\nrelaunch 1\nframes 1\n";
  for (int i = 0; i < 40; ++i) {
    s << "set pref " << kCounter << " int " << run * 100000 + i << "\n"
      << "pref " << kCounter << "\n"
      << "repeat 25 tap MainScreen/Product\nframes 20\n"
      << "call WeaponUpgradeHandler.UpgrWeapon " << i % 2 << "\n"
      << "call HelpersUpgradeHandler.UpgrHelper " << i % 3 << "\n"
      << "click MainScreen/BottomBar/RecipesButton\nframes 1\nclick RecipesPanel/DishSlot1\n"
      << "frames 1\nclick CoockingHandler.coocking_buttons_1_10_100_1000[0]\nframes 1\n"
      << "click CoockingHandler.coocking_buttons_1_10_100_1000[1]\nframes 1\n"
      << "call PanelsController.SetPanel -1\ncall OrdersHandler.NewOrder\nframes 10\n";
    if (i % 6 == 5)
      s << "call RestartUpgradeHandler.OnBankraptButton\nframes 1\n"
           "call RestartUpgradeHandler.OkButton\nframes 2\n";
    if (i % 8 == 7) s << "set pref Money float 100000\nrelaunch 5\n";
  }
  return s.str();
}

struct Child {
  pid_t pid = -1;
  int out = -1;  // the read end of its standard output
};

Child Spawn(const fs::path& script, const fs::path& data, int seed) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const std::string script_s = script.string(), data_s = data.string(), seed_s = std::to_string(seed);
  std::vector<char*> argv = {const_cast<char*>(TK_BINARY), const_cast<char*>("script"),
                             const_cast<char*>(script_s.c_str()), const_cast<char*>("--data-dir"),
                             const_cast<char*>(data_s.c_str()), const_cast<char*>("--seed"),
                             const_cast<char*>(seed_s.c_str()), const_cast<char*>("--log-level"),
                             const_cast<char*>("off"), nullptr};
  Child c;
  if (posix_spawn(&c.pid, TK_BINARY, &actions, nullptr, argv.data(), environ) != 0) c.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  c.out = fds[0];
  return c;
}

// Reads the child's answers until `deadline` or until it closes its output; keeps the last
// counter value it acknowledged ("int N").
void Drain(int fd, Clock::time_point deadline, std::string& buffer, int64_t& acknowledged) {
  char chunk[4096];
  while (true) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd p{fd, POLLIN, 0};
    const int timeout = deadline == Clock::time_point::max() ? -1 : std::max<int>(0, left.count());
    if (::poll(&p, 1, timeout) <= 0) return;
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n <= 0) return;
    buffer.append(chunk, static_cast<std::size_t>(n));
    std::size_t nl;
    while ((nl = buffer.find('\n')) != std::string::npos) {
      const std::string line = buffer.substr(0, nl);
      buffer.erase(0, nl + 1);
      if (line.rfind("int ", 0) == 0) acknowledged = std::max<int64_t>(acknowledged, std::stoll(line.substr(4)));
    }
  }
}

// What must never go back between two looks at the save.
struct Committed {
  int64_t counter = -1;
  float prods_smashed_fixed = 0, dishes_coocked_fixed = 0, restart_points = 0;
};

template <class R>
void ExpectRecordFile(const platform::DataDirectory& files, const std::string& name, R record,
                      const std::string& when) {
  auto text = files.Read(name);
  if (!text) return;  // not written yet (a kill during the first start): rebuilt at the next
  auto error = platform::ReadRecord(*text, record);
  EXPECT_FALSE(error) << when << ": " << name << " does not parse: " << *error << "\n" << *text;
}

// Looks at the save between two runs; every problem is a test failure.
void ExpectWholeSave(const fs::path& data, Committed& seen, const std::string& when) {
  platform::DebugLog log(platform::LogLevel::Off);
  log.SetCapture(true);
  {
    std::string error;
    auto store = platform::SqlitePreferencesStore::Open(data / "prefs.sqlite3", log, &error);
    ASSERT_TRUE(store) << when << ": the store does not open: " << error;
    for (const std::string& key : store->Keys()) {
      if (store->TypeOf(key) == platform::PrefType::Float) {
        EXPECT_TRUE(std::isfinite(store->GetFloat(key))) << when << ": " << key;
      }
    }
    EXPECT_GE(store->GetFloat(game::kMoney), 0) << when;
    if (seen.counter >= 0) {
      EXPECT_GE(store->GetInt(kCounter), seen.counter)
          << when << ": a counter value the game had committed is gone";
    }
    seen.counter = std::max<int64_t>(seen.counter, store->GetInt(kCounter));
    const float psf = store->GetFloat(game::kProdsSmashedFixed);
    const float dcf = store->GetFloat(game::kDishesCoockedFixed);
    const float rp = store->GetFloat(game::kRestartPoints);
    EXPECT_GE(psf, seen.prods_smashed_fixed) << when << ": ProdsSmashedFixed went back";
    EXPECT_GE(dcf, seen.dishes_coocked_fixed) << when << ": DishesCoockedFixed went back";
    EXPECT_GE(rp, seen.restart_points) << when << ": RestartPoints went back";
    seen.prods_smashed_fixed = psf;
    seen.dishes_coocked_fixed = dcf;
    seen.restart_points = rp;
  }
  for (const auto& line : log.TakeCaptured()) ADD_FAILURE() << when << ": store: " << line;
  EXPECT_FALSE(fs::exists(data / "prefs.sqlite3.corrupt")) << when;

  platform::DataDirectory files(data, log);
  for (int id = 0; id < game::kProductCount; ++id) {
    ExpectRecordFile(files, game::ProductFileName(id), game::Product(id, 0, 0), when);
    if (auto text = files.Read(game::ProductFileName(id))) {
      game::Product p;
      if (!platform::ReadRecord(*text, p)) {
        EXPECT_TRUE(p.prod_count >= 0 && std::isfinite(p.prod_count)) << when << ": product " << id;
      }
    }
  }
  for (int id = 0; id < game::kDishCount; ++id) {
    ExpectRecordFile(files, game::DishFileName(id), game::Dish(id, 0), when);
    if (auto text = files.Read(game::DishFileName(id))) {
      game::Dish d;
      if (!platform::ReadRecord(*text, d)) {
        EXPECT_TRUE(d.dish_count >= 0 && std::isfinite(d.dish_count)) << when << ": dish " << id;
      }
    }
  }
  ExpectRecordFile(files, game::kOrderFile, game::Order{}, when);
  for (const auto& entry : fs::directory_iterator(data))
    EXPECT_EQ(entry.path().string().find(".corrupt"), std::string::npos)
        << when << ": a kill damaged " << entry.path().filename();
}

TEST(CrashTorture, SaveSurvivesSigkillAtRandomMoments) {
  const int kills_wanted = EnvInt("TK_TORTURE_KILLS", 50);
  const unsigned seed = static_cast<unsigned>(EnvInt("TK_TORTURE_SEED", 20261223));
  std::mt19937 rng(seed);
  testing_support::TempDir dir;
  const fs::path data = dir.path() / "data";
  const fs::path script = dir.path() / "play.tks";

  // One whole run first: the script plays to its end (so a kill below lands in real play), and
  // how long it takes sets the range of the kill moments.
  { std::ofstream(script) << PlayingScript(0); }
  const auto start = Clock::now();
  Child first = Spawn(script, data, 0);
  ASSERT_GT(first.pid, 0);
  std::string buffer;
  int64_t acknowledged = -1;
  Drain(first.out, Clock::time_point::max(), buffer, acknowledged);
  int status = 0;
  ::waitpid(first.pid, &status, 0);
  ::close(first.out);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the playing script fails";
  const double run_seconds = std::chrono::duration<double>(Clock::now() - start).count();
  Committed seen;
  ExpectWholeSave(data, seen, "after the whole run");
  ASSERT_EQ(seen.counter, 39);

  int kills = 0, finished = 0;
  // The first run also made the save, and a loaded machine makes it slower still: a run that
  // ends before its kill moment narrows the range to how long a whole run takes now.
  double range_seconds = run_seconds;
  for (int run = 1; kills < kills_wanted && run < kills_wanted * 6; ++run) {
    { std::ofstream(script, std::ios::trunc) << PlayingScript(run); }
    const double at = std::uniform_real_distribution<double>(0.0, range_seconds)(rng);
    const auto run_start = Clock::now();
    const std::string when = "run " + std::to_string(run) + " killed after " +
                             std::to_string(at) + " s (seed " + std::to_string(seed) + ")";
    Child c = Spawn(script, data, run);
    ASSERT_GT(c.pid, 0);
    buffer.clear();
    acknowledged = -1;
    Drain(c.out, Clock::now() + std::chrono::microseconds(static_cast<int64_t>(at * 1e6)), buffer,
          acknowledged);
    const bool killed = ::kill(c.pid, SIGKILL) == 0;
    ::waitpid(c.pid, &status, 0);
    Drain(c.out, Clock::now(), buffer, acknowledged);  // what it said before it died
    ::close(c.out);
    if (killed && WIFSIGNALED(status)) {
      ++kills;
    } else {
      ++finished;
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << when << ": the run failed";
      range_seconds = std::min(range_seconds,
                               std::chrono::duration<double>(Clock::now() - run_start).count());
    }
    if (acknowledged > seen.counter) seen.counter = acknowledged;
    ExpectWholeSave(data, seen, when);
    if (HasFailure()) break;
  }
  EXPECT_GE(kills, kills_wanted);

  // After all that the game starts and plays to the end.
  { std::ofstream(script, std::ios::trunc) << PlayingScript(kills_wanted * 6 + 1); }
  Child last = Spawn(script, data, 1);
  Drain(last.out, Clock::time_point::max(), buffer, acknowledged);
  ::waitpid(last.pid, &status, 0);
  ::close(last.out);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ExpectWholeSave(data, seen, "the run after the kills");
  std::printf("crash torture: %d kills survived, %d runs ended on their own (seed %u)\n", kills,
              finished, seed);
}

}  // namespace
