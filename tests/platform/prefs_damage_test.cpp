// A preferences store file that is damaged inside but still opens: SQLite reads its rows, yet
// every write fails as "malformed". Without a check at open the game would play on from memory
// and lose the session at quit.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/log/debug_log.h"
#include "platform/prefs/sqlite_preferences_store.h"
#include "support/game_harness.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

TEST(PrefsDamage, DamagedButReadableStoreKeepsItsKeysAndTakesWritesAgain) {
  testing_support::TempDir dir;
  const fs::path path = dir.path() / "prefs.sqlite3";
  DebugLog log(LogLevel::Off);
  log.SetCapture(true);
  {
    auto s = SqlitePreferencesStore::Open(path, log);
    ASSERT_TRUE(s);
    s->SetFloat("Money", 125);
    s->SetString("Lang", "en");
    s->SetInt("HatLevel", 4);
    s->Checkpoint();
  }
  {
    // The header's "largest root page" field (offset 52) turned to 0xffffffff, as a torn or
    // bit-flipped first page leaves it: rows still read, writes fail.
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(52);
    const char bad[4] = {'\xff', '\xff', '\xff', '\xff'};
    f.write(bad, 4);
  }
  log.TakeCaptured();
  {
    auto s = SqlitePreferencesStore::Open(path, log);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->GetFloat("Money"), 125);
    EXPECT_EQ(s->GetString("Lang"), "en");
    EXPECT_EQ(s->GetInt("HatLevel"), 4);
    s->SetInt("HatLevel", 5);
    EXPECT_FALSE(s->write_failing());
    auto lines = log.TakeCaptured();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("damaged"), std::string::npos) << lines[0];
    EXPECT_TRUE(fs::exists(path.string() + ".corrupt"));
  }
  auto s = SqlitePreferencesStore::Open(path, log);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->GetFloat("Money"), 125);
  EXPECT_EQ(s->GetString("Lang"), "en");
  EXPECT_EQ(s->GetInt("HatLevel"), 5);
  EXPECT_TRUE(log.TakeCaptured().empty());
}

}  // namespace
}  // namespace platform
