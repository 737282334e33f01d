// The dialog that tells of a file set aside as damaged: it names the file and the backup that
// holds the earlier save, in the player's language, once; restoring brings that save back, and
// keeping on playing is remembered, so neither answer brings the dialog back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "game/data/keys.h"
#include "game/shell/set_aside_notice.h"
#include "support/game_harness.h"

namespace {

namespace fs = std::filesystem;

using testing_support::GameHarness;
using testing_support::HarnessOptions;
using testing_support::TempDir;

HarnessOptions WithBackups() {
  HarnessOptions o;
  o.backups = true;
  return o;
}

void Garbage(const fs::path& file) {
  std::ofstream(file, std::ios::trunc | std::ios::binary) << "not what the game wrote";
}

TEST(SetAsideNotice, NamesTheFileAndTheBackupOnceAndEitherAnswerIsKept) {
  struct Case {
    const char* name;
    const char* lang;         // of the earlier save
    const char* file;         // the damaged file
    bool restore;             // the answer
    const char* heading;
    const char* body;
    bool later = false;       // found damaged only after the first frame
  };
  const Case cases[] = {
      {"a product file, English, kept playing", "en", "product_3.json", false, "Part of the save was damaged",
       "Set aside as damaged: product_3.json. Backup 1, taken before, holds the earlier save: "
       "restore it, or keep playing."},
      {"a product file, Russian, restored", "ru", "product_3.json", true, "Часть сохранения повреждена",
       "Отложено как повреждённое: product_3.json. Резервная копия 1, сделанная раньше, хранит "
       "прежнее сохранение: вернуть её или играть дальше?"},
      // A new store speaks the first language, Russian, whatever the earlier save spoke.
      {"the store, restored", "en", "prefs.sqlite3", true, "Часть сохранения повреждена",
       "Отложено как повреждённое: prefs.sqlite3. Резервная копия 1, сделанная раньше, хранит "
       "прежнее сохранение: вернуть её или играть дальше?"},
      {"the store, kept playing", "en", "prefs.sqlite3", false, "Часть сохранения повреждена",
       "Отложено как повреждённое: prefs.sqlite3. Резервная копия 1, сделанная раньше, хранит "
       "прежнее сохранение: вернуть её или играть дальше?"},
      {"the order, kept playing", "en", "order.json", false, "Part of the save was damaged",
       "Set aside as damaged: order.json. Backup 1, taken before, holds the earlier save: "
       "restore it, or keep playing."},
      // A file first read (and found damaged) once the game runs: the dialog comes up then.
      {"a product file found damaged after the first frame, English, kept playing", "en",
       "product_3.json", false, "Part of the save was damaged",
       "Set aside as damaged: product_3.json. Backup 1, taken before, holds the earlier save: "
       "restore it, or keep playing.", /*later=*/true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool store = std::string(c.file) == "prefs.sqlite3";
    TempDir dir;
    {
      GameHarness earlier(dir.path(), WithBackups());
      earlier.prefs().SetFloat(game::kMoney, 31337);
      earlier.prefs().SetString(game::kLang, c.lang);
      earlier.prefs().SetInt(game::kCoockingLevel, 3);  // an order kept in order.json
      earlier.Frames(1);
      earlier.Relaunch();  // its quit: backup 1
      earlier.saves().shelf().Wait();
    }
    if (store) {
      Garbage(dir.path() / "prefs.sqlite3");
      fs::remove(dir.path() / "prefs.sqlite3-wal");
      fs::remove(dir.path() / "prefs.sqlite3-shm");
    } else if (!c.later) {
      Garbage(dir.path() / c.file);
    }
    GameHarness game(dir.path(), WithBackups());
    game.Frames(1);
    if (c.later) {
      ASSERT_FALSE(game.Active("Popups/SetAsidePanel")) << "nothing damaged yet";
      // As a read in the kitchen's frame does when the file is damaged.
      ASSERT_TRUE(game.files().MoveAside(c.file));
      game.Frames(1);
    }
    ASSERT_TRUE(game.Active("Popups/SetAsidePanel"));
    EXPECT_EQ(game.TextOf("Popups/SetAsidePanel/Heading"), c.heading);
    EXPECT_EQ(game.TextOf("Popups/SetAsidePanel/Body"), c.body);
    EXPECT_TRUE(game.Active("Popups/SetAsidePanel/RestoreButton"));
    // A scene reload before an answer shows it again: the player has not answered yet.
    game.Reload();
    game.Frames(1);
    EXPECT_TRUE(game.Active("Popups/SetAsidePanel"));

    ASSERT_TRUE(game.Click(c.restore ? "Popups/SetAsidePanel/RestoreButton" : "Popups/SetAsidePanel/KeepButton"));
    game.Frames(2);
    EXPECT_FALSE(game.Active("Popups/SetAsidePanel"));
    const float earlier_money = 31337;
    if (c.restore) {
      EXPECT_EQ(game.prefs().GetFloat(game::kMoney), earlier_money);
      EXPECT_EQ(game.prefs().GetString(game::kLang), c.lang);
    } else if (store) {
      EXPECT_EQ(game.prefs().GetFloat(game::kMoney), 0) << "a new save";
    }
    game.Relaunch();
    game.Frames(1);
    EXPECT_FALSE(game.Active("Popups/SetAsidePanel")) << "told once";
    if (c.restore) {
      EXPECT_EQ(game.prefs().GetFloat(game::kMoney), earlier_money);
    }
  }
}

TEST(SetAsideNotice, WithoutABackupOnlyKeepingOnPlayingIsOffered) {
  TempDir dir;
  { GameHarness first(dir.path(), WithBackups()); }  // no quit: no backup
  Garbage(dir.path() / "dish_5.json");
  GameHarness game(dir.path(), WithBackups());
  game.Frames(1);
  ASSERT_TRUE(game.Active("Popups/SetAsidePanel"));
  EXPECT_EQ(game.TextOf("Popups/SetAsidePanel/Body"),
            "Отложено как повреждённое: dish_5.json. Резервной копии прежнего сохранения нет.");
  EXPECT_FALSE(game.Active("Popups/SetAsidePanel/RestoreButton"));
  EXPECT_TRUE(game.Active("Popups/SetAsidePanel/KeepButton"));
}

TEST(SetAsideNotice, ManyFilesAreNamedUpToThreeAndCounted) {
  const std::vector<std::string> five = {"dish_1.json.corrupt", "order.json.corrupt.2",
                                         "prefs.sqlite3.corrupt", "product_0.json.corrupt",
                                         "product_1.json.corrupt"};
  EXPECT_EQ(game::SetAsideNotice::Body(five, 4, true),
            "Set aside as damaged: dish_1.json, order.json, prefs.sqlite3 and 2 more. Backup 4, "
            "taken before, holds the earlier save: restore it, or keep playing.");
  EXPECT_EQ(game::SetAsideNotice::Body(five, 0, false),
            "Отложено как повреждённое: dish_1.json, order.json, prefs.sqlite3 и ещё 2. "
            "Резервной копии прежнего сохранения нет.");
}

}  // namespace
