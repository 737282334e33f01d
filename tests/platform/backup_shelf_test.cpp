// The backup shelf writes each backup as the data files are written: its temporary file written,
// synced and renamed, then the backups folder synced so the rename itself survives a power cut
// (a kill cannot show a missing sync, so the steps are recorded), on the calling thread, on the
// shelf's own thread, and on the store's thread that the game hands its backups to.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/log/debug_log.h"
#include "platform/prefs/sqlite_preferences_store.h"
#include "platform/save/backup_shelf.h"
#include "support/game_harness.h"

namespace {

namespace fs = std::filesystem;
using platform::BackupShelf;
using Step = platform::DataDirectory::Step;

TEST(BackupShelfSteps, EachBackupIsSyncedRenamedAndItsFolderSyncedAfter) {
  enum class Writer { Caller, ShelfThread, StoreThread };
  for (Writer writer : {Writer::Caller, Writer::ShelfThread, Writer::StoreThread}) {
    SCOPED_TRACE(writer == Writer::Caller        ? "the calling thread"
                 : writer == Writer::ShelfThread ? "the shelf's thread"
                                                 : "the store's thread, as the game has it");
    testing_support::TempDir temp;
    platform::DebugLog log(platform::LogLevel::Off);
    std::unique_ptr<platform::SqlitePreferencesStore> store;
    BackupShelf shelf(temp.path(), log);
    if (writer == Writer::StoreThread) {
      store = platform::SqlitePreferencesStore::Open(temp.path() / "prefs.sqlite3", log);
      ASSERT_TRUE(store);
      shelf.SetWorker([&](std::function<void()> job) { store->RunAfterUnits(std::move(job)); });
    }
    std::mutex mutex;
    std::vector<std::pair<Step, fs::path>> steps;
    bool on_caller = false;  // a step made on the test's own thread
    const std::thread::id caller = std::this_thread::get_id();
    shelf.RecordSteps([&, caller](Step step, const fs::path& path) {
      std::lock_guard lock(mutex);
      steps.emplace_back(step, path);
      on_caller = on_caller || std::this_thread::get_id() == caller;
    });
    platform::SaveArchive archive;
    archive.reason = "quit";
    archive.save.keys.push_back(platform::SavedKey::Int("HatLevel", 3));
    for (int i = 0; i < 2; ++i) {
      if (writer == Writer::Caller) {
        std::string error;
        ASSERT_TRUE(shelf.WriteNow(archive, &error)) << error;
      } else {
        shelf.Submit(archive);
      }
    }
    if (store) {
      EXPECT_TRUE(store->WaitForDisk());  // the store's thread has written them by now
    }
    shelf.Wait();
    ASSERT_EQ(shelf.List().size(), 2u);
    EXPECT_EQ(on_caller, writer == Writer::Caller);
    if (store) shelf.SetWorker(nullptr);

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

namespace {

platform::SaveArchive Save(const char* reason, int32_t money) {
  platform::SaveArchive archive;
  archive.reason = reason;
  archive.save.keys.push_back(platform::SavedKey::Int("Money", money));
  return archive;
}

std::vector<int64_t> Ids(const BackupShelf& shelf) {
  std::vector<int64_t> ids;
  for (const platform::BackupEntry& e : shelf.List()) ids.push_back(e.id);
  return ids;
}

int64_t Marked(const BackupShelf& shelf) {
  int64_t marked = 0;
  for (const platform::BackupEntry& e : shelf.List())
    if (e.before_set_aside) {
      EXPECT_EQ(marked, 0) << "one backup marked at most";
      marked = e.id;
    }
  return marked;
}

}  // namespace

// A set-aside may start a new save over the old one; the ordinary backups of the new one must not
// rotate the old one away. The newest backup from before the set-aside stays, marked, past any
// number of newer ones, until a backup is restored; a later set-aside moves the mark to the
// newest before it, and set-asides already seen move nothing.
TEST(BackupShelfRotation, TheNewestBackupBeforeASetAsideIsKeptUntilARestore) {
  testing_support::TempDir temp;
  platform::DebugLog log(platform::LogLevel::Off);
  BackupShelf shelf(temp.path(), log);
  std::string error;
  auto write = [&](const char* reason, int32_t money) { ASSERT_TRUE(shelf.WriteNow(Save(reason, money), &error)) << error; };
  for (int i = 1; i <= 3; ++i) write("quit", 100 + i);
  EXPECT_EQ(Marked(shelf), 0) << "nothing set aside yet";

  // The store is set aside at a start; the game goes on with a new save.
  { std::ofstream(temp.path() / "prefs.sqlite3.corrupt") << "the old store"; }
  EXPECT_EQ(Marked(shelf), 3) << "listed as the one to keep before the next backup is even taken";
  for (int i = 4; i <= 20; ++i) write("quit", 1);
  EXPECT_EQ(Ids(shelf), (std::vector<int64_t>{20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 3}));
  EXPECT_EQ(Marked(shelf), 3);
  EXPECT_EQ(shelf.Find(3)->archive->save.keys[0].int_value, 103) << "the old run's save";

  // A data file set aside later: the newest backup before it is now the one kept.
  { std::ofstream(temp.path() / "product_3.json.corrupt.1") << "{"; }
  for (int i = 21; i <= 32; ++i) write("quit", 2);
  EXPECT_EQ(Marked(shelf), 20);
  EXPECT_FALSE(shelf.Find(3)) << "one kept for set-asides, as one for bankruptcies";
  EXPECT_TRUE(shelf.Find(20));

  // Restored: ordinary again, rotated away like any other; the set-asides already seen keep
  // nothing more.
  shelf.Restored();
  EXPECT_EQ(Marked(shelf), 0);
  for (int i = 33; i <= 35; ++i) write("quit", 3);
  EXPECT_FALSE(shelf.Find(20));
  EXPECT_EQ(Marked(shelf), 0);
  EXPECT_EQ(Ids(shelf).size(), 10u);
}

// Where there are no threads (the browser page) the shelf writes on the caller's thread and tells
// each file it writes or removes, which the page keeps in its own store: what it was told must
// be the folder exactly, through the rotation (the two oldest of twelve removed) and a
// set-aside's marks.
TEST(BackupShelfOnCaller, WritesAtOnceAndTellsEveryFileWrittenAndRemoved) {
  testing_support::TempDir temp;
  platform::DebugLog log(platform::LogLevel::Off);
  BackupShelf shelf(temp.path(), log, BackupShelf::Writes::OnCaller);
  std::map<std::string, std::string> told;  // what the page would keep
  std::vector<std::string> removed;
  shelf.SetOnChange([&](const std::string& file, const std::optional<std::string>& content) {
    if (content) {
      told[file] = *content;
    } else {
      told.erase(file);
      removed.push_back(file);
    }
  });
  platform::SaveArchive archive;
  archive.reason = "timer";
  for (int i = 1; i <= 12; ++i) {
    archive.save.keys = {platform::SavedKey::Int("HatLevel", i)};
    if (i == 11) std::ofstream(temp.path() / "product_3.json.corrupt") << "x";  // its marks too
    shelf.Submit(archive);
    // Written before Submit returns: no writer thread to wait for.
    ASSERT_EQ(shelf.List().size(), static_cast<std::size_t>(std::min(i, 10))) << "after backup " << i;
  }
  EXPECT_FALSE(shelf.write_failing());
  EXPECT_EQ(removed, (std::vector<std::string>{"backup-000001-timer.tksave",
                                                "backup-000002-timer.tksave"}));
  std::map<std::string, std::string> on_disk;
  for (const auto& entry : fs::directory_iterator(shelf.folder())) {
    std::ifstream in(entry.path(), std::ios::binary);
    on_disk[entry.path().filename().string()] =
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  EXPECT_EQ(told, on_disk);
  EXPECT_TRUE(told.count("set-asides.json"));
}

// A backup the newest one stands for (the caller's `repeats` says so) is not written, so it
// neither adds a near-copy nor rotates an older one away. The newest is asked only when it reads
// whole and is not the one kept from before a set-aside (the live save may be another one since),
// on the shelf's thread and on the caller's alike.
TEST(BackupShelfRepeats, TheNewestStandsForABackupOnlyWhenWholeAndNotKeptForASetAside) {
  for (BackupShelf::Writes writes : {BackupShelf::Writes::OnThread, BackupShelf::Writes::OnCaller}) {
    SCOPED_TRACE(writes == BackupShelf::Writes::OnThread ? "on the shelf's thread" : "on the caller's");
    testing_support::TempDir temp;
    platform::DebugLog log(platform::LogLevel::Off);
    BackupShelf shelf(temp.path(), log, writes);
    std::vector<std::pair<int32_t, int32_t>> asked;  // the newest's money and the next one's
    auto answer = [&](bool repeats) {
      return [&asked, repeats](const platform::SaveArchive& newest, const platform::SaveArchive& next) {
        asked.emplace_back(newest.save.keys[0].int_value, next.save.keys[0].int_value);
        return repeats;
      };
    };
    auto submit = [&](int32_t money, bool repeats) {
      shelf.Submit(Save("quit", money), answer(repeats));
      shelf.Wait();
    };
    submit(1, true);
    EXPECT_EQ(Ids(shelf), (std::vector<int64_t>{1})) << "an empty shelf: written";
    EXPECT_TRUE(asked.empty());
    submit(2, true);
    EXPECT_EQ(Ids(shelf), (std::vector<int64_t>{1})) << "the newest stands for it";
    submit(3, false);
    EXPECT_EQ(Ids(shelf), (std::vector<int64_t>{2, 1}));
    EXPECT_EQ(asked, (std::vector<std::pair<int32_t, int32_t>>{{1, 2}, {1, 3}}));
    EXPECT_FALSE(shelf.write_failing());

    // The newest damaged (one byte of its content changed): written, nothing asked.
    {
      std::fstream f(shelf.folder() / shelf.Find(2)->file, std::ios::in | std::ios::out | std::ios::binary);
      f.seekp(-2, std::ios::end);
      f.put('#');
    }
    asked.clear();
    submit(4, true);
    EXPECT_EQ(Ids(shelf), (std::vector<int64_t>{3, 2, 1}));
    EXPECT_TRUE(asked.empty());

    // A set-aside: the newest (3) is kept from before it and stands for nothing later; the one
    // written after it does again.
    { std::ofstream(temp.path() / "prefs.sqlite3.corrupt") << "the old store"; }
    submit(5, true);
    EXPECT_EQ(Ids(shelf), (std::vector<int64_t>{4, 3, 2, 1}));
    EXPECT_EQ(Marked(shelf), 3);
    EXPECT_TRUE(asked.empty());
    submit(6, true);
    EXPECT_EQ(Ids(shelf), (std::vector<int64_t>{4, 3, 2, 1}));
    EXPECT_EQ(asked, (std::vector<std::pair<int32_t, int32_t>>{{5, 6}}));
  }
}
