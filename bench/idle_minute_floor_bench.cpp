// The floor of what a quiet minute with four cooks hitting must write: one SQLite WAL commit per
// real change (a hit every 0.75 s, 80 a minute), each updating one key of a store shaped like
// the game's, in a bare SQLite database and nothing else. Bytes are what the process passed to
// write(2)/pwrite(2) (/proc/self/io "wchar"), as BM_IdleMinuteWrites counts the game's.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <fstream>
#include <string>

#include "bench/written_bytes.h"
#include "support/game_harness.h"

namespace {

void BM_IdleMinuteFloor(benchmark::State& state) {
  constexpr int kChangesPerMinute = 80;
  for (auto _ : state) {
    testing_support::TempDir dir;
    sqlite3* db = nullptr;
    sqlite3_open((dir.path() / "floor.sqlite3").c_str(), &db);
    sqlite3_exec(db,
                 "PRAGMA page_size=1024; PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                 "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL,"
                 " ivalue INTEGER, fvalue REAL, tvalue TEXT) WITHOUT ROWID;"
                 "INSERT INTO prefs VALUES('Money', 2, NULL, 0, NULL);",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* update = nullptr;
    sqlite3_prepare_v2(db, "UPDATE prefs SET fvalue = ? WHERE key = 'Money'", -1, &update, nullptr);
    const uint64_t before = WrittenBytes();
    for (int i = 0; i < kChangesPerMinute; ++i) {
      sqlite3_bind_double(update, 1, 1000.0 + i);
      sqlite3_step(update);
      sqlite3_reset(update);
    }
    state.counters["bytes_per_min"] = static_cast<double>(WrittenBytes() - before);
    sqlite3_finalize(update);
    sqlite3_close(db);
  }
}
BENCHMARK(BM_IdleMinuteFloor)->Iterations(1)->Repetitions(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
