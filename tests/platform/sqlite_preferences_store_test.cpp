#include "platform/prefs/sqlite_preferences_store.h"

#include <gtest/gtest.h>

#include <functional>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <thread>

#include "support/game_harness.h"
#include "support/small_disk.h"
#include "platform/log/debug_log.h"

#include <sqlite3.h>

namespace platform {
namespace {

namespace fs = std::filesystem;

using testing_support::ReadFile;

// Lets floats be compared by bit pattern: with == a NaN would differ from itself, and -0.0f would
// pass for 0.0f.
uint32_t Bits(float f) {
  uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

// GoogleTest builds a new fixture for each test, so no test sees another's file or log lines.
// Stores are locals of the test bodies and are therefore destroyed before dir_ and log_.
class PrefsTest : public ::testing::Test {
 protected:
  // Capture still collects lines at LogLevel::Off, which is what the line counts below rely on.
  PrefsTest() : log_(LogLevel::Off) { log_.SetCapture(true); }

  // Returns null after recording the failure with its error text. ASSERT_TRUE cannot be used here,
  // because it needs a function that returns void.
  std::unique_ptr<SqlitePreferencesStore> Open() {
    std::string error;
    auto store = SqlitePreferencesStore::Open(path(), log_, &error);
    EXPECT_TRUE(store) << error;
    return store;
  }
  fs::path path() const { return dir_.path() / "prefs.sqlite3"; }

  testing_support::TempDir dir_;
  DebugLog log_;
};

TEST_F(PrefsTest, ValuesSurviveReopenExactly) {
  // Values that a short decimal form would lose (19.99998f printed with six significant digits
  // becomes 20), then the largest finite float, the smallest denormal, negative zero, infinity and
  // NaN.
  const float floats[] = {19.99998f, 0.15000001f, 3.4028235e38f, 1e-45f, -0.0f,
                          std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN()};
  // The length is given because construction from a bare pointer would stop at the NUL and keep
  // just "a".
  const std::string text_with_nul("a\0b", 3);
  {
    auto s = Open();
    // Written as a subtraction because 2147483648 does not fit in an int, so its negation would
    // not be an int expression.
    s->SetInt("int", -2147483647 - 1);
    s->SetInt("max", 2147483647);
    for (std::size_t i = 0; i < std::size(floats); ++i) s->SetFloat("f" + std::to_string(i), floats[i]);
    s->SetString("ru", "Привет, мир");
    s->SetString("empty", "");
    s->SetString("nul", text_with_nul);
    s->SetInt("changes", 1);
    s->SetFloat("changes", 2.5f);  // a write replaces the type too
  }
  auto s = Open();
  EXPECT_EQ(s->GetInt("int"), INT32_MIN);
  EXPECT_EQ(s->GetInt("max"), INT32_MAX);
  for (std::size_t i = 0; i < std::size(floats); ++i)
    EXPECT_EQ(Bits(s->GetFloat("f" + std::to_string(i))), Bits(floats[i])) << floats[i];
  EXPECT_EQ(s->GetString("ru"), "Привет, мир");
  // GetString gives "" for a missing key as well, so only HasKey and TypeOf can show that the
  // empty string was really stored.
  EXPECT_TRUE(s->HasKey("empty"));
  EXPECT_EQ(s->TypeOf("empty"), PrefType::Text);
  EXPECT_EQ(s->GetString("nul"), text_with_nul);
  EXPECT_EQ(s->TypeOf("changes"), PrefType::Float);
  EXPECT_EQ(s->GetFloat("changes"), 2.5f);
  EXPECT_FALSE(s->HasKey("missing"));
  EXPECT_EQ(s->TypeOf("missing"), std::nullopt);
  EXPECT_EQ(s->GetInt("missing"), 0);
  EXPECT_EQ(s->GetFloat("missing"), 0.0f);
  EXPECT_EQ(s->GetString("missing"), "");
  EXPECT_FALSE(s->write_failing());
  // Reading a missing key is ordinary use: the defaults above come back without a log line.
  EXPECT_TRUE(log_.TakeCaptured().empty());
}

TEST_F(PrefsTest, WrongTypeReadGivesZeroLogsOneLineAndKeepsTheValue) {
  {
    auto s = Open();
    s->SetFloat("Money", 150.5f);
    s->SetInt("Level", 3);
    s->SetString("Lang", "ru");
    // Drops whatever was logged so far, so the next count belongs to the one mismatched read.
    log_.TakeCaptured();
    // A stored 150.5 is not converted to 150: a read of the wrong type gives the zero value of the
    // type asked for.
    EXPECT_EQ(s->GetInt("Money"), 0);
    EXPECT_EQ(log_.TakeCaptured().size(), 1u);
    EXPECT_EQ(s->GetString("Level"), "");
    EXPECT_EQ(s->GetFloat("Lang"), 0.0f);
    // Lines come in the order of the reads, so the first of the two must name "Level".
    auto lines = log_.TakeCaptured();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("Level"), std::string::npos);
    EXPECT_EQ(s->GetFloat("Money"), 150.5f);
  }
  // The mismatched reads must not have changed the rows on disk either.
  auto s = Open();
  EXPECT_EQ(s->GetFloat("Money"), 150.5f);
  EXPECT_EQ(s->GetInt("Level"), 3);
  EXPECT_EQ(s->GetString("Lang"), "ru");
}

TEST_F(PrefsTest, DeletesAndKeysSurviveReopen) {
  {
    auto s = Open();
    s->SetInt("b", 1);
    s->SetInt("a", 2);
    s->SetString("c", "x");
    s->DeleteKey("b");
    // Deleting a key that does not exist must leave the others as they are.
    s->DeleteKey("never there");
    // Vectors are compared element by element, so the order Keys returns is checked along with its
    // contents.
    EXPECT_EQ(s->Keys(), (std::vector<std::string>{"a", "c"}));
  }
  {
    auto s = Open();
    EXPECT_EQ(s->Keys(), (std::vector<std::string>{"a", "c"}));
    s->DeleteAll();
    EXPECT_TRUE(s->Keys().empty());
    // Writes that follow DeleteAll in the same session must outlive it, so a reopening finds these
    // and not the keys erased before.
    s->SetInt("after", 5);
    s->SetInt("b", 9);
    s->DeleteKey("b");
    s->SetInt("b", 10);  // deleted then written again
  }
  auto s = Open();
  EXPECT_EQ(s->Keys(), (std::vector<std::string>{"after", "b"}));
  EXPECT_EQ(s->GetInt("b"), 10);
}

// The write-ahead log stays beside a closed store, empty: the store's own file holds every key,
// so a copy of that file alone (a player's copy, a tool reading it) is the whole save.
TEST_F(PrefsTest, AClosedStoreIsWholeInItsOwnFile) {
  {
    auto s = Open();
    s->SetInt("Level", 7);
    s->SetString("Lang", "en");
    s->CommitChanges();
    ASSERT_TRUE(s->WaitForDisk());
    s->SetFloat("Money", 12.5f);
  }
  testing_support::TempDir copy;
  fs::copy_file(path(), copy.path() / "prefs.sqlite3");
  DebugLog log(LogLevel::Off);
  auto s = SqlitePreferencesStore::Open(copy.path() / "prefs.sqlite3", log);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->GetInt("Level"), 7);
  EXPECT_EQ(s->GetString("Lang"), "en");
  EXPECT_EQ(s->GetFloat("Money"), 12.5f);
}

TEST_F(PrefsTest, ManyKeysSurviveReopenAndCheckpoint) {
  constexpr int kKeys = 20000;
  {
    auto s = Open();
    for (int i = 0; i < kKeys; ++i) s->SetInt("key_" + std::to_string(i), i);
    // Every even key changes from int to float, so key_4 goes from 4 to 2.0f and key_5 stays the
    // int 5. Halves of numbers this small are exact in a float, which allows plain equality later.
    for (int i = 0; i < kKeys; i += 2) s->SetFloat("key_" + std::to_string(i), i * 0.5f);
    s->Checkpoint();
    // A full checkpoint leaves no write-ahead log behind.
    std::error_code ec;
    // The file must exist and be empty: for a missing file this overload returns the largest
    // uintmax_t value, which would fail the comparison. It is measured while the store is still
    // open, before closing can do any cleanup.
    EXPECT_EQ(fs::file_size(fs::path(path().string() + "-wal"), ec), 0u);
  }
  auto s = Open();
  ASSERT_EQ(s->Keys().size(), static_cast<std::size_t>(kKeys));
  for (int i = 0; i < kKeys; ++i) {
    const std::string key = "key_" + std::to_string(i);
    // ASSERT stops at the first wrong key instead of reporting up to 20000 failures.
    if (i % 2 == 0) ASSERT_EQ(s->GetFloat(key), i * 0.5f) << key;
    else ASSERT_EQ(s->GetInt(key), i) << key;
  }
}

// A quit waits for the store several times; a full checkpoint with nothing committed since the
// last one is skipped. Every checkpoint after a change must still empty the log into the store's
// own file, whatever came before it: a change after an empty one, a wait that committed without
// a checkpoint, an imported save.
TEST_F(PrefsTest, EveryCheckpointAfterAChangeLeavesTheWholeSaveInTheStoresFile) {
  auto s = Open();
  const fs::path wal = path().string() + "-wal";
  auto file_alone = [&](const char* key) {
    testing_support::TempDir copy;
    fs::copy_file(path(), copy.path() / "prefs.sqlite3");
    DebugLog log(LogLevel::Off);
    auto c = SqlitePreferencesStore::Open(copy.path() / "prefs.sqlite3", log);
    return c ? c->GetInt(key) : -1;
  };
  struct Step {
    const char* what;
    std::function<void()> act;
    const char* key;
    int value;
  };
  const std::vector<Step> steps = {
      {"a change", [&] { s->SetInt("Level", 1); }, "Level", 1},
      {"nothing changed", [] {}, "Level", 1},
      {"a change after a checkpoint with nothing to do", [&] { s->SetInt("Level", 2); }, "Level", 2},
      {"a change committed by a wait first",
       [&] {
         s->SetInt("Money", 5);
         ASSERT_TRUE(s->WaitForDisk());
       },
       "Money", 5},
      {"a whole save put in place",
       [&] {
         std::string error;
         ASSERT_TRUE(s->ReplaceAll({{"Level", platform::SavedValue::Int(9)}}, {}, &error)) << error;
       },
       "Level", 9},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    s->Checkpoint();
    s->Checkpoint();
    std::error_code ec;
    EXPECT_EQ(fs::file_size(wal, ec), 0u);
    EXPECT_EQ(file_alone(step.key), step.value);
  }
}

// With automatic checkpoints off, the background connection must move the WAL into the database
// file while the game plays; otherwise the WAL would grow until the next pause.
TEST_F(PrefsTest, BackgroundCheckpointFillsTheDatabaseFile) {
  auto s = Open();
  s->SetCommitEachWrite(true);  // every write a commit of its own
  const auto initial = fs::file_size(path());
  for (int i = 0; i < 1500; ++i) s->SetString("note_" + std::to_string(i), std::string(200, 'n'));
  bool grew = false;
  for (int tries = 0; tries < 200 && !grew; ++tries) {
    grew = fs::file_size(path()) > initial + 200 * 1000;
    if (!grew) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(grew) << fs::file_size(path()) << " bytes";
}

// The process is killed right after a write returns (no destructor, no checkpoint): the write is
// in the file all the same.
TEST_F(PrefsTest, WriteSurvivesAKillRightAfterIt) {
  for (int round = 0; round < 3; ++round) {
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(pipe_fds[0]);
      DebugLog log(LogLevel::Off);
      auto s = SqlitePreferencesStore::Open(path(), log);
      if (!s) _exit(2);
      s->SetCommitEachWrite(true);  // a write returns once it is committed
      s->SetInt("round", round);
      s->SetString("text_" + std::to_string(round), std::string(5000, 'x'));
      s->SetFloat("money", 1000.25f + round);
      char done = 'w';
      if (write(pipe_fds[1], &done, 1) != 1) _exit(3);
      for (;;) pause();
    }
    close(pipe_fds[1]);
    char done = 0;
    ASSERT_EQ(read(pipe_fds[0], &done, 1), 1);
    close(pipe_fds[0]);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    auto s = Open();
    EXPECT_EQ(s->GetInt("round"), round);
    EXPECT_EQ(s->GetFloat("money"), 1000.25f + round);
    for (int r = 0; r <= round; ++r) EXPECT_EQ(s->GetString("text_" + std::to_string(r)).size(), 5000u);
  }
}

TEST_F(PrefsTest, GarbageFileIsMovedAsideAndANewStoreMade) {
  const std::string garbage = "this is not a database, just some text the player's editor saved\n" +
                              std::string(4096, '#');
  { std::ofstream(path(), std::ios::binary) << garbage; }
  auto s = Open();
  ASSERT_TRUE(s);
  auto lines = log_.TakeCaptured();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(".corrupt"), std::string::npos);
  // The file is moved with its bytes unchanged, so the player's data can still be recovered by
  // hand.
  EXPECT_EQ(ReadFile(path().string() + ".corrupt"), garbage);
  EXPECT_TRUE(s->Keys().empty());
  s->SetInt("fresh", 1);
  // Closes the store first. A plain assignment from Open would open the second one while the first
  // was still alive.
  s.reset();
  s = Open();
  EXPECT_EQ(s->GetInt("fresh"), 1);
  // The earlier line was already taken, so an empty capture shows that the replacement opens as an
  // ordinary store.
  EXPECT_TRUE(log_.TakeCaptured().empty());
}

// A file whose header claims a newer format that may only be read, and that cannot be read
// either (found by the store fuzzer): it is set aside and a new store is made, not refused.
TEST_F(PrefsTest, FileThatCanNeitherBeWrittenNorReadIsMovedAside) {
  static const unsigned char kDamaged[] = {0x53, 0x51, 0x4c, 0x69, 0x74, 0x65, 0x20, 0x66, 0x6f, 0x72, 0x6d, 0x61, 0x74, 0x20, 0x33, 0x00, 0x02, 0x00, 0xfb, 0x01, 0x00, 0x40, 0x20, 0x20, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x2e, 0x63, 0x01, 0x0d, 0x00, 0x00, 0x00, 0x01, 0x01, 0xdf, 0x00, 0x01, 0xdf, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x23, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1f, 0x01, 0x06, 0x17, 0x0f, 0x0f, 0x01, 0x2f, 0x74, 0x61, 0x62, 0x6c, 0x65, 0x74, 0x74, 0x02, 0x43, 0x52, 0x45, 0x41, 0x54, 0x45, 0x20, 0x54, 0x41, 0x42, 0x4c, 0x45, 0x20, 0x74, 0x28, 0x78, 0x29, 0x0d, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  {
    std::ofstream out(path(), std::ios::binary);
    out.write(reinterpret_cast<const char*>(kDamaged), sizeof kDamaged);
  }
  auto s = Open();
  ASSERT_TRUE(s);
  EXPECT_TRUE(fs::exists(path().string() + ".corrupt"));
  s->SetInt("fresh", 1);
  s.reset();
  s = Open();
  EXPECT_EQ(s->GetInt("fresh"), 1);
}

TEST_F(PrefsTest, StoredValuesOfOddShapesLoadAsTheyAre) {
  // A file edited by hand: a NaN float without its bit pattern, a 64-bit integer, text in an
  // int row, an unknown type.
  {
    // This opening creates the prefs table that the raw SQL below inserts into, and the scope
    // closes the store before the second connection writes.
    auto s = Open();
    s->SetInt("seed", 0);
  }
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path().c_str(), &db), SQLITE_OK);
    // The second column is the type, 0 for int and 1 for float. Row 'f' carries its value only in
    // the fourth column, and type 9 in the last row matches no known type.
    ASSERT_EQ(sqlite3_exec(db,
                           "INSERT INTO prefs VALUES('f', 1, NULL, 2.5, NULL);"
                           "INSERT INTO prefs VALUES('big', 0, 99999999999, NULL, NULL);"
                           "INSERT INTO prefs VALUES('odd', 0, 'seven', NULL, NULL);"
                           "INSERT INTO prefs VALUES('what', 9, 1, 1, '1');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  auto s = Open();
  EXPECT_EQ(s->GetFloat("f"), 2.5f);
  // Out of range integers are clamped: 99999999999 becomes 2147483647, where cutting it to 32 bits
  // would give 1215752191.
  EXPECT_EQ(s->GetInt("big"), INT32_MAX);
  EXPECT_EQ(s->GetInt("odd"), 0);
  // A row of unknown type is treated as absent and does not stop the other rows from loading.
  EXPECT_FALSE(s->HasKey("what"));
  EXPECT_EQ(s->GetInt("seed"), 0);
}

TEST_F(PrefsTest, NoStoreInADirectoryThatCannotBeMade) {
  { std::ofstream(dir_.path() / "file") << "x"; }
  std::string error;
  // "file" is a regular file, so no directory can exist beneath it. This fails for root too, which
  // a permission bit would not.
  auto s = SqlitePreferencesStore::Open(dir_.path() / "file" / "prefs.sqlite3", log_, &error);
  EXPECT_FALSE(s);
  EXPECT_FALSE(error.empty());
}

// A disk that fills up: writes fail, the values stay readable, and once there is room again the
// next write puts every unsaved change on disk. The file size limit of a child process stands
// in for the full disk.
TEST_F(PrefsTest, FailedWritesAreKeptAndWrittenOnceThereIsRoom) {
  {
    auto s = Open();
    s->SetInt("before", 1);
    s->Checkpoint();
  }
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    DebugLog log(LogLevel::Off);
    log.SetCapture(true);
    auto s = SqlitePreferencesStore::Open(path(), log);
    if (!s) _exit(10);
    s->SetCommitEachWrite(true);  // each write tried on the disk before it returns
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    const rlim_t old_max = limit.rlim_max;
    limit.rlim_cur = 256 * 1024;
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(11);
    log.TakeCaptured();
    s->SetString("big", std::string(1 << 20, 'b'));
    if (!s->write_failing()) _exit(12);
    s->SetInt("small", 7);
    s->DeleteKey("before");
    if (!s->write_failing()) _exit(13);
    // Readable from memory meanwhile, and one log line for the whole episode.
    if (s->GetString("big").size() != (1u << 20) || s->GetInt("small") != 7 || s->HasKey("before"))
      _exit(14);
    if (log.TakeCaptured().size() != 1) _exit(15);
    limit.rlim_cur = old_max;
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(16);
    s->SetInt("after", 8);
    if (s->write_failing()) _exit(17);
    _exit(0);  // no destructor: what is on disk is what the writes put there
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  auto s = Open();
  EXPECT_EQ(s->GetString("big").size(), 1u << 20);
  EXPECT_EQ(s->GetInt("small"), 7);
  EXPECT_EQ(s->GetInt("after"), 8);
  EXPECT_FALSE(s->HasKey("before"));
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// The same on a real filesystem that fills up (a small tmpfs), and one that is read-only.
TEST(PrefsOnASmallDisk, FullDiskThenRoomAgain) {
  testing_support::SmallDisk disk(1 << 20);
  if (!disk.ok()) GTEST_SKIP() << disk.reason();
  DebugLog log(LogLevel::Off);
  log.SetCapture(true);
  const auto path = disk.path() / "prefs.sqlite3";
  int notes = 0;
  {
    auto s = SqlitePreferencesStore::Open(path, log);
    ASSERT_TRUE(s);
    s->SetCommitEachWrite(true);  // each write tried on the disk before it returns
    s->SetFloat("Money", 10);
    disk.Fill();
    for (; notes < 50 && !s->write_failing(); ++notes)
      s->SetString("note_" + std::to_string(notes), std::string(4096, 'n'));
    ASSERT_TRUE(s->write_failing());
    s->SetFloat("Money", 20);
    EXPECT_EQ(s->GetFloat("Money"), 20);
    disk.Free();
    s->SetFloat("Money", 40);
    EXPECT_FALSE(s->write_failing());
    EXPECT_EQ(log.TakeCaptured().size(), 2u);  // one when it began failing, one when it works again
  }
  auto s = SqlitePreferencesStore::Open(path, log);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->GetFloat("Money"), 40);
  for (int i = 0; i < notes; ++i)
    EXPECT_EQ(s->GetString("note_" + std::to_string(i)).size(), 4096u) << i;
}

TEST(PrefsOnASmallDisk, ReadOnlyDiskStillReads) {
  testing_support::SmallDisk disk(1 << 20);
  if (!disk.ok()) GTEST_SKIP() << disk.reason();
  DebugLog log(LogLevel::Off);
  log.SetCapture(true);
  const auto path = disk.path() / "prefs.sqlite3";
  {
    auto s = SqlitePreferencesStore::Open(path, log);
    ASSERT_TRUE(s);
    s->SetFloat("Money", 10);
  }
  ASSERT_TRUE(disk.SetReadOnly(true));
  {
    std::string error;
    auto s = SqlitePreferencesStore::Open(path, log, &error);
    ASSERT_TRUE(s) << error;
    s->SetCommitEachWrite(true);  // each write tried on the disk before it returns
    EXPECT_EQ(s->GetFloat("Money"), 10);
    s->SetFloat("Money", 20);
    EXPECT_TRUE(s->write_failing());
    EXPECT_EQ(s->GetFloat("Money"), 20);
  }
  ASSERT_TRUE(disk.SetReadOnly(false));
  auto s = SqlitePreferencesStore::Open(path, log);
  EXPECT_EQ(s->GetFloat("Money"), 10);
}

}  // namespace
}  // namespace platform
