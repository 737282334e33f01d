// The save's two stores on a small filesystem that fills up, as the game runs them (files by the
// background writer): writes fail, what was written stays readable from memory, and once there is
// room again the next write puts every unsaved change on disk.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/log/debug_log.h"
#include "platform/prefs/sqlite_preferences_store.h"
#include "platform/storage/data_directory.h"
#include "support/small_disk.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

std::string OnDisk(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

int Count(const std::vector<std::string>& lines, std::string_view text) {
  int n = 0;
  for (const auto& l : lines) n += l.find(text) != std::string::npos;
  return n;
}

TEST(FullDisk, FileReplacesAreKeptAndWrittenOnceThereIsRoom) {
  testing_support::SmallDisk disk(256 << 10);
  if (!disk.ok()) GTEST_SKIP() << disk.reason();
  DebugLog log(LogLevel::Off);
  log.SetCapture(true);
  DataDirectory files(disk.path() / "data", log);
  ASSERT_TRUE(files.Prepare());
  files.StartBackgroundWrites();
  ASSERT_TRUE(files.ReplaceAtomically("product_3.json", "old 3"));
  ASSERT_TRUE(files.ReplaceAtomically("dish_0.json", "old 0"));
  ASSERT_TRUE(files.Flush());

  disk.Fill();
  const std::string big(8192, 'n');  // more than one page: cannot fit in any slack
  files.ReplaceAtomically("product_3.json", "new 3 " + big);
  EXPECT_FALSE(files.Flush());
  files.ReplaceAtomically("product_3.json", "newer 3 " + big);
  files.ReplaceAtomically("order.json", "order " + big);
  EXPECT_FALSE(files.Flush());
  EXPECT_TRUE(files.write_failing());
  // The game reads its own writes meanwhile (a scene reload reads the files again).
  EXPECT_EQ(files.Read("product_3.json"), "newer 3 " + big);
  EXPECT_TRUE(files.Exists("order.json"));
  EXPECT_EQ(OnDisk(files.PathOf("product_3.json")), "old 3");
  EXPECT_FALSE(fs::exists(files.PathOf("order.json")));
  // No temporary file is left taking space.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(files.root())) ++entries;
  EXPECT_EQ(entries, 2);
  // Many saves on a full disk do not flood the log.
  for (int i = 0; i < 50; ++i) {
    files.ReplaceAtomically("product_3.json", "newest 3 " + big);
    files.Flush();
  }
  auto lines = log.TakeCaptured();
  EXPECT_LE(Count(lines, "DataDirectory"), 3) << "a line per failed write floods the log";

  disk.Free();
  files.ReplaceAtomically("dish_0.json", "new 0");
  EXPECT_TRUE(files.Flush());
  EXPECT_FALSE(files.write_failing());
  EXPECT_EQ(OnDisk(files.PathOf("product_3.json")), "newest 3 " + big);
  EXPECT_EQ(OnDisk(files.PathOf("order.json")), "order " + big);
  EXPECT_EQ(OnDisk(files.PathOf("dish_0.json")), "new 0");
}

TEST(FullDisk, PendingFileIsWrittenByAFlushAlone) {
  testing_support::SmallDisk disk(256 << 10);
  if (!disk.ok()) GTEST_SKIP() << disk.reason();
  DebugLog log(LogLevel::Off);
  DataDirectory files(disk.path() / "data", log);
  ASSERT_TRUE(files.Prepare());
  files.StartBackgroundWrites();
  disk.Fill();
  files.ReplaceAtomically("Bram.json", std::string(8192, 'b'));
  EXPECT_FALSE(files.Flush());
  disk.Free();
  EXPECT_TRUE(files.Flush());
  EXPECT_FALSE(files.write_failing());
  EXPECT_EQ(OnDisk(files.PathOf("Bram.json")).size(), 8192u);
}

TEST(FullDisk, PrefsWritesAreKeptAndWrittenOnceThereIsRoom) {
  testing_support::SmallDisk disk(512 << 10);
  if (!disk.ok()) GTEST_SKIP() << disk.reason();
  DebugLog log(LogLevel::Off);
  log.SetCapture(true);
  const fs::path path = disk.path() / "prefs.sqlite3";
  {
    auto s = SqlitePreferencesStore::Open(path, log);
    ASSERT_TRUE(s);
    s->SetCommitEachWrite(true);  // each write tried on the disk before it returns
    s->SetFloat("Money", 10);
    s->Checkpoint();
    disk.Fill();
    // Enough changes to need new pages of the journal.
    for (int i = 0; i < 200; ++i) s->SetString("Key" + std::to_string(i), std::string(200, 'k'));
    s->SetFloat("Money", 99);
    EXPECT_TRUE(s->write_failing());
    EXPECT_EQ(s->GetFloat("Money"), 99);
    disk.Free();
    s->SetInt("HatLevel", 2);
    EXPECT_FALSE(s->write_failing());
  }
  auto s = SqlitePreferencesStore::Open(path, log);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->GetFloat("Money"), 99);
  EXPECT_EQ(s->GetInt("HatLevel"), 2);
  EXPECT_EQ(s->GetString("Key199").size(), 200u);
}

}  // namespace
}  // namespace platform
