// `tapkitchen save ...` through the binary: it refuses with exit code 2 and exactly one line on
// stderr at the default log level, as the game does (a store reached through a symbolic link, a
// store another program keeps locked, no place for the save at all), and it lists and restores
// the backup kept from before a set-aside.
#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/binary_run.h"
#include "support/game_harness.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

using testing_support::Outcome;
using testing_support::RunGame;

std::vector<std::string> SaveArgs(const fs::path& data, std::vector<std::string> action) {
  std::vector<std::string> args = {"--data-dir", data.string(), "save"};
  args.insert(args.end(), action.begin(), action.end());
  return args;
}

TEST(SaveCommandRefusal, AStoreThroughASymbolicLinkIsOneLine) {
  testing_support::TempDir dir;
  const fs::path data = dir.path() / "data";
  fs::create_directories(data);
  { std::ofstream(dir.path() / "elsewhere.sqlite3") << "not the game's"; }
  fs::create_symlink(dir.path() / "elsewhere.sqlite3", data / "prefs.sqlite3");
  const std::string file = (dir.path() / "out.tksave").string();
  for (const std::vector<std::string>& action :
       {std::vector<std::string>{"export", file}, {"import", file}, {"restore", "1"}}) {
    SCOPED_TRACE(action[0]);
    const Outcome o = RunGame(SaveArgs(data, action), {}, dir.path() / "err");
    EXPECT_EQ(o.exit_code, 2);
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    EXPECT_EQ(o.err.rfind("tapkitchen: save " + action[0], 0), 0u) << o.err;
    EXPECT_NE(o.err.find("is a symbolic link"), std::string::npos) << o.err;
  }
  EXPECT_EQ(testing_support::ReadFile(dir.path() / "elsewhere.sqlite3"), "not the game's");
}

TEST(SaveCommandRefusal, AStoreAnotherProgramKeepsLockedIsOneLineAfterTheWait) {
  testing_support::TempDir dir;
  const fs::path data = dir.path() / "data";
  { testing_support::GameHarness game(data, {}); }
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open((data / "prefs.sqlite3").c_str(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder,
                         "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;"
                         "UPDATE prefs SET ivalue = ivalue; COMMIT;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  const Outcome o = RunGame(SaveArgs(data, {"export", (dir.path() / "out.tksave").string()}), {},
                            dir.path() / "err");
  sqlite3_close(holder);
  EXPECT_EQ(o.exit_code, 2);
  EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
  EXPECT_NE(o.err.find("locked"), std::string::npos) << o.err;
}

TEST(SaveCommandRefusal, WithoutHomeItSaysWhatTheGameSays) {
  testing_support::TempDir dir;
  const Outcome game = RunGame({"--headless", "1"}, {"HOME", "XDG_DATA_HOME"}, dir.path() / "err");
  ASSERT_EQ(game.exit_code, 2);
  const std::string reason = game.err.substr(game.err.find(": ") + 2);
  EXPECT_EQ(reason, "no data directory: neither HOME nor XDG_DATA_HOME is set; give one with --data-dir DIR\n");
  const Outcome o = RunGame({"save", "backups"}, {"HOME", "XDG_DATA_HOME"}, dir.path() / "err");
  EXPECT_EQ(o.exit_code, 2);
  EXPECT_EQ(o.err, "tapkitchen: save backups: " + reason);
}

}  // namespace

namespace {

// The save as the binary leaves it: the money, read from the store afresh.
std::string MoneyOf(const fs::path& data, const fs::path& dir) {
  const fs::path script = dir / "money.tks";
  { std::ofstream(script) << "pref Money\n"; }
  const fs::path out = dir / "money.out";
  const std::string cmd = std::string("\"") + TK_BINARY + "\" script \"" + script.string() +
                          "\" --seed 1 --data-dir \"" + data.string() + "\" >\"" + out.string() +
                          "\" 2>/dev/null";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  return testing_support::ReadFile(out);
}

}  // namespace

// A store set aside at a start gives a new game; a dozen quits of it later, `save backups` still
// lists the newest backup of the old run, marked, and restoring it brings that run back.
TEST(SaveCommandBackups, TheBackupBeforeASetAsideOutlivesTheRotationAndIsMarked) {
  testing_support::TempDir dir;
  const fs::path data = dir.path() / "data";
  const fs::path play = dir.path() / "play.tks", quit = dir.path() / "quit.tks";
  { std::ofstream(play) << "set pref Money float 31337\nquit\n"; }
  // Each a minute of play: a quit within a minute of play of the newest backup writes none.
  { std::ofstream(quit) << "frames 1 61\nquit\n"; }
  auto run = [&](const fs::path& script) {
    const Outcome o = RunGame({"script", script.string(), "--seed", "1", "--data-dir", data.string()}, {},
                              dir.path() / "err");
    EXPECT_EQ(o.exit_code, 0) << o.err;
  };
  run(play);  // the old run, backed up at its quit: backup 1
  { std::ofstream(data / "prefs.sqlite3", std::ios::trunc) << "garbage where the store was"; }
  fs::remove(data / "prefs.sqlite3-wal");
  fs::remove(data / "prefs.sqlite3-shm");
  for (int i = 0; i < 12; ++i) run(quit);  // a new game, played and quit twelve times
  ASSERT_TRUE(fs::exists(data / "prefs.sqlite3.corrupt"));

  const fs::path out = dir.path() / "list.out";
  const std::string cmd = std::string("\"") + TK_BINARY + "\" --data-dir \"" + data.string() +
                          "\" save backups >\"" + out.string() + "\"";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const std::string listing = testing_support::ReadFile(out);
  std::istringstream lines(listing);
  std::string line, marked;
  int rows = 0;
  while (std::getline(lines, line)) {
    if (line.find("kept: the save before a set-aside") != std::string::npos) marked = line;
    rows += line.rfind("ID", 6) == std::string::npos;
  }
  EXPECT_EQ(rows, 11) << listing;
  EXPECT_EQ(marked.substr(0, 6), "     1") << listing;
  EXPECT_NE(marked.find("31337"), std::string::npos) << listing;

  const Outcome restored = RunGame(SaveArgs(data, {"restore", "1"}), {}, dir.path() / "err");
  EXPECT_EQ(restored.exit_code, 0) << restored.err;
  EXPECT_EQ(MoneyOf(data, dir.path()), "float 31337\n");
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_EQ(testing_support::ReadFile(out).find("kept:"), std::string::npos) << "restored: ordinary again";
}
