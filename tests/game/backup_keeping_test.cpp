// The rolling backups of the whole save: the schedule and rotation, the slot kept before a
// bankruptcy, restoring one and undoing that, and the settings panel's list of them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "game/data/keys.h"
#include "game/shell/backup_schedule.h"
#include "game/shell/save_warning.h"
#include "save_fixture.h"
#include "support/game_harness.h"

namespace {

using platform::SaveSnapshot;
using testing_support::GameHarness;
using testing_support::TempDir;
using save_fixture::OnDisk;
using save_fixture::Play;
using save_fixture::QuietSave;
using save_fixture::WithBackups;

TEST(Backups, TakenEveryTenMinutesOfPlayAtQuitAndBeforeABankruptcy) {
  GameHarness game(WithBackups());
  auto& shelf = game.saves().shelf();
  game.Wait(599, 1.0f);
  shelf.Wait();
  EXPECT_TRUE(shelf.List().empty()) << "not before ten minutes";
  game.Wait(2, 1.0f);
  shelf.Wait();
  ASSERT_EQ(shelf.List().size(), 1u);
  EXPECT_EQ(shelf.List()[0].reason, "timer");

  // The bankruptcy's backup holds the run as it was before the reset.
  game.prefs().SetFloat(game::kMoney, 4242);
  game.prefs().SetFloat(game::kDishesCoocked, 500);
  game.Call("RestartUpgradeHandler.OkButton");
  game.Frames(1);
  ASSERT_EQ(game.prefs().GetFloat(game::kMoney), 0);
  shelf.Wait();
  ASSERT_EQ(shelf.List().size(), 2u);
  const platform::BackupEntry before_bankruptcy = shelf.List()[0];
  EXPECT_EQ(before_bankruptcy.reason, "bankruptcy");
  EXPECT_EQ(before_bankruptcy.archive->save.FindKey(game::kMoney)->float_value, 4242);
  EXPECT_EQ(before_bankruptcy.archive->save.FindKey(game::kRestartPoints)->float_value, 0);

  // The count goes on across the bankruptcy's scene reload, and restarts after a backup.
  game.Wait(300, 1.0f);
  game.Relaunch(0);
  game.saves().shelf().Wait();
  auto listed = game.saves().shelf().List();
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[0].reason, "quit");
  EXPECT_EQ(listed[0].archive->save.FindKey(game::kRestartPoints)->float_value, 5);
  EXPECT_EQ(game.state().run.play_since_backup, 0) << "a new process counts from 0";
}

TEST(Backups, TheTenNewestAreKeptAndTheOneBeforeTheLatestBankruptcy) {
  TempDir dir;
  {
    GameHarness game(dir.path(), {});
  }
  QuietSave save(dir.path());
  auto& shelf = save.shelf;
  std::string error;
  const auto reasons = [&] {
    std::vector<std::pair<int64_t, std::string>> out;
    for (const auto& e : shelf.List()) out.emplace_back(e.id, e.reason);
    return out;
  };
  save.keeper.BackUp("timer");                 // 1
  save.keeper.BackUp("bankruptcy");            // 2
  for (int i = 0; i < 12; ++i) save.keeper.BackUp("timer");  // 3..14
  shelf.Wait();
  auto kept = reasons();
  ASSERT_EQ(kept.size(), 11u);
  EXPECT_EQ(kept.front().first, 14);
  EXPECT_EQ(kept[9].first, 5) << "the ten newest";
  EXPECT_EQ(kept.back(), (std::pair<int64_t, std::string>{2, "bankruptcy"}));

  // A later bankruptcy takes the slot; the older one goes once it is out of the ten.
  save.keeper.BackUp("bankruptcy");  // 15
  shelf.Wait();
  kept = reasons();
  EXPECT_EQ(kept.size(), 10u);
  EXPECT_EQ(kept.front(), (std::pair<int64_t, std::string>{15, "bankruptcy"}));
  for (int i = 0; i < 10; ++i) save.keeper.BackUp("quit");  // 16..25
  shelf.Wait();
  kept = reasons();
  ASSERT_EQ(kept.size(), 11u);
  EXPECT_EQ(kept.back().first, 15);
  EXPECT_EQ(kept[9].first, 16);
}

TEST(Backups, ARestoreCanBeUndoneAndADamagedBackupIsListedAndRefused) {
  TempDir dir;
  {
    GameHarness game(dir.path(), {});
    Play(game, 100);
  }
  QuietSave save(dir.path());
  std::string error;
  const SaveSnapshot at_100 = OnDisk(dir.path());
  const int64_t first = save.keeper.BackUpNow("timer", &error).value();
  save.prefs->SetFloat(game::kMoney, 500);
  save.prefs->WaitForDisk();  // on the disk before another connection reads it
  const SaveSnapshot at_500 = OnDisk(dir.path());

  const std::optional<int64_t> undo = save.keeper.Restore(first, &error);
  ASSERT_TRUE(undo) << error;
  EXPECT_EQ(OnDisk(dir.path()), at_100);
  ASSERT_TRUE(save.keeper.Restore(*undo, &error)) << error;
  EXPECT_EQ(OnDisk(dir.path()), at_500) << "the restore undone";

  // One byte changed in the first backup: listed as damaged, refused, the save untouched.
  const std::filesystem::path file = save.shelf.folder() / save.shelf.Find(first)->file;
  std::string bytes;
  {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  bytes[bytes.size() - 10] ^= 0x20;
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
  const auto entry = save.shelf.Find(first);
  ASSERT_TRUE(entry);
  EXPECT_FALSE(entry->archive);
  EXPECT_NE(entry->problem.find("checksum"), std::string::npos) << entry->problem;
  const std::size_t backups = save.shelf.List().size();
  EXPECT_FALSE(save.keeper.Restore(first, &error));
  EXPECT_NE(error.find("damaged"), std::string::npos) << error;
  EXPECT_FALSE(save.keeper.Restore(999, &error));
  EXPECT_EQ(save.shelf.List().size(), backups);
  EXPECT_EQ(OnDisk(dir.path()), at_500);
}

TEST(Backups, ABackupThatCannotBeWrittenShowsTheWarningAndIsWrittenLater) {
  GameHarness game(WithBackups());
  Play(game);
  // Something that is not a folder where the backups go: every backup fails as on a full disk.
  const std::filesystem::path folder = game.saves().shelf().folder();
  std::ofstream(folder.string()) << "in the way";
  game.prefs().SetFloat(game::kDishesCoocked, 300);
  game.prefs().SetFloat(game::kMoney, 999);
  game.Call("RestartUpgradeHandler.OkButton");
  game.Frames(2);
  game.saves().shelf().Wait();
  EXPECT_TRUE(game.saves().shelf().write_failing());
  EXPECT_TRUE(game.Active("MainScreen/SaveWarningText"));
  // The game plays on, and its own save is written as ever.
  game.Wait(20, 1.0f);
  EXPECT_EQ(game.prefs().GetFloat(game::kRestartPoints), 3);

  std::filesystem::remove(folder);
  game.Wait(game::BackupSchedule::kRetryInterval + 1, 1.0f);
  game.saves().shelf().Wait();
  EXPECT_FALSE(game.saves().shelf().write_failing());
  const auto listed = game.saves().shelf().List();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].reason, "bankruptcy");
  EXPECT_EQ(listed[0].archive->save.FindKey(game::kMoney)->float_value, 999);
  game.Wait(game::SaveWarning::kCalmAfter + 1, 1.0f);
  EXPECT_FALSE(game.Active("MainScreen/SaveWarningText"));
}

}  // namespace

namespace {

// The settings panel's list of backups: newest first, a damaged one shown and not pressable, a
// tap on a row restores that backup at the reload (after a backup of the save it replaces); the
// buttons for save files show only where the platform takes files (not here).
TEST(Backups, TheSettingsPanelListsThemNewestFirstAndATapRestoresOne) {
  GameHarness game(WithBackups());
  Play(game, 100);
  platform::SaveKeeper& keeper = *game.engine().services().saves;
  std::string error;
  ASSERT_TRUE(keeper.BackUpNow("timer", &error)) << error;  // №1, damaged below
  game.prefs().SetFloat(game::kMoney, 200);
  ASSERT_TRUE(keeper.BackUpNow("bankruptcy", &error)) << error;  // №2
  game.prefs().SetFloat(game::kMoney, 300);
  const std::filesystem::path first = keeper.shelf().folder() / keeper.shelf().Find(1)->file;
  std::string bytes;
  {
    std::ifstream in(first, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  bytes[bytes.size() - 10] ^= 0x20;
  std::ofstream(first, std::ios::binary | std::ios::trunc) << bytes;

  game.prefs().SetString(game::kLang, "en");
  game.Reload();
  game.Frames(1);
  game.Call("PanelsController.SetPanel", 5);
  game.Frames(1);
  EXPECT_FALSE(game.Active("SettingsPanel/BackupsPanel"));
  ASSERT_TRUE(game.Click("SettingsPanel/BackupsButton"));
  game.Frames(1);
  ASSERT_TRUE(game.Active("SettingsPanel/BackupsPanel"));
  EXPECT_FALSE(game.Active("SettingsPanel/BackupsPanel/ExportFileButton"));
  EXPECT_FALSE(game.Active("SettingsPanel/BackupsPanel/ImportFileButton"));
  EXPECT_EQ(game.TextOf("SettingsPanel/BackupsPanel/Row0/Text").rfind("№2  ", 0), 0u)
      << game.TextOf("SettingsPanel/BackupsPanel/Row0/Text");
  EXPECT_NE(game.TextOf("SettingsPanel/BackupsPanel/Row0/Text").find("before bankruptcy"),
            std::string::npos);
  EXPECT_EQ(game.TextOf("SettingsPanel/BackupsPanel/Row1/Text"), "№1  damaged");
  EXPECT_FALSE(game.Active("SettingsPanel/BackupsPanel/Row2"));
  EXPECT_FALSE(game.Click("SettingsPanel/BackupsPanel/Row1")) << "a damaged backup cannot be pressed";
  game.Frames(2);
  EXPECT_EQ(game.prefs().GetFloat(game::kMoney), 300);

  ASSERT_TRUE(game.Click("SettingsPanel/BackupsPanel/Row0"));
  game.Frames(3);
  EXPECT_EQ(game.prefs().GetFloat(game::kMoney), 200);
  EXPECT_FALSE(game.Active("SettingsPanel")) << "the restored save starts as a new start does";
  const auto before = keeper.shelf().Find(3);
  ASSERT_TRUE(before && before->archive) << "the save it replaced is backed up";
  EXPECT_EQ(before->reason, "restore");
  EXPECT_EQ(before->archive->save.FindKey(game::kMoney)->float_value, 300);
}

}  // namespace

namespace {

// A backup the system will not let be read now is no damaged one: the panel says so in the
// player's language, beside a damaged one, and neither can be pressed. A link that loops on
// itself stands in its place here, the one refusal of the system a test can make for every
// user (root reads past permissions).
TEST(Backups, TheSettingsPanelTellsAnUnreadableBackupFromADamagedOne) {
  struct Case {
    const char* lang;
    const char* unreadable;
    const char* damaged;
  };
  const Case cases[] = {{"en", "№3  unreadable", "№1  damaged"},
                        {"ru", "№3  не читается", "№1  повреждена"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang);
    GameHarness game(WithBackups());
    Play(game, 100);
    platform::SaveKeeper& keeper = *game.engine().services().saves;
    std::string error;
    ASSERT_TRUE(keeper.BackUpNow("timer", &error)) << error;  // №1, damaged below
    ASSERT_TRUE(keeper.BackUpNow("timer", &error)) << error;  // №2
    const std::filesystem::path folder = keeper.shelf().folder();
    const std::filesystem::path first = folder / keeper.shelf().Find(1)->file;
    std::ofstream(first, std::ios::binary | std::ios::app) << "x";  // no longer its checksum
    const std::filesystem::path loop = folder / "backup-000003-timer.tksave";
    std::filesystem::create_symlink(loop.filename(), loop);

    game.prefs().SetString(game::kLang, c.lang);
    game.Reload();
    game.Frames(1);
    game.Call("PanelsController.SetPanel", 5);
    game.Frames(1);
    ASSERT_TRUE(game.Click("SettingsPanel/BackupsButton"));
    game.Frames(1);
    EXPECT_EQ(game.TextOf("SettingsPanel/BackupsPanel/Row0/Text"), c.unreadable);
    EXPECT_EQ(game.TextOf("SettingsPanel/BackupsPanel/Row1/Text").rfind("№2  ", 0), 0u);
    EXPECT_EQ(game.TextOf("SettingsPanel/BackupsPanel/Row2/Text"), c.damaged);
    EXPECT_FALSE(game.Click("SettingsPanel/BackupsPanel/Row0"));
    EXPECT_FALSE(game.Click("SettingsPanel/BackupsPanel/Row2"));
    game.Frames(2);
    EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::symlink_status(loop)))
        << "left where it is";
  }
}

}  // namespace
