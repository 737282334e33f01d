// The backup shelf writes each backup as the data files are written: its temporary file written,
// synced and renamed, then the backups folder synced so the rename itself survives a power cut
// (a kill cannot show a missing sync, so the steps are recorded), on the calling thread and on
// the shelf's writer.
#include <gtest/gtest.h>

#include <mutex>
#include <utility>
#include <vector>

#include "platform/log/debug_log.h"
#include "platform/save/backup_shelf.h"
#include "support/game_harness.h"

namespace {

namespace fs = std::filesystem;
using platform::BackupShelf;
using Step = platform::DataDirectory::Step;

TEST(BackupShelfSteps, EachBackupIsSyncedRenamedAndItsFolderSyncedAfter) {
  for (bool on_writer : {false, true}) {
    SCOPED_TRACE(on_writer ? "the writer thread" : "the calling thread");
    testing_support::TempDir temp;
    platform::DebugLog log(platform::LogLevel::Off);
    BackupShelf shelf(temp.path(), log);
    std::mutex mutex;
    std::vector<std::pair<Step, fs::path>> steps;
    shelf.RecordSteps([&](Step step, const fs::path& path) {
      std::lock_guard lock(mutex);
      steps.emplace_back(step, path);
    });
    platform::SaveArchive archive;
    archive.reason = "quit";
    archive.save.keys.push_back(platform::SavedKey::Int("HatLevel", 3));
    for (int i = 0; i < 2; ++i) {
      if (on_writer) {
        shelf.Submit(archive);
      } else {
        std::string error;
        ASSERT_TRUE(shelf.WriteNow(archive, &error)) << error;
      }
    }
    shelf.Wait();
    ASSERT_EQ(shelf.List().size(), 2u);

    std::lock_guard lock(mutex);
    for (const char* name : {"backup-000001-quit.tksave", "backup-000002-quit.tksave"}) {
      SCOPED_TRACE(name);
      std::vector<Step> own;
      std::size_t renamed_at = steps.size();
      for (std::size_t i = 0; i < steps.size(); ++i) {
        const auto& [step, path] = steps[i];
        if (path.parent_path() != shelf.folder() ||
            path.filename().string().rfind("." + std::string(name) + ".tmp.", 0) != 0)
          continue;
        own.push_back(step);
        if (step == Step::Rename) renamed_at = i;
      }
      EXPECT_EQ(own, (std::vector<Step>{Step::Write, Step::Sync, Step::Rename}));
      // Synced before the next backup's rename: each backup on its own is durable.
      bool folder_synced_after = false;
      for (std::size_t i = renamed_at + 1; i < steps.size() && steps[i].first != Step::Rename; ++i)
        folder_synced_after |= steps[i].first == Step::SyncDirectory && steps[i].second == shelf.folder();
      EXPECT_TRUE(folder_synced_after);
    }
  }
}

}  // namespace
