// What saving costs during play, with the app's own wiring (GameSession: the store's writer
// thread commits each frame's keys and data files as one unit): the bytes handed to the disk and
// the commits in a minute of idle play with helpers hitting, with and without the
// double-production bonus running; and what committing an action (a batch of 1000 portions:
// its dish, its ingredients' files and a dozen keys) costs the main thread.
//
// The play runs in real time (frames of 1/60 s, sleeping between them), since the writer merges
// the units of frames that come faster than it commits; 15 s of it are measured and scaled to a
// minute. Bytes are what the process passed to write(2)/pwrite(2) (/proc/self/io "wchar"): the
// WAL frames, the checkpoints and the data files. The floor is one WAL commit of one 4 KiB page
// per helper hit (a hit every 0.75 s), 80 hits a minute: 330 KB.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "app/game_session.h"
#include "bench/written_bytes.h"
#include "game/data/keys.h"
#include "platform/engine/scene.h"
#include "support/game_harness.h"

namespace {

constexpr double kFloorBytesPerMinute = 80.0 * (4096 + 24);

std::unique_ptr<app::GameSession> OpenSession(const testing_support::TempDir& dir) {
  app::SessionConfig config;
  config.data_dir = dir.path() / "data";
  config.log_level = platform::LogLevel::Off;
  config.fake_clock_start = platform::LocalTime{};
  // Ads that load: a failing rewarded video would start the bonus at every launch.
  config.ads = app::AdMode::Fake;
  std::string error;
  auto session = app::GameSession::Open(config, &error);
  if (session) session->Boot();
  return session;
}

void Call(app::GameSession& s, const char* op, int arg) { s.engine().scene()->Call(op, arg); }

// Frames of 1/60 s in real time for `seconds`.
void PlayInRealTime(app::GameSession& s, double seconds) {
  using Clock = std::chrono::steady_clock;
  const auto frame = std::chrono::microseconds(16667);
  auto next = Clock::now();
  const auto end = next + std::chrono::microseconds(static_cast<int64_t>(seconds * 1e6));
  while (Clock::now() < end) {
    s.RunFrame(1.0f / 60);
    next += frame;
    std::this_thread::sleep_until(next);
  }
}

// A store file as older versions made it: 4 KiB pages.
void MakeOldStore(const testing_support::TempDir& dir) {
  std::filesystem::create_directories(dir.path() / "data");
  sqlite3* db = nullptr;
  sqlite3_open((dir.path() / "data" / "prefs.sqlite3").c_str(), &db);
  sqlite3_exec(db, "PRAGMA page_size=4096; PRAGMA journal_mode=WAL; CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, ivalue INTEGER, fvalue REAL, tvalue TEXT) WITHOUT ROWID;", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

// Arg 0: idle with helpers; 1: the same with the double-production bonus running; 2: idle
// with helpers on a store made with 4 KiB pages.
void BM_IdleMinuteWrites(benchmark::State& state) {
  constexpr double kSeconds = 15;
  for (auto _ : state) {
    state.PauseTiming();
    testing_support::TempDir dir;
    if (state.range(0) == 2) MakeOldStore(dir);
    auto s = OpenSession(dir);
    s->prefs().SetFloat(game::kMoney, 1e7f);
    for (int h = 0; h < 4; ++h)
      for (int level = 0; level < 10; ++level) Call(*s, "HelpersUpgradeHandler.UpgrHelper", h);
    if (state.range(0) == 1) s->prefs().SetInt(game::kRewardedEnded, 1);  // the bonus starts
    PlayInRealTime(*s, 3);  // the start's files and keys are written
    s->SaveNow();
    const float timer0 = s->prefs().GetFloat(game::kX2BonusTimer);
    auto& store = static_cast<platform::SqlitePreferencesStore&>(s->prefs());
    const uint64_t bytes0 = WrittenBytes(), commits0 = store.commits(), syncs0 = store.file_syncs();
    state.ResumeTiming();
    PlayInRealTime(*s, kSeconds);
    s->SaveNow();
    state.PauseTiming();
    const double scale = 60.0 / kSeconds;
    const double bytes = static_cast<double>(WrittenBytes() - bytes0) * scale;
    state.counters["bytes_per_min"] = bytes;
    state.counters["commits_per_min"] = static_cast<double>(store.commits() - commits0) * scale;
    state.counters["file_syncs_per_s"] = static_cast<double>(store.file_syncs() - syncs0) / kSeconds;
    state.counters["floor_ratio"] = bytes / kFloorBytesPerMinute;
    state.counters["bonus_seconds"] = timer0 - s->prefs().GetFloat(game::kX2BonusTimer);
    s.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_IdleMinuteWrites)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Repetitions(1)->UseRealTime()->Unit(benchmark::kSecond);

// The main thread's part of saving an action: the frame's keys and files handed to the writer
// (a cooking batch of 1000 portions, the unit with the most files but a bankruptcy).
void BM_ActionCommit(benchmark::State& state) {
  testing_support::TempDir dir;
  auto s = OpenSession(dir);
  for (auto _ : state) {
    state.PauseTiming();
    s->SaveNow();
    for (int id : {0, 1})
      s->files().ReplaceAtomically(
          "product_" + std::to_string(id) + ".json",
          "{\"prod_type\": 0, \"prod_level\": 0, \"prod_id\": " + std::to_string(id) +
              ", \"is_prod_opened\": true, \"prod_count\": 3000.0, \"times_mined\": 0.0}");
    s->Relaunch(0, nullptr);
    Call(*s, "PanelsController.OpenCoockingPanelFromRecipes", 1);
    s->RunFrame(1.0f / 60);
    s->SaveNow();
    Call(*s, "CoockingHandler.OnFixedNumberedButtonClick", 1000);
    auto& store = static_cast<platform::SqlitePreferencesStore&>(s->prefs());
    state.ResumeTiming();
    store.CommitChanges();
  }
}
BENCHMARK(BM_ActionCommit)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
