// The durable store under the game: a preference read (served from the in-memory cache), a
// preference write (one committed SQLite statement, WAL, synchronous=NORMAL) and a product
// record saved as a whole file (temporary file, fsync, rename, fsync of the directory).
// All on the machine's real file system, in a fresh temporary directory.
#include <benchmark/benchmark.h>

#include <string>

#include "game/data/product.h"
#include "game/data/products_handler.h"
#include "platform/log/debug_log.h"
#include "platform/prefs/sqlite_preferences_store.h"
#include "platform/storage/data_directory.h"
#include "support/game_harness.h"

namespace {

struct Store {
  testing_support::TempDir dir;
  platform::DebugLog log{platform::LogLevel::Off};
  std::unique_ptr<platform::SqlitePreferencesStore> prefs =
      platform::SqlitePreferencesStore::Open(dir.path() / "prefs.sqlite3", log);
  platform::DataDirectory files{dir.path(), log};
  // A write timed with its commit: each one handed to the store's thread and waited for.
  Store() { prefs->SetCommitEachWrite(true); }
};

void BM_PrefsRead(benchmark::State& state) {
  Store store;
  store.prefs->SetFloat("money", 1234.5f);
  for (int i = 0; i < 40; ++i) store.prefs->SetInt("key_" + std::to_string(i), i);
  for (auto _ : state) benchmark::DoNotOptimize(store.prefs->GetFloat("money"));
}
BENCHMARK(BM_PrefsRead);

void BM_PrefsWrite(benchmark::State& state) {
  Store store;
  float money = 0;
  for (auto _ : state) {
    money += 1;
    store.prefs->SetFloat("money", money);
  }
}
BENCHMARK(BM_PrefsWrite)->UseRealTime();

void BM_ProductSave(benchmark::State& state) {
  Store store;
  game::Product product(3, 0, 1);
  for (auto _ : state) {
    product.prod_count += 1;
    game::ProductsHandler::SaveProdData(store.files, product);
  }
}
BENCHMARK(BM_ProductSave)->UseRealTime();

// The file write alone, with the same size of content, to tell the JSON from the disk.
void BM_ReplaceAtomically(benchmark::State& state) {
  Store store;
  const std::string content(160, 'x');
  for (auto _ : state) store.files.ReplaceAtomically("product_3.json", content);
}
BENCHMARK(BM_ReplaceAtomically)->UseRealTime();

}  // namespace
