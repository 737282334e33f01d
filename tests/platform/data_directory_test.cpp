#include "platform/storage/data_directory.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <random>
#include <thread>

#include "platform/log/debug_log.h"
#include "platform/storage/durable_files.h"
#include "platform/storage/file_journal.h"
#include "support/game_harness.h"
#include "support/small_disk.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

using testing_support::ReadFile;

class DataDirectoryTest : public ::testing::Test {
 protected:
  DataDirectoryTest() : log_(LogLevel::Off), files_(temp_.path() / "data", log_) {
    log_.SetCapture(true);
    EXPECT_TRUE(files_.Prepare());
  }
  testing_support::TempDir temp_;
  DebugLog log_;
  DataDirectory files_;
};

TEST(DataDirectoryNames, OnlyPlainNames) {
  struct Case {
    std::string_view name;
    bool ok;
  };
  const Case cases[] = {
      {"a.json", true},        {"product_3.json", true},  {".hidden", true},
      {"...", true},           {"a..b", true},            {"", false},
      {".", false},            {"..", false},             {"a/b", false},
      {"../x", false},         {"/etc/passwd", false},    {"x/", false},
      {std::string_view("x\0y", 3), false},               {"a\\b", false},
  };
  for (const auto& c : cases) EXPECT_EQ(DataDirectory::IsPlainName(c.name), c.ok) << c.name;
}

TEST_F(DataDirectoryTest, ReplaceReadRemove) {
  EXPECT_FALSE(files_.Exists("a.json"));
  EXPECT_EQ(files_.Read("a.json"), std::nullopt);
  EXPECT_TRUE(log_.TakeCaptured().empty());  // a missing file is not a problem
  ASSERT_TRUE(files_.ReplaceAtomically("a.json", "first"));
  ASSERT_TRUE(files_.ReplaceAtomically("a.json", std::string("se\0cond", 7)));
  EXPECT_TRUE(files_.Exists("a.json"));
  EXPECT_EQ(files_.Read("a.json"), std::string("se\0cond", 7));
  ASSERT_TRUE(files_.ReplaceAtomically("empty", ""));
  EXPECT_EQ(files_.Read("empty"), "");
  EXPECT_EQ(files_.PathOf("a.json"), temp_.path() / "data" / "a.json");
  // Nothing but the two files: no temporary left behind.
  int entries = 0;
  for (const auto& e : fs::directory_iterator(files_.root())) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 2);
  EXPECT_TRUE(files_.Remove("a.json"));
  EXPECT_FALSE(files_.Exists("a.json"));
  EXPECT_TRUE(files_.Remove("a.json"));  // already gone: the wanted state
}

TEST_F(DataDirectoryTest, RefusesNamesThatAreNotPlain) {
  for (std::string_view name : {"../escape", "sub/file", "..", ""}) {
    EXPECT_FALSE(files_.ReplaceAtomically(name, "x")) << name;
    EXPECT_EQ(files_.Read(name), std::nullopt) << name;
    EXPECT_FALSE(files_.Remove(name)) << name;
    EXPECT_FALSE(files_.Exists(name)) << name;
  }
  EXPECT_FALSE(fs::exists(temp_.path() / "escape"));
}

TEST_F(DataDirectoryTest, ReadCapsSizeAndRefusesDirectories) {
  ASSERT_TRUE(files_.ReplaceAtomically("big", std::string(1000, 'x')));
  EXPECT_EQ(files_.Read("big", 1000)->size(), 1000u);
  log_.TakeCaptured();
  EXPECT_EQ(files_.Read("big", 999), std::nullopt);
  EXPECT_EQ(log_.TakeCaptured().size(), 1u);
  // A FIFO in a file's place: refused at once, not waited on.
  ASSERT_EQ(mkfifo(files_.PathOf("pipe.json").c_str(), 0644), 0);
  EXPECT_EQ(files_.Read("pipe.json"), std::nullopt);
  EXPECT_EQ(log_.TakeCaptured().size(), 1u);
  fs::remove(files_.PathOf("pipe.json"));
  fs::create_directory(files_.PathOf("dir.json"));
  EXPECT_EQ(files_.Read("dir.json"), std::nullopt);
  EXPECT_FALSE(files_.Exists("dir.json"));
  EXPECT_EQ(log_.TakeCaptured().size(), 1u);
  // Replacing a directory fails cleanly and leaves no temporary file.
  EXPECT_FALSE(files_.ReplaceAtomically("dir.json", "x"));
  EXPECT_EQ(log_.TakeCaptured().size(), 1u);
  int entries = 0;
  for (const auto& e : fs::directory_iterator(files_.root())) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 2);
}

TEST_F(DataDirectoryTest, MoveAsideKeepsEveryEarlierCopy) {
  ASSERT_TRUE(files_.ReplaceAtomically("p.json", "first damage"));
  ASSERT_TRUE(files_.MoveAside("p.json"));
  ASSERT_TRUE(files_.ReplaceAtomically("p.json", "second damage"));
  ASSERT_TRUE(files_.MoveAside("p.json"));
  // A directory already holding the next name is stepped over, not replaced.
  fs::create_directory(files_.PathOf("p.json.corrupt.2"));
  ASSERT_TRUE(files_.ReplaceAtomically("p.json", "third damage"));
  ASSERT_TRUE(files_.MoveAside("p.json"));
  EXPECT_FALSE(files_.Exists("p.json"));
  EXPECT_EQ(files_.Read("p.json.corrupt"), "first damage");
  EXPECT_EQ(files_.Read("p.json.corrupt.1"), "second damage");
  EXPECT_TRUE(fs::is_directory(files_.PathOf("p.json.corrupt.2")));
  EXPECT_EQ(files_.Read("p.json.corrupt.3"), "third damage");
  EXPECT_FALSE(files_.MoveAside("missing.json"));
  EXPECT_FALSE(files_.MoveAside("../x"));
}

TEST_F(DataDirectoryTest, PrepareMakesNestedDirectoriesAndRefusesAFile) {
  DataDirectory nested(temp_.path() / "a" / "b" / "c", log_);
  std::string error;
  EXPECT_TRUE(nested.Prepare(&error)) << error;
  EXPECT_TRUE(fs::is_directory(temp_.path() / "a" / "b" / "c"));
  EXPECT_TRUE(fs::is_empty(temp_.path() / "a" / "b" / "c"));  // the probe is gone
  { std::ofstream(temp_.path() / "plain") << "x"; }
  DataDirectory on_file(temp_.path() / "plain", log_);
  EXPECT_FALSE(on_file.Prepare(&error));
  EXPECT_FALSE(error.empty());
  DataDirectory under_file(temp_.path() / "plain" / "sub", log_);
  EXPECT_FALSE(under_file.Prepare(&error));
}

TEST(DataDirectoryDefault, FollowsXdgThenHome) {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  const std::string saved_xdg = xdg ? xdg : "", saved_home = home ? home : "";
  setenv("XDG_DATA_HOME", "/srv/xdg", 1);
  setenv("HOME", "/home/cook", 1);
  EXPECT_EQ(DataDirectory::DefaultRoot(), fs::path("/srv/xdg/tapkitchen"));
  setenv("XDG_DATA_HOME", "", 1);
  EXPECT_EQ(DataDirectory::DefaultRoot(), fs::path("/home/cook/.local/share/tapkitchen"));
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(DataDirectory::DefaultRoot(), fs::path("/home/cook/.local/share/tapkitchen"));
  if (xdg) setenv("XDG_DATA_HOME", saved_xdg.c_str(), 1); else unsetenv("XDG_DATA_HOME");
  if (home) setenv("HOME", saved_home.c_str(), 1); else unsetenv("HOME");
}

// A kill cannot show a replace that renames its temporary file before the file is on disk (only
// a power cut can), so the steps are recorded: for each file write, fsync, rename of the same
// temporary file, then an fsync of the directory that makes the rename durable. The same order
// on the calling thread and with the background writer.
TEST(DataDirectorySteps, WriteSyncRenameThenSyncTheDirectory) {
  using Step = DataDirectory::Step;
  for (bool background : {false, true}) {
    SCOPED_TRACE(background ? "background writes" : "writes on the calling thread");
    testing_support::TempDir temp;
    DebugLog log(LogLevel::Off);
    DataDirectory files(temp.path() / "data", log);
    ASSERT_TRUE(files.Prepare());
    std::mutex mutex;
    std::vector<std::pair<Step, fs::path>> steps;
    files.RecordSteps([&](Step step, const fs::path& path) {
      std::lock_guard lock(mutex);
      steps.emplace_back(step, path);
    });
    if (background) files.StartBackgroundWrites();
    const std::vector<std::string> names = {"product_1.json", "order.json"};
    for (const std::string& name : names) ASSERT_TRUE(files.ReplaceAtomically(name, name));
    ASSERT_TRUE(files.Flush());

    std::lock_guard lock(mutex);
    for (const std::string& name : names) {
      SCOPED_TRACE(name);
      EXPECT_EQ(files.Read(name), name);
      // The steps of this file's temporary file, and where they stand in the whole record.
      std::vector<Step> own;
      std::size_t renamed_at = steps.size();
      for (std::size_t i = 0; i < steps.size(); ++i) {
        const auto& [step, path] = steps[i];
        if (path.parent_path() != files.root() || path.filename().string().rfind("." + name + ".tmp.", 0) != 0)
          continue;
        own.push_back(step);
        if (step == Step::Rename) renamed_at = i;
      }
      EXPECT_EQ(own, (std::vector<Step>{Step::Write, Step::Sync, Step::Rename}));
      bool directory_synced_after = false;
      for (std::size_t i = renamed_at; i < steps.size(); ++i)
        directory_synced_after |= steps[i].first == Step::SyncDirectory && steps[i].second == files.root();
      EXPECT_TRUE(directory_synced_after);
    }
  }
}

// A journal's batch overwrites plain files in place (a shorter content cut to its length, a new
// file made, a removal) and syncs each one; whatever else stands in a file's place is handled as
// an atomic replace handles it: a symbolic link or a FIFO replaced by a file, a hard link's other
// name left alone, a directory refused and kept.
TEST_F(DataDirectoryTest, AJournalsBatchWritesInPlaceOnlyOverPlainFiles) {
  using Step = DataDirectory::Step;
  const fs::path root = files_.root();
  const fs::path outside = temp_.path() / "outside.txt";
  { std::ofstream(outside) << "not the game's"; }
  { std::ofstream(root / "longer.json") << "an old content, longer than the new"; }
  { std::ofstream(root / "gone.json") << "x"; }
  { std::ofstream(root / "linked.json") << "shared"; }
  fs::create_hard_link(root / "linked.json", temp_.path() / "other_name.json");
  fs::create_symlink(outside, root / "symlink.json");
  ASSERT_EQ(::mkfifo((root / "fifo.json").c_str(), 0644), 0);
  fs::create_directory(root / "dir.json");
  struct stat before {};
  ASSERT_EQ(::lstat((root / "longer.json").c_str(), &before), 0);

  const std::vector<FileChange> changes = {
      {"longer.json", "new"},     {"fresh.json", "made"},      {"gone.json", std::nullopt},
      {"missing.json", std::nullopt}, {"linked.json", "mine"}, {"symlink.json", "file now"},
      {"fifo.json", "file now"},  {"dir.json", "refused"},
  };
  std::vector<std::pair<Step, fs::path>> steps;
  std::mutex mutex;
  const DataDirectory::StepRecorder record = [&](Step step, const fs::path& path) {
    std::lock_guard lock(mutex);
    steps.emplace_back(step, path);
  };
  std::vector<std::string> problems;
  const std::vector<bool> done = DurableFiles::WriteJournaled(root, changes, problems, &record);
  EXPECT_EQ(done, (std::vector<bool>{true, true, true, true, true, true, true, false}));
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("dir.json"), std::string::npos) << problems[0];

  EXPECT_EQ(ReadFile(root / "longer.json"), "new");
  struct stat after {};
  ASSERT_EQ(::lstat((root / "longer.json").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);  // written in place, not replaced
  EXPECT_EQ(ReadFile(root / "fresh.json"), "made");
  EXPECT_FALSE(fs::exists(root / "gone.json"));
  EXPECT_EQ(ReadFile(root / "linked.json"), "mine");
  EXPECT_EQ(ReadFile(temp_.path() / "other_name.json"), "shared");
  EXPECT_FALSE(fs::is_symlink(root / "symlink.json"));
  EXPECT_EQ(ReadFile(root / "symlink.json"), "file now");
  EXPECT_EQ(ReadFile(outside), "not the game's");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(root / "fifo.json")));
  EXPECT_EQ(ReadFile(root / "fifo.json"), "file now");
  EXPECT_TRUE(fs::is_directory(root / "dir.json"));

  // Every in-place file is written, then synced; the directory is synced after them for the
  // file made and the one removed.
  for (const char* name : {"longer.json", "fresh.json"}) {
    SCOPED_TRACE(name);
    std::vector<Step> own;
    for (const auto& [step, path] : steps)
      if (path == root / name) own.push_back(step);
    EXPECT_EQ(own, (std::vector<Step>{Step::Write, Step::Sync}));
  }
  EXPECT_TRUE(std::any_of(steps.begin(), steps.end(), [&](const auto& s) {
    return s.first == Step::SyncDirectory && s.second == root;
  }));
}

// A journal whose thread writes a held file between the moment the directory asks for the held
// names and the moment it asks for one of them, as the store's thread can.
class WrittenMeanwhileJournal final : public FileJournal {
 public:
  void StageFile(std::string_view, std::optional<std::string>) override {}
  std::optional<std::optional<std::string>> HeldFile(std::string_view name) const override {
    if (name == "gone.json") return std::optional<std::string>();  // a held removal
    return std::nullopt;  // "written.json": on disk now, no longer held
  }
  std::vector<std::string> HeldNames() const override { return {"gone.json", "written.json"}; }
  bool FlushFiles() override { return true; }
  bool files_failing() const override { return false; }
};

TEST_F(DataDirectoryTest, NamesKeepAFileTheJournalWroteWhileItWasListed) {
  // Leaving such a file out made a backup or an export taken while the store's thread wrote
  // files lose them (found in a 100-hour simulation: a backup with 40 of 76 data files).
  for (const char* name : {"written.json", "gone.json", "kept.json"})
    ASSERT_TRUE(files_.ReplaceAtomically(name, "{}"));
  WrittenMeanwhileJournal journal;
  files_.UseJournal(&journal);
  EXPECT_EQ(files_.Names(), (std::vector<std::string>{"kept.json", "written.json"}));
  files_.UseJournal(nullptr);
}

// A writer killed at a random moment while it replaces the file over and over: the file is always
// whole, the old content or the new.
TEST_F(DataDirectoryTest, KilledWriterLeavesOldOrNewFile) {
  const std::string a(200000, 'a');
  const std::string b = std::string(150000, 'b') + "end";
  ASSERT_TRUE(files_.ReplaceAtomically("order.json", a));
  std::mt19937 rng(1234);
  for (int round = 0; round < 20; ++round) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      DebugLog log(LogLevel::Off);
      DataDirectory files(files_.root(), log);
      for (int i = 0;; ++i) files.ReplaceAtomically("order.json", i % 2 ? a : b);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200 + rng() % 20000));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    auto content = files_.Read("order.json");
    ASSERT_TRUE(content) << round;
    ASSERT_TRUE(*content == a || *content == b) << "torn file, " << content->size() << " bytes";
  }
  // The next start clears the dead writers' temporary files.
  ASSERT_TRUE(files_.Prepare());
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(files_.root())) left.push_back(e.path().filename());
  EXPECT_EQ(left, (std::vector<std::string>{"order.json"}));
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// A full disk: the replace fails, the old file stays whole, no temporary is left; with room again
// the replace works.
TEST(DataDirectoryOnASmallDisk, FullDiskKeepsTheOldFile) {
  testing_support::SmallDisk disk(1 << 20);
  if (!disk.ok()) GTEST_SKIP() << disk.reason();
  DebugLog log(LogLevel::Off);
  log.SetCapture(true);
  DataDirectory files(disk.path() / "data", log);
  ASSERT_TRUE(files.Prepare());
  ASSERT_TRUE(files.ReplaceAtomically("order.json", "{\"old\": true}"));
  disk.Fill();
  log.TakeCaptured();
  EXPECT_FALSE(files.ReplaceAtomically("order.json", std::string(200000, 'x')));
  EXPECT_EQ(log.TakeCaptured().size(), 1u);
  EXPECT_EQ(files.Read("order.json"), "{\"old\": true}");
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(files.root())) left.push_back(e.path().filename());
  EXPECT_EQ(left, (std::vector<std::string>{"order.json"}));
  disk.Free();
  ASSERT_TRUE(disk.SetReadOnly(true));
  std::string error;
  EXPECT_FALSE(files.Prepare(&error));
  EXPECT_FALSE(files.ReplaceAtomically("order.json", "{}"));
  ASSERT_TRUE(disk.SetReadOnly(false));
  EXPECT_TRUE(files.ReplaceAtomically("order.json", "{\"new\": true}"));
  EXPECT_EQ(files.Read("order.json"), "{\"new\": true}");
}

}  // namespace
}  // namespace platform
