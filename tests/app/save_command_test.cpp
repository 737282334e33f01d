// `tapkitchen save backups|restore|export|import` as the player types them: what they print, the
// exit codes, and a refusal that leaves the save alone.
#include "app/save_command.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "game/data/keys.h"
#include "platform/storage/data_directory_lock.h"
#include "support/game_harness.h"

namespace {

using testing_support::GameHarness;
using testing_support::HarnessOptions;
using testing_support::TempDir;

// Runs the save command inside the test process and compares its exit code, its text and the money
// left on disk. A test first writes a save through a GameHarness in its own scope, so that game is
// gone before a command works on the directory. Save then parses and runs the arguments, and
// MoneyIn reads the result back from the database.
struct Outcome {
  int rc = -1;
  std::string out, err;
};

// Puts the data directory and the word save in front of the arguments, then parses them as a
// command line. A parser refusal returns in the same Outcome as one from the command, so callers
// need not know which stage said no.
Outcome Save(const std::filesystem::path& dir, std::vector<std::string> args) {
  args.insert(args.begin(), {"--data-dir", dir.string(), "save"});
  app::ParseOutcome parsed = app::ParseAppOptions(args);
  Outcome o;
  if (!parsed.options) {
    o.rc = parsed.exit_code;
    o.err = parsed.error;
    return o;
  }
  EXPECT_EQ(parsed.options->mode, app::AppOptions::Save);
  std::ostringstream out, err;
  o.rc = app::RunSaveCommand(*parsed.options, out, err);
  o.out = out.str();
  o.err = err.str();
  return o;
}

// Opens the store anew on each call, so the value comes from disk and not from a game's memory.
float MoneyIn(const std::filesystem::path& dir) {
  platform::DebugLog log(platform::LogLevel::Off);
  return platform::SqlitePreferencesStore::Open(dir / "prefs.sqlite3", log)->GetFloat(game::kMoney);
}

TEST(SaveCommand, ExportImportRestoreAndTheListing) {
  TempDir home, away;
  const auto a = home.path() / "a", b = away.path() / "b";
  {
    HarnessOptions o;
    o.backups = true;
    GameHarness game(a, o);
    game.prefs().SetFloat(game::kMoney, 1500);
    game.prefs().SetInt(game::kHatLevel, 4);
  }  // quits: one backup
  // Nothing has created b yet; the listing must still answer, naming the folder it looked in.
  EXPECT_EQ(Save(b, {"backups"}).out, "no backups in " + (b / "backups").string() + "\n");

  const std::string file = (away.path() / "kitchen.tksave").string();
  Outcome exported = Save(a, {"export", file});
  ASSERT_EQ(exported.rc, 0) << exported.err;
  {
    GameHarness game(b, {});
    // A value unlike the exported 1500 shows which of the two saves is in place after each step.
    game.prefs().SetFloat(game::kMoney, 7);
  }
  Outcome imported = Save(b, {"import", file});
  ASSERT_EQ(imported.rc, 0) << imported.err;
  EXPECT_EQ(imported.out, "imported " + file +
                              "; the save before it is backup 1 (save restore 1 undoes this)\n");
  EXPECT_EQ(MoneyIn(b), 1500);

  Outcome listed = Save(b, {"backups"});
  ASSERT_EQ(listed.rc, 0);
  EXPECT_NE(listed.out.find("ID  TIME"), std::string::npos) << listed.out;
  EXPECT_NE(listed.out.find("import"), std::string::npos) << listed.out;
  // The spaces on both sides keep a 7 inside a time or a longer number from matching.
  EXPECT_NE(listed.out.find(" 7 "), std::string::npos) << "the money of the save it replaced\n"
                                                       << listed.out;

  Outcome restored = Save(b, {"restore", "1"});
  ASSERT_EQ(restored.rc, 0) << restored.err;
  EXPECT_EQ(MoneyIn(b), 7);
  // Restoring backup 1 brought back 7 and first kept the replaced save, with its 1500, as backup
  // 2. Restoring 2 therefore returns to 1500.
  EXPECT_EQ(Save(b, {"restore", "2"}).rc, 0) << "and undone";
  EXPECT_EQ(MoneyIn(b), 1500);
}

TEST(SaveCommand, RefusalsAreOneLineAndExitTwo) {
  TempDir dir;
  const auto data = dir.path() / "data";
  {
    GameHarness game(data, {});
    game.prefs().SetFloat(game::kMoney, 42);
  }
  const std::string junk = (dir.path() / "junk.tksave").string();
  std::ofstream(junk) << "TAPKITCHEN-SAVE 1 5 00000000\nhello";
  struct Case {
    std::vector<std::string> args;
    // Text the error must contain. An empty string is found in any message, so those rows check
    // only the exit code, the single line and the untouched save.
    const char* says;
  };
  const Case cases[] = {
      {{"import", junk}, "checksum"},
      {{"import", (dir.path() / "none.tksave").string()}, "does not exist"},
      {{"import", dir.path().string()}, "is not a file"},
      {{"restore", "3"}, "there is no backup 3"},
      {{"restore", "x"}, "is not a backup number"},
      {{"restore"}, "ID is required"},
      {{"frobnicate"}, ""},
      {{"export", (dir.path() / "no" / "such" / "dir.tksave").string()}, ""},
  };
  for (const Case& c : cases) {
    Outcome o = Save(data, c.args);
    EXPECT_EQ(o.rc, 2) << c.args[0];
    EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
    // Counts lines whether or not the last one ends in a newline: "x" gives 0 + 1, "x\n" gives 1 +
    // 0, and "x\ny" gives 2 and fails.
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n') + (o.err.back() == '\n' ? 0 : 1), 1)
        << o.err;
    // Checked inside the loop, so a refusal that changes the save is caught at its own row.
    EXPECT_EQ(MoneyIn(data), 42);
  }
}

TEST(SaveCommand, ARunningGameRefusesThem) {
  TempDir dir;
  const auto data = dir.path() / "data";
  {
    GameHarness game(data, {});
    game.prefs().SetFloat(game::kMoney, 42);
  }
  std::string error;
  auto running = platform::DataDirectoryLock::Acquire(data, &error);  // as the game holds it
  ASSERT_TRUE(running) << error;
  const std::string file = (dir.path() / "out.tksave").string();
  // The export file does not exist at this point, so import has to report the running game ahead
  // of the missing file.
  for (std::vector<std::string> args : {std::vector<std::string>{"backups"}, {"export", file},
                                        {"import", file}, {"restore", "1"}}) {
    Outcome o = Save(data, args);
    EXPECT_EQ(o.rc, 2) << args[0];
    EXPECT_NE(o.err.find("already running on"), std::string::npos) << o.err;
  }
  EXPECT_FALSE(std::filesystem::exists(file));
  running.reset();
  // The same export passes once the lock is released, which shows that the lock alone caused the
  // refusals.
  EXPECT_EQ(Save(data, {"export", file}).rc, 0);
}

}  // namespace
