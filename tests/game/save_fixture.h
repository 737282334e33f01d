// The whole save for the save-keeping tests: a played save, the save as a new process finds it on
// disk, and the save with its backup services and no game running.
#pragma once

#include <filesystem>
#include <memory>

#include "game/data/keys.h"
#include "game/data/save_check.h"
#include "kitchen_helpers.h"
#include "platform/save/save_archive.h"
#include "support/game_harness.h"

namespace save_fixture {

using platform::SaveSnapshot;
using testing_support::GameHarness;
using testing_support::HarnessOptions;

inline HarnessOptions WithBackups() {
  HarnessOptions o;
  o.backups = true;
  return o;
}

// A save with some progress: products broken, money, a level, stock of a dish.
inline void Play(GameHarness& game, float money = 12345) {
  for (int i = 0; i < 40; ++i) game.TapProduct();
  game.Frames(30);
  game.prefs().SetFloat(game::kMoney, money);
  game.prefs().SetInt(game::kHatLevel, 3);
  game.prefs().SetFloat(game::kHatLevelExp, 7.123457f);  // a float that only exact digits keep
  kitchen_test::SetStock(game, 4, 17);
  game.files().Flush();
}

// The save as it is on disk: the store and the files opened afresh, as a new process would.
inline SaveSnapshot OnDisk(const std::filesystem::path& dir) {
  platform::DebugLog log(platform::LogLevel::Off);
  platform::DataDirectory files(dir, log);
  auto prefs = platform::SqlitePreferencesStore::Open(dir / "prefs.sqlite3", log);
  return platform::DirectorySaveAccess(*prefs, files).Take();
}

// The save, and the services to back it up and replace it, with no game running (what the save
// commands work on).
struct QuietSave {
  explicit QuietSave(const std::filesystem::path& dir)
      : files(dir, log),
        prefs(platform::SqlitePreferencesStore::Open(dir / "prefs.sqlite3", log)),
        access(*prefs, files),
        shelf(dir, log),
        keeper(access, shelf, clock, game::CheckSave) {}
  platform::DebugLog log{platform::LogLevel::Off};
  platform::FakeClock clock;
  platform::DataDirectory files;
  std::unique_ptr<platform::SqlitePreferencesStore> prefs;
  platform::DirectorySaveAccess access;
  platform::BackupShelf shelf;
  platform::SaveKeeper keeper;
};

}  // namespace save_fixture
