// A store that commits every N-th unit: the game reads what it wrote at once, keys and files
// still reach the disk together, only at fewer points, and a checkpoint leaves nothing behind.
#include "platform/prefs/grouped_commit_store.h"

#include <gtest/gtest.h>

#include "platform/log/debug_log.h"
#include "platform/prefs/sqlite_preferences_store.h"
#include "platform/storage/data_directory.h"
#include "support/game_harness.h"

namespace platform {
namespace {

TEST(GroupedCommitStore, CommitsEveryNthUnitReadsAtOnceAndCheckpointsEverything) {
  testing_support::TempDir dir;
  DebugLog log(LogLevel::Off);
  const auto store_path = dir.path() / "prefs.sqlite3";
  {
    DataDirectory files(dir.path(), log);
    std::string error;
    auto sqlite = SqlitePreferencesStore::Open(store_path, log, &error);
    ASSERT_TRUE(sqlite) << error;
    SqlitePreferencesStore& inner = *sqlite;
    files.UseJournal(&inner);
    int units = 0;  // units handed to the store's writer
    inner.SetUnitObserver([&] { ++units; });
    GroupedCommitStore prefs(std::move(sqlite), 3);

    for (int frame = 1; frame <= 7; ++frame) {
      prefs.SetInt("frame", frame);
      files.ReplaceAtomically("product_0.json", "frame " + std::to_string(frame));
      EXPECT_EQ(prefs.GetInt("frame"), frame);
      EXPECT_EQ(files.Read("product_0.json"), "frame " + std::to_string(frame));
      prefs.CommitChanges();  // the end of a frame
    }
    EXPECT_EQ(units, 2) << "frames 1-3 and 4-6, each as one unit; frame 7 still open";
    prefs.Checkpoint();
    EXPECT_EQ(units, 3);
    inner.SetUnitObserver(nullptr);
    files.UseJournal(nullptr);
    EXPECT_EQ(testing_support::ReadFile(dir.path() / "product_0.json"), "frame 7");
  }
  std::string error;
  auto reopened = SqlitePreferencesStore::Open(store_path, log, &error);
  ASSERT_TRUE(reopened) << error;
  EXPECT_EQ(reopened->GetInt("frame"), 7);
}

}  // namespace
}  // namespace platform
