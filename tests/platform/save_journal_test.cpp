// The store as the journal of the data files: keys and files committed as one unit, reads that
// see what is on its way, a journal left by a crash replayed before anything reads the files,
// and the whole save read and replaced as one value.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/log/debug_log.h"
#include "platform/prefs/sqlite_preferences_store.h"
#include "platform/prefs/whole_save.h"
#include "platform/storage/data_directory.h"
#include "support/game_harness.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

using testing_support::ReadFile;

class SaveJournalTest : public ::testing::Test {
 protected:
  SaveJournalTest() : log_(LogLevel::Off) { log_.SetCapture(true); }

  // The store and the directory wired as the game wires them.
  void OpenBoth() {
    files_ = std::make_unique<DataDirectory>(dir_.path(), log_);
    std::string error;
    store_ = SqlitePreferencesStore::Open(dir_.path() / "prefs.sqlite3", log_, &error);
    ASSERT_TRUE(store_) << error;
    files_->UseJournal(store_.get());
  }
  void CloseBoth() {
    if (files_) files_->UseJournal(nullptr);
    store_.reset();
    files_.reset();
  }
  // Rows of the journal table, read with a connection of the test's own.
  int JournalRows() {
    sqlite3* db = nullptr;
    sqlite3_open((dir_.path() / "prefs.sqlite3").c_str(), &db);
    sqlite3_stmt* st = nullptr;
    int rows = -1;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM save_files", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      rows = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
  }

  testing_support::TempDir dir_;
  DebugLog log_;
  std::unique_ptr<DataDirectory> files_;
  std::unique_ptr<SqlitePreferencesStore> store_;
};

TEST_F(SaveJournalTest, AUnitIsOneCommitAndUnchangedWritesCommitNothing) {
  OpenBoth();
  const uint64_t before = store_->commits();
  store_->SetFloat("Money", 500);
  store_->SetInt("HatLevel", 3);
  ASSERT_TRUE(files_->ReplaceAtomically("dish_1.json", "{\"dish_count\":10}"));
  ASSERT_TRUE(files_->ReplaceAtomically("product_0.json", "{\"prod_count\":0}"));
  // Reads see the unit before it is committed, and the disk does not have it yet.
  EXPECT_EQ(files_->Read("dish_1.json"), "{\"dish_count\":10}");
  EXPECT_TRUE(files_->Exists("product_0.json"));
  EXPECT_FALSE(fs::exists(dir_.path() / "dish_1.json"));
  store_->CommitChanges();
  ASSERT_TRUE(store_->WaitForDisk());
  EXPECT_EQ(store_->commits(), before + 1);
  EXPECT_EQ(ReadFile(dir_.path() / "dish_1.json"), "{\"dish_count\":10}");

  // The same values again, and a frame that changed nothing: no commit at all.
  store_->SetFloat("Money", 500);
  store_->SetInt("HatLevel", 3);
  store_->CommitChanges();
  store_->CommitChanges();
  ASSERT_TRUE(store_->WaitForDisk());
  EXPECT_EQ(store_->commits(), before + 1);

  // A removal is part of the unit too.
  ASSERT_TRUE(files_->Remove("product_0.json"));
  EXPECT_FALSE(files_->Exists("product_0.json"));
  EXPECT_TRUE(fs::exists(dir_.path() / "product_0.json"));
  store_->Checkpoint();
  EXPECT_FALSE(fs::exists(dir_.path() / "product_0.json"));
  CloseBoth();
  EXPECT_EQ(JournalRows(), 0);  // every written file's row is gone after the checkpoint
}

// What a crash between the commit and the file writes leaves: rows in the journal whose files
// are old. The next open writes them before it hands out the store.
TEST_F(SaveJournalTest, AJournalLeftByACrashIsWrittenAtOpen) {
  OpenBoth();
  store_->SetFloat("Money", 1);
  CloseBoth();
  // Torn by the crash in the middle of its write: longer than the content it is to hold.
  { std::ofstream(dir_.path() / "dish_4.json") << "nex, torn and longer"; }
  { std::ofstream(dir_.path() / "order.json") << "old order"; }
  {
    sqlite3* db = nullptr;
    sqlite3_open((dir_.path() / "prefs.sqlite3").c_str(), &db);
    ASSERT_EQ(sqlite3_exec(db,
                           "BEGIN;"
                           "UPDATE prefs SET ivalue = 1148846080, fvalue = 1000 WHERE key = 'Money';"
                           "INSERT INTO save_files VALUES('dish_4.json', 7, 'new');"
                           "INSERT INTO save_files VALUES('order.json', 8, NULL);"
                           "INSERT INTO save_files VALUES('../escape.json', 9, 'x');"
                           "COMMIT;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  OpenBoth();
  EXPECT_EQ(store_->GetFloat("Money"), 1000);
  EXPECT_EQ(ReadFile(dir_.path() / "dish_4.json"), "new");
  EXPECT_FALSE(fs::exists(dir_.path() / "order.json"));
  EXPECT_FALSE(fs::exists(dir_.path().parent_path() / "escape.json"));
  store_->Checkpoint();
  CloseBoth();
  EXPECT_EQ(JournalRows(), 1);  // only the refused name is left, never written anywhere
}

// The whole point: a SIGKILL at any moment of a unit leaves all of it or none of it.
TEST_F(SaveJournalTest, AKilledUnitIsWholeOrAbsent) {
  for (int delay_us : {0, 200, 1000, 3000}) {
    SCOPED_TRACE(delay_us);
    fs::remove_all(dir_.path());
    fs::create_directories(dir_.path());
    pid_t pid = ::fork();
    if (pid == 0) {
      DebugLog log(LogLevel::Off);
      DataDirectory files(dir_.path(), log);
      auto store = SqlitePreferencesStore::Open(dir_.path() / "prefs.sqlite3", log);
      files.UseJournal(store.get());
      for (int i = 1;; ++i) {
        store->SetInt("Unit", i);
        for (int f = 0; f < 8; ++f)
          files.ReplaceAtomically("product_" + std::to_string(f) + ".json", std::to_string(i));
        store->CommitChanges();
        if (i == 3) ::usleep(static_cast<useconds_t>(delay_us));
        if (i == 3) ::kill(::getpid(), SIGKILL);
      }
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    OpenBoth();
    const int unit = store_->GetInt("Unit");
    for (int f = 0; f < 8; ++f) {
      const std::string name = "product_" + std::to_string(f) + ".json";
      if (unit == 0)
        EXPECT_FALSE(files_->Exists(name));
      else
        EXPECT_EQ(files_->Read(name), std::to_string(unit)) << name;
    }
    CloseBoth();
  }
}

// During play a file is written from its row at most once a second; until then the row is the
// durable copy: reads see it, a wait writes it, and a kill before the file's pass replays it.
TEST_F(SaveJournalTest, FilesWaitForTheirPassWhileTheirRowsHoldThem) {
  // Rows of the journal holding `content` for `name`, seen by a connection of the test's own.
  auto row_holds = [&](const char* name, const std::string& content) {
    sqlite3* db = nullptr;
    sqlite3_open((dir_.path() / "prefs.sqlite3").c_str(), &db);
    sqlite3_stmt* st = nullptr;
    bool found = false;
    if (sqlite3_prepare_v2(db, "SELECT content FROM save_files WHERE name = ?1", -1, &st,
                           nullptr) == SQLITE_OK) {
      sqlite3_bind_text(st, 1, name, -1, SQLITE_STATIC);
      found = sqlite3_step(st) == SQLITE_ROW &&
              std::string(static_cast<const char*>(sqlite3_column_blob(st, 0)),
                          static_cast<std::size_t>(sqlite3_column_bytes(st, 0))) == content;
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return found;
  };
  auto eventually = [](auto done) {
    for (int i = 0; i < 1000 && !done(); ++i) ::usleep(10000);
    return done();
  };
  // A frame's file change, committed without waiting, as the engine does at the end of a frame.
  auto play_frames = [&](DataDirectory& files, PreferencesStore& store, int frames) {
    for (int i = 1; i <= frames; ++i) {
      store.SetInt("Frame", i);
      files.ReplaceAtomically("product_0.json", "hit " + std::to_string(i));
      store.CommitChanges();
    }
  };

  OpenBoth();
  store_->SetFileInterval(std::chrono::hours(1));
  ASSERT_TRUE(files_->ReplaceAtomically("product_0.json", "whole"));
  ASSERT_TRUE(store_->WaitForDisk());  // a wait writes the files at once
  EXPECT_EQ(ReadFile(dir_.path() / "product_0.json"), "whole");
  const uint64_t syncs = store_->file_syncs();
  play_frames(*files_, *store_, 20);
  ASSERT_TRUE(eventually([&] { return row_holds("product_0.json", "hit 20"); }));
  EXPECT_EQ(ReadFile(dir_.path() / "product_0.json"), "whole");
  EXPECT_EQ(files_->Read("product_0.json"), "hit 20");
  EXPECT_EQ(store_->file_syncs(), syncs);
  store_->Checkpoint();  // a pause: written, and the rows gone
  EXPECT_EQ(ReadFile(dir_.path() / "product_0.json"), "hit 20");
  EXPECT_GT(store_->file_syncs(), syncs);
  CloseBoth();
  EXPECT_EQ(JournalRows(), 0);

  // With the game's second, the file follows without anyone waiting.
  OpenBoth();
  play_frames(*files_, *store_, 3);
  EXPECT_TRUE(eventually([&] { return ReadFile(dir_.path() / "product_0.json") == "hit 3"; }));
  CloseBoth();

  // Killed after the commit, before the file's pass: the next open writes the row's content.
  pid_t pid = ::fork();
  if (pid == 0) {
    DebugLog log(LogLevel::Off);
    DataDirectory files(dir_.path(), log);
    auto store = SqlitePreferencesStore::Open(dir_.path() / "prefs.sqlite3", log);
    files.UseJournal(store.get());
    store->SetFileInterval(std::chrono::hours(1));
    play_frames(files, *store, 7);
    eventually([&] { return row_holds("product_0.json", "hit 7"); });
    ::kill(::getpid(), SIGKILL);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(ReadFile(dir_.path() / "product_0.json"), "hit 3");
  OpenBoth();
  EXPECT_EQ(store_->GetInt("Frame"), 7);
  EXPECT_EQ(ReadFile(dir_.path() / "product_0.json"), "hit 7");
  CloseBoth();
}

// The save knows what each file holds once it was read or written (a session reads a file from
// the disk once, and a backup's snapshot needs no disk; a small file written before it was read
// is read then): a write of that content makes no unit,
// and whatever changes a file past the save (a set-aside, a direct replace) is never hidden by
// what it knew.
TEST_F(SaveJournalTest, AnUnchangedFileWriteIsNoChangeAndWhatIsKnownNeverHidesTheDisk) {
  struct Case {
    const char* what;
    std::function<void(DataDirectory&)> steps;  // with "old" on the disk, read first or not
    std::string on_disk;                        // after a checkpoint
    bool unit;                                  // whether the steps made a unit
    bool read_first = true;
  };
  const Case cases[] = {
      {"the content read", [](DataDirectory& f) { f.ReplaceAtomically("order.json", "old"); },
       "old", false},
      {"the content on the disk, never read",
       [](DataDirectory& f) { f.ReplaceAtomically("order.json", "old"); }, "old", false, false},
      {"a new content, never read",
       [](DataDirectory& f) { f.ReplaceAtomically("order.json", "new"); }, "new", true, false},
      {"changed, then back within the frame",
       [](DataDirectory& f) {
         f.ReplaceAtomically("order.json", "new");
         f.ReplaceAtomically("order.json", "old");
       },
       "old", false},
      {"a new content", [](DataDirectory& f) { f.ReplaceAtomically("order.json", "new"); }, "new",
       true},
      {"set aside, then the same content again",
       [](DataDirectory& f) {
         f.MoveAside("order.json");
         EXPECT_EQ(f.Read("order.json"), std::nullopt);
         f.ReplaceAtomically("order.json", "old");
       },
       "old", true},
      {"replaced past the save, then the old content again",
       [](DataDirectory& f) {
         std::string problem;
         ASSERT_TRUE(f.ReplaceAtomically("order.json", "direct", &problem)) << problem;
         EXPECT_EQ(f.Read("order.json"), "direct");
         f.ReplaceAtomically("order.json", "old");
       },
       "old", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_.path());
    fs::create_directories(dir_.path());
    { std::ofstream(dir_.path() / "order.json") << "old"; }
    OpenBoth();
    if (c.read_first) {
      ASSERT_EQ(files_->Read("order.json"), "old");
    }
    ASSERT_TRUE(store_->WaitForDisk());
    const uint64_t commits = store_->commits(), syncs = store_->file_syncs();
    c.steps(*files_);
    store_->CommitChanges();
    ASSERT_TRUE(store_->WaitForDisk());
    EXPECT_EQ(store_->commits() > commits, c.unit);
    EXPECT_EQ(store_->file_syncs() > syncs, c.unit);
    store_->Checkpoint();
    EXPECT_EQ(ReadFile(dir_.path() / "order.json"), c.on_disk);
    EXPECT_EQ(files_->Read("order.json"), c.on_disk);
    CloseBoth();
  }
}

TEST_F(SaveJournalTest, WholeSaveReadsWhatIsOnItsWayAndReplacesEverything) {
  for (bool background : {false, true}) {
    SCOPED_TRACE(background);
    fs::remove_all(dir_.path());
    fs::create_directories(dir_.path());
    OpenBoth();
    store_->SetFloat("Money", 42.5f);
    store_->SetString("Lang", "en");
    ASSERT_TRUE(files_->ReplaceAtomically("dish_0.json", "dish zero"));
    ASSERT_TRUE(files_->ReplaceAtomically("order.json", "an order"));
    { std::ofstream(dir_.path() / "notes.txt") << "not the save's"; }
    WholeSave now = ReadWholeSave(*store_, *files_);
    EXPECT_EQ(now.keys.at("Money"), SavedValue::Float(42.5f));
    EXPECT_EQ(now.keys.at("Lang"), SavedValue::Text("en"));
    EXPECT_EQ(now.files.at("dish_0.json"), "dish zero");
    EXPECT_EQ(now.files.size(), 2u);  // only the data files

    WholeSave other;
    other.keys["Money"] = SavedValue::Float(7);
    other.keys["HatLevel"] = SavedValue::Int(4);
    other.files["dish_0.json"] = "dish zero, restored";
    other.files["product_2.json"] = "product two";
    std::string error;
    ASSERT_TRUE(ReplaceWholeSave(*store_, *files_, other, &error)) << error;
    EXPECT_EQ(ReadWholeSave(*store_, *files_), other);
    EXPECT_FALSE(store_->HasKey("Lang"));
    EXPECT_FALSE(files_->Exists("order.json"));
    EXPECT_TRUE(fs::exists(dir_.path() / "notes.txt"));
    EXPECT_EQ(Fingerprint(ReadWholeSave(*store_, *files_)), Fingerprint(other));
    CloseBoth();
    // And it is what the disk has.
    OpenBoth();
    EXPECT_EQ(ReadWholeSave(*store_, *files_), other);
    CloseBoth();

    OpenBoth();
    WholeSave bad = other;
    bad.files["../outside.json"] = "x";
    EXPECT_FALSE(ReplaceWholeSave(*store_, *files_, bad, &error));
    EXPECT_EQ(ReadWholeSave(*store_, *files_), other);
    CloseBoth();
  }
}

// The whole save read while the store's thread writes the files of the units before: each unit
// makes 40 new files and removes the 40 of the unit before, and every read has exactly the
// newest unit's files with their content. (A file the store's thread finished writing between
// the read's asking for the held names and its asking for that file was taken for removed: a
// backup or the crash tests' trace then had a save without some of its files.)
TEST_F(SaveJournalTest, TheWholeSaveReadWhileFilesAreWrittenHasEveryFile) {
  OpenBoth();
  constexpr int kFiles = 40;
  auto name = [](int unit, int f) {
    return "product_" + std::to_string(unit * kFiles + f) + ".json";
  };
  for (int unit = 0; unit < 40; ++unit) {
    const std::string content = "unit " + std::to_string(unit);
    std::vector<std::string> expected;
    for (int f = 0; f < kFiles; ++f) {
      ASSERT_TRUE(files_->ReplaceAtomically(name(unit, f), content));
      if (unit > 0) {
        ASSERT_TRUE(files_->Remove(name(unit - 1, f)));
      }
      expected.push_back(name(unit, f));
    }
    std::sort(expected.begin(), expected.end());
    store_->CommitChanges();
    // Listed again and again while the unit's files are written one by one, and read whole
    // once in the middle of it.
    for (int read = 0; read < 100; ++read) {
      std::vector<std::string> names = files_->Names();
      std::erase_if(names, [](const std::string& n) { return !IsSaveFileName(n); });
      ASSERT_EQ(names, expected) << "unit " << unit << ", listing " << read;
      if (read != 10) continue;
      const WholeSave now = ReadWholeSave(*store_, *files_);
      ASSERT_EQ(now.files.size(), expected.size()) << "unit " << unit;
      for (const std::string& n : expected)
        ASSERT_TRUE(now.files.contains(n) && now.files.at(n) == content)
            << "unit " << unit << ": " << n;
    }
    ASSERT_TRUE(store_->WaitForDisk());
  }
  CloseBoth();
}

// A countdown written every frame commits on its own once a second at most; any other change, a
// wait for the disk and the end of the store take it along.
TEST_F(SaveJournalTest, ALazyWriteRidesAlongOrWaitsASecond) {
  OpenBoth();
  ASSERT_TRUE(store_->WaitForDisk());
  const uint64_t start = store_->commits();
  float timer = 60;
  for (int frame = 0; frame < 30; ++frame) {
    timer -= 1.0f / 60;
    store_->SetFloatLazily("X2BonusTimer", timer);
    EXPECT_EQ(store_->GetFloat("X2BonusTimer"), timer);
    store_->CommitChanges();
  }
  // Half a second of frames (no waiting in between): at most the first one committed.
  ASSERT_TRUE(store_->WaitForDisk());
  const uint64_t after_frames = store_->commits();
  EXPECT_LE(after_frames - start, 2u);
  // Another change takes the countdown along in its one commit.
  store_->SetFloatLazily("X2BonusTimer", 10);
  store_->SetInt("Helper0Lvl", 3);
  store_->CommitChanges();
  ASSERT_TRUE(store_->WaitForDisk());
  EXPECT_EQ(store_->commits(), after_frames + 1);
  store_->SetFloatLazily("X2BonusTimer", 9.5f);
  CloseBoth();
  OpenBoth();
  EXPECT_EQ(store_->GetFloat("X2BonusTimer"), 9.5f);  // the end of the store took it
  CloseBoth();
}

// Stores made with 4 KiB pages get the small pages once, with every key and journal row kept.
TEST_F(SaveJournalTest, AnOldStoreGetsSmallPagesAndKeepsItsSave) {
  {
    sqlite3* db = nullptr;
    sqlite3_open((dir_.path() / "prefs.sqlite3").c_str(), &db);
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA page_size=4096; PRAGMA journal_mode=WAL;"
                           "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT "
                           "NULL, ivalue INTEGER, fvalue REAL, tvalue TEXT) WITHOUT ROWID;"
                           "INSERT INTO prefs VALUES('HatLevel', 0, 7, NULL, NULL);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  OpenBoth();
  EXPECT_EQ(store_->GetInt("HatLevel"), 7);
  ASSERT_TRUE(files_->ReplaceAtomically("dish_0.json", "x"));
  CloseBoth();
  sqlite3* db = nullptr;
  sqlite3_open((dir_.path() / "prefs.sqlite3").c_str(), &db);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &st, nullptr);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(st, 0), 1024);
  sqlite3_finalize(st);
  sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &st, nullptr);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "wal");
  sqlite3_finalize(st);
  sqlite3_close(db);
  EXPECT_TRUE(log_.TakeCaptured().empty());
}

TEST(WholeSaveFingerprint, TellsApartWhatDiffers) {
  WholeSave a;
  a.keys["Money"] = SavedValue::Float(1);
  a.files["dish_0.json"] = "x";
  const uint64_t base = Fingerprint(a);
  const std::vector<std::function<void(WholeSave&)>> changes = {
      [](WholeSave& s) { s.keys["Money"] = SavedValue::Int(1); },
      [](WholeSave& s) { s.keys["Money"] = SavedValue::Float(-0.0f + 1.0000001f); },
      [](WholeSave& s) { s.files["dish_0.json"] = "y"; },
      [](WholeSave& s) { s.files["dish_1.json"] = "x"; },
      [](WholeSave& s) { s.keys.erase("Money"); },
  };
  for (std::size_t i = 0; i < changes.size(); ++i) {
    WholeSave b = a;
    changes[i](b);
    EXPECT_NE(Fingerprint(b), base) << i;
  }
  EXPECT_EQ(Fingerprint(WholeSave(a)), base);
}

}  // namespace
}  // namespace platform
