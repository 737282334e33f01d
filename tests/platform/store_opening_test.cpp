// What Open does with what it finds at the store's path: damage is set aside under a numbered
// name, everything else that is not damage (a lock held by another program, a symbolic link, a
// file the game may not read) is refused with the file named and nothing moved. And the lock
// that keeps a second copy of the game off a data directory.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "platform/log/debug_log.h"
#include "platform/prefs/sqlite_preferences_store.h"
#include "platform/storage/data_directory_lock.h"
#include "support/game_harness.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

using testing_support::ReadFile;

class StoreOpening : public ::testing::Test {
 protected:
  StoreOpening() : log_(LogLevel::Off) { log_.SetCapture(true); }
  fs::path path() const { return dir_.path() / "prefs.sqlite3"; }
  std::unique_ptr<SqlitePreferencesStore> Open(std::string* error) {
    return SqlitePreferencesStore::Open(path(), log_, error);
  }
  void MakeStoreWith(int value) {
    std::string error;
    auto s = Open(&error);
    ASSERT_TRUE(s) << error;
    s->SetInt("Kept", value);
  }

  testing_support::TempDir dir_;
  DebugLog log_;
};

// What stands in the store's place, and how to put it there.
struct Damage {
  const char* name;
  void (*make)(const fs::path&);
};

const Damage kDamages[] = {
    {"garbage", [](const fs::path& p) { std::ofstream(p) << std::string(3000, '#'); }},
    {"a torn header", [](const fs::path& p) { std::ofstream(p) << "SQLite for"; }},
    {"a directory", [](const fs::path& p) { fs::create_directory(p); }},
    {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
};

TEST_F(StoreOpening, DamageIsSetAsideUnderANewNumberEachTime) {
  // An earlier set-aside that is itself a directory must be stepped over, not replaced.
  fs::create_directory(dir_.path() / "prefs.sqlite3.corrupt");
  int n = 0;
  for (const Damage& d : kDamages) {
    SCOPED_TRACE(d.name);
    fs::remove(path());
    d.make(path());
    std::string error;
    auto s = Open(&error);
    ASSERT_TRUE(s) << error;
    ++n;
    const fs::path aside = dir_.path() / ("prefs.sqlite3.corrupt." + std::to_string(n));
    EXPECT_TRUE(fs::exists(fs::symlink_status(aside)));
    auto lines = log_.TakeCaptured();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(aside.filename().string()), std::string::npos) << lines[0];
    s->SetInt("fresh", n);
    s.reset();
    s = Open(&error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->GetInt("fresh"), n);
  }
  EXPECT_TRUE(fs::is_directory(dir_.path() / "prefs.sqlite3.corrupt"));
  EXPECT_EQ(ReadFile(dir_.path() / "prefs.sqlite3.corrupt.1"), std::string(3000, '#'));
  EXPECT_EQ(ReadFile(dir_.path() / "prefs.sqlite3.corrupt.2"), "SQLite for");
  EXPECT_TRUE(fs::is_directory(dir_.path() / "prefs.sqlite3.corrupt.3"));
}

TEST_F(StoreOpening, ASymbolicLinkIsRefusedAndWhatItNamesIsLeftAlone) {
  const fs::path other = dir_.path() / "other.sqlite3";
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(other.c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "CREATE TABLE t(x); INSERT INTO t VALUES(1);", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  const std::string before = ReadFile(other);
  fs::create_symlink(other, path());
  std::string error;
  EXPECT_FALSE(Open(&error));
  EXPECT_NE(error.find(path().string()), std::string::npos) << error;
  EXPECT_NE(error.find("symbolic link"), std::string::npos) << error;
  EXPECT_EQ(ReadFile(other), before);  // not switched to WAL, no table written into it
  EXPECT_TRUE(fs::is_symlink(path()));
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir_.path() / "prefs.sqlite3.corrupt")));
}

// SQLite's own files beside the store (its write-ahead log, shared memory and rollback journal)
// hold nothing of the save when something else stands in their place: opening moves that aside
// and keeps the store, whether there is one yet or not. Each opening runs in a child with an
// alarm, so an opening that waits for ever on a FIFO fails the test instead of hanging it.
TEST_F(StoreOpening, ADirectoryOrFifoInPlaceOfTheStoresOwnFilesIsSetAsideAndTheStoreKept) {
  const Damage kinds[] = {
      {"a directory", [](const fs::path& p) {
         fs::create_directory(p);
         std::ofstream(p / "inside") << "x";
       }},
      {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
  };
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    for (const Damage& kind : kinds) {
      for (bool with_store : {true, false}) {
        SCOPED_TRACE(std::string(kind.name) + " as " + suffix + (with_store ? "" : ", no store yet"));
        for (const auto& entry : fs::directory_iterator(dir_.path())) fs::remove_all(entry.path());
        if (with_store) MakeStoreWith(41);
        const fs::path odd = fs::path(path().string() + suffix);
        fs::remove(odd);
        kind.make(odd);
        const fs::file_type made = fs::symlink_status(odd).type();
        const std::string aside = odd.filename().string() + ".corrupt";
        pid_t pid = ::fork();
        if (pid == 0) {
          ::alarm(20);
          DebugLog log(LogLevel::Off);
          log.SetCapture(true);
          auto s = SqlitePreferencesStore::Open(path(), log);
          if (!s) ::_exit(1);
          if (s->GetInt("Kept") != (with_store ? 41 : 0)) ::_exit(2);
          const auto lines = log.TakeCaptured();
          if (lines.size() != 1 || lines[0].find(aside) == std::string::npos) ::_exit(3);
          s->SetInt("Kept", 42);
          s->WaitForDisk();  // committed before the process ends without closing the store
          ::_exit(0);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(fs::symlink_status(dir_.path() / aside).type(), made);  // kept as it was
        EXPECT_FALSE(fs::exists(dir_.path() / "prefs.sqlite3.corrupt"));
        std::string error;
        auto s = Open(&error);
        ASSERT_TRUE(s) << error;
        EXPECT_EQ(s->GetInt("Kept"), 42);
      }
    }
  }
}

// A symbolic link there would have SQLite write through it: refused like a linked store, naming
// the link, with nothing written, moved or set aside.
TEST_F(StoreOpening, ASymbolicLinkInPlaceOfTheStoresOwnFilesIsRefused) {
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    SCOPED_TRACE(suffix);
    for (const auto& entry : fs::directory_iterator(dir_.path())) fs::remove_all(entry.path());
    MakeStoreWith(41);
    const fs::path elsewhere = dir_.path() / "elsewhere";
    { std::ofstream(elsewhere) << "not the game's"; }
    const std::string store_before = ReadFile(path());
    const fs::path link = fs::path(path().string() + suffix);
    fs::remove(link);
    fs::create_symlink(elsewhere, link);
    std::string error;
    EXPECT_FALSE(Open(&error));
    EXPECT_NE(error.find(link.string()), std::string::npos) << error;
    EXPECT_NE(error.find("symbolic link"), std::string::npos) << error;
    EXPECT_EQ(ReadFile(elsewhere), "not the game's");
    EXPECT_EQ(ReadFile(path()), store_before);
    EXPECT_TRUE(fs::is_symlink(link));
    for (const auto& entry : fs::directory_iterator(dir_.path()))
      EXPECT_EQ(entry.path().string().find(".corrupt"), std::string::npos) << entry.path();
  }
}

TEST_F(StoreOpening, AStoreLockedByAnotherProgramIsWaitedOnThenRefusedAndNeverSetAside) {
  MakeStoreWith(77);
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(path().c_str(), &holder), SQLITE_OK);
  // Exclusive locking mode: after its first write the holder keeps every other connection out,
  // readers included, until it closes.
  ASSERT_EQ(sqlite3_exec(holder,
                         "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;"
                         "UPDATE prefs SET ivalue = ivalue; COMMIT;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  std::string error;
  EXPECT_FALSE(Open(&error));
  EXPECT_NE(error.find("locked"), std::string::npos) << error;
  EXPECT_NE(error.find(path().string()), std::string::npos) << error;
  sqlite3_close(holder);
  for (const auto& entry : fs::directory_iterator(dir_.path()))
    EXPECT_EQ(entry.path().string().find(".corrupt"), std::string::npos) << entry.path();
  auto s = Open(&error);
  ASSERT_TRUE(s) << error;
  EXPECT_EQ(s->GetInt("Kept"), 77);
}

// Permissions are not damage. Root reads everything, so the opening runs as nobody there.
TEST_F(StoreOpening, AFileTheGameMayNotReadIsRefusedNamingIt) {
  MakeStoreWith(5);
  ASSERT_EQ(::chmod(path().c_str(), 0), 0);
  pid_t pid = ::fork();
  if (pid == 0) {
    // The temporary directory lies directly in the system's, which everyone may enter.
    if (::geteuid() == 0) {
      if (::chown(dir_.path().c_str(), 65534, 65534) != 0) ::_exit(3);
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
    }
    DebugLog log(LogLevel::Off);
    std::string error;
    auto s = SqlitePreferencesStore::Open(path(), log, &error);
    const bool named = error.find(path().string()) != std::string::npos &&
                       error.find("cannot be read") != std::string::npos;
    ::_exit(!s && named ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(fs::exists(dir_.path() / "prefs.sqlite3.corrupt"));
  ::chmod(path().c_str(), 0644);
}

TEST(DataDirectoryLockTest, OneHolderAtATime) {
  testing_support::TempDir dir;
  std::string error;
  auto first = DataDirectoryLock::Acquire(dir.path(), &error);
  ASSERT_TRUE(first) << error;
  EXPECT_FALSE(DataDirectoryLock::Acquire(dir.path(), &error));
  EXPECT_EQ(error, "the game is already running on " + dir.path().string());
  // Another process is refused the same way; the lock goes with its holder.
  pid_t pid = ::fork();
  if (pid == 0) ::_exit(DataDirectoryLock::Acquire(dir.path(), nullptr) ? 1 : 0);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  first.reset();
  EXPECT_TRUE(DataDirectoryLock::Acquire(dir.path(), &error)) << error;
}

}  // namespace
}  // namespace platform
