// Backups, export and import of the whole save: the schedule and rotation of the rolling backups,
// the slot kept before a bankruptcy, restoring one and undoing that, and an import that checks
// every part of the incoming file before it touches the save.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "game/data/keys.h"
#include "game/data/save_check.h"
#include "game/data/stats_saver.h"
#include "game/shell/backup_schedule.h"
#include "game/shell/save_code.h"
#include "game/shell/save_warning.h"
#include "kitchen_helpers.h"
#include "platform/save/save_archive.h"
#include "platform/text/base64.h"
#include "support/game_harness.h"

namespace {

using platform::SaveArchive;
using platform::SavedKey;
using platform::SaveSnapshot;
using testing_support::GameHarness;
using testing_support::HarnessOptions;
using testing_support::TempDir;

HarnessOptions WithBackups() {
  HarnessOptions o;
  o.backups = true;
  return o;
}

// A save with some progress: products broken, money, a level, stock of a dish.
void Play(GameHarness& game, float money = 12345) {
  for (int i = 0; i < 40; ++i) game.TapProduct();
  game.Frames(30);
  game.prefs().SetFloat(game::kMoney, money);
  game.prefs().SetInt(game::kHatLevel, 3);
  game.prefs().SetFloat(game::kHatLevelExp, 7.123457f);  // a float that only exact digits keep
  kitchen_test::SetStock(game, 4, 17);
  game.files().Flush();
}

// The save as it is on disk: the store and the files opened afresh, as a new process would.
SaveSnapshot OnDisk(const std::filesystem::path& dir) {
  platform::DebugLog log(platform::LogLevel::Off);
  platform::DataDirectory files(dir, log);
  auto prefs = platform::SqlitePreferencesStore::Open(dir / "prefs.sqlite3", log);
  return platform::DirectorySaveAccess(*prefs, files).Take();
}

// The save, and the services to back it up and replace it, with no game running (what the save
// commands work on).
struct QuietSave {
  explicit QuietSave(const std::filesystem::path& dir)
      : files(dir, log),
        prefs(platform::SqlitePreferencesStore::Open(dir / "prefs.sqlite3", log)),
        access(*prefs, files),
        shelf(dir, log),
        keeper(access, shelf, clock, game::CheckSave) {}
  platform::DebugLog log{platform::LogLevel::Off};
  platform::FakeClock clock;
  platform::DataDirectory files;
  std::unique_ptr<platform::SqlitePreferencesStore> prefs;
  platform::DirectorySaveAccess access;
  platform::BackupShelf shelf;
  platform::SaveKeeper keeper;
};

SaveArchive Decode(const std::string& bytes) {
  std::string error;
  auto archive = platform::DecodeSaveArchive(bytes, &error);
  EXPECT_TRUE(archive) << error;
  return archive.value_or(SaveArchive{});
}

// An export with one change made to its save, written back with a good checksum.
std::function<std::string(std::string)> Edited(std::function<void(SaveSnapshot&)> edit) {
  return [edit](std::string bytes) {
    SaveArchive archive = Decode(bytes);
    edit(archive.save);
    archive.save.Sort();
    return platform::EncodeSaveArchive(archive);
  };
}

void SetKey(SaveSnapshot& s, SavedKey key) {
  std::erase_if(s.keys, [&](const SavedKey& k) { return k.name == key.name; });
  s.keys.push_back(std::move(key));
}

void SetFile(SaveSnapshot& s, const std::string& name, std::string content) {
  std::erase_if(s.files, [&](const platform::SavedFile& f) { return f.name == name; });
  s.files.push_back({name, std::move(content)});
}

TEST(SaveImport, EveryDamagedFileIsRefusedAndTheSaveStaysAsItWas) {
  struct Case {
    const char* what;
    std::function<std::string(std::string)> damage;
    const char* says;  // a piece of the one line that refuses it
  };
  const std::vector<Case> cases = {
      {"bad checksum", [](std::string b) { b[b.size() / 2] ^= 0x01; return b; }, "checksum"},
      {"newer version",
       [](std::string b) { return b.replace(b.find(" 1 "), 3, " 2 "); }, "newer version"},
      {"truncated", [](std::string b) { return b.substr(0, b.size() - 100); }, "truncated"},
      {"extra junk", [](std::string b) { return b + "junk"; }, "extra data"},
      {"not a save", [](std::string) { return std::string("{\"Money\": 1}"); }, "not a Tap Kitchen save"},
      {"empty", [](std::string) { return std::string(); }, "not a Tap Kitchen save"},
      {"wrong type", Edited([](SaveSnapshot& s) { SetKey(s, SavedKey::Float("HatLevel", 3)); }),
       "\"HatLevel\" is a float, not an int"},
      {"level out of range", Edited([](SaveSnapshot& s) { SetKey(s, SavedKey::Int("HatLevel", 99)); }),
       "\"HatLevel\" is 99"},
      {"upgrade past its top",
       Edited([](SaveSnapshot& s) { SetKey(s, SavedKey::Float("RestartUpgrade_1", 41)); }),
       "RestartUpgrade_1"},
      {"shown product one past the last (28 products: 0 to 27)",
       Edited([](SaveSnapshot& s) { SetKey(s, SavedKey::Int("ProdToShow", 28)); }),
       "\"ProdToShow\" is 28, not from 0 to 27"},
      {"money not finite",
       Edited([](SaveSnapshot& s) { SetKey(s, SavedKey::Float("Money", INFINITY)); }), "Money"},
      {"unknown language", Edited([](SaveSnapshot& s) { SetKey(s, SavedKey::Text("Lang", "de")); }),
       "Lang"},
      {"missing file",
       Edited([](SaveSnapshot& s) {
         std::erase_if(s.files, [](const auto& f) { return f.name == "product_3.json"; });
       }),
       "has no product_3.json"},
      {"record that does not parse", Edited([](SaveSnapshot& s) { SetFile(s, "dish_5.json", "{\"dish_id\":"); }),
       "dish_5.json"},
      {"another record's id",
       Edited([](SaveSnapshot& s) { SetFile(s, "dish_5.json", s.FindFile("dish_6.json")->content); }),
       "dish_5.json holds the record of 6"},
      {"negative count",
       Edited([](SaveSnapshot& s) {
         SetFile(s, "product_2.json",
                 "{\"prod_type\":0,\"prod_level\":0,\"prod_id\":2,\"is_prod_opened\":true,"
                 "\"prod_count\":-5,\"times_mined\":0}");
       }),
       "negative count"},
      {"empty order", Edited([](SaveSnapshot& s) {
         SetFile(s, "order.json", "{\"dish_ids\":[],\"needed_num_of_every_dish\":[]}");
       }), "order.json"},
      {"a file outside the data directory",
       Edited([](SaveSnapshot& s) { SetFile(s, "../outside.json", "{}"); }), "does not know"},
  };

  GameHarness game(WithBackups());
  Play(game);
  const std::string good = game.saves().ExportFile();
  const std::filesystem::path dir = game.data_dir();
  // The save to import into: another one, so that a wrong import would show.
  TempDir other;
  {
    GameHarness target(other.path() / "data", {});
    Play(target, 777);
  }
  const SaveSnapshot before = OnDisk(other.path() / "data");
  ASSERT_FALSE(before.keys.empty());
  for (const Case& c : cases) {
    QuietSave target(other.path() / "data");
    std::string error;
    EXPECT_FALSE(target.keeper.ImportFile(c.damage(good), &error)) << c.what;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << c.what << ": one line";
    EXPECT_TRUE(target.shelf.List().empty()) << c.what << ": nothing backed up, nothing changed";
    EXPECT_EQ(OnDisk(other.path() / "data"), before) << c.what;
  }
  // The same file undamaged goes in, after a backup of the save it replaces.
  QuietSave target(other.path() / "data");
  std::string error;
  ASSERT_TRUE(target.keeper.ImportFile(good, &error)) << error;
  EXPECT_EQ(OnDisk(other.path() / "data"), Decode(good).save);
  ASSERT_EQ(target.shelf.List().size(), 1u);
  EXPECT_EQ(target.shelf.List()[0].archive->save, before);
}

TEST(SaveImport, TheTextCodeCarriesTheSameFileAndTheSameChecks) {
  GameHarness game(WithBackups());
  Play(game);
  const std::string code = game.saves().ExportCode();
  // The same bytes as the file (the clock has not moved between the two).
  ASSERT_EQ(platform::Base64Decode(code).value_or(""), game.saves().ExportFile());
  TempDir other;
  {
    QuietSave target(other.path());
    std::string error;
    // Pasted with line breaks, as a chat or a notes app may wrap it.
    std::string wrapped;
    for (std::size_t i = 0; i < code.size(); i += 76) wrapped += code.substr(i, 76) + "\n";
    ASSERT_TRUE(target.keeper.ImportCode(wrapped, &error)) << error;
    EXPECT_FALSE(target.keeper.ImportCode("not a code!", &error));
    EXPECT_NE(error.find("not a save code"), std::string::npos) << error;
    EXPECT_FALSE(target.keeper.ImportCode(code.substr(0, code.size() / 2), &error));
  }
  EXPECT_EQ(OnDisk(other.path()), Decode(game.saves().ExportFile()).save);
}

TEST(SaveImport, APastedCodeReplacesTheSaveOfTheRunningGameAtTheNextReload) {
  std::string code;
  {
    GameHarness from(WithBackups());
    Play(from, 31337);
    code = game::SaveCodeOf(from.Get<game::SaveWarning>());
  }
  GameHarness game(WithBackups());
  Play(game, 5);
  auto& any = game.Get<game::SaveWarning>();
  const auto truncated = game::ImportSaveCode(any, game.state(), code.substr(0, code.size() - 8));
  ASSERT_TRUE(truncated);
  EXPECT_NE(truncated->detail.find("the code is truncated"), std::string::npos) << truncated->detail;
  EXPECT_EQ(truncated->problem, platform::SaveProblem::kIncomplete);
  const auto refused = game::ImportSaveCode(any, game.state(), "AAAA" + code);
  ASSERT_TRUE(refused);
  EXPECT_EQ(game.prefs().GetFloat(game::kMoney), 5);

  ASSERT_EQ(game::ImportSaveCode(any, game.state(), code), std::nullopt);
  game.Frames(3);  // the reload, and frames of the scene on the new save
  EXPECT_EQ(game.prefs().GetFloat(game::kMoney), 31337);
  EXPECT_EQ(game.Get<game::SaveWarning>().prefs().GetInt(game::kHatLevel), 3);
  EXPECT_EQ(game.state().catalogs._all_dishes[4].dish_count, 17) << "the catalogs read the new save";
  game.saves().shelf().Wait();
  const auto listed = game.saves().shelf().List();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].reason, "import");
  EXPECT_EQ(listed[0].archive->save.FindKey(game::kMoney)->float_value, 5);
}

// The settings panel's two buttons: the code goes to the clipboard and comes back from it, between
// two games as between two machines; a code that is damaged on the way changes nothing.
TEST(SaveCode, CopiedFromTheSettingsAndPastedIntoAnotherGameReplacesItsSave) {
  std::string code;
  {
    GameHarness from(WithBackups());
    Play(from, 31337);
    from.Call("PanelsController.SetPanel", 5);
    from.Frames(1);
    ASSERT_TRUE(from.Click("SettingsPanel/CopySaveCodeButton"));
    EXPECT_EQ(from.TextOf("SettingsPanel/SaveCodeText"), "Код сохранения скопирован");
    code = from.engine().clipboard().GetText();
    ASSERT_FALSE(code.empty());
  }
  GameHarness game(WithBackups());
  Play(game, 5);
  game.prefs().SetString(game::kLang, "en");
  game.Reload();
  game.Frames(1);
  game.Call("PanelsController.SetPanel", 5);
  game.Frames(1);

  struct Case {
    std::string clipboard;
    std::string said;
  };
  const Case refused[] = {
      {"", "The clipboard holds no save code"},
      {" \n\t ", "The clipboard holds no save code"},
      {code.substr(0, code.size() - 8), "The code is incomplete: copy it again"},
      {"AAAA" + code, "This is not a save code"},
  };
  for (const Case& c : refused) {
    game.engine().clipboard().SetText(c.clipboard);
    ASSERT_TRUE(game.Click("SettingsPanel/PasteSaveCodeButton"));
    game.Frames(2);
    EXPECT_EQ(game.TextOf("SettingsPanel/SaveCodeText"), c.said);
    EXPECT_FALSE(game.Active("SettingsPanel/PasteConfirm")) << "nothing to confirm";
    EXPECT_EQ(game.prefs().GetFloat(game::kMoney), 5) << "a refused code changes nothing";
  }

  // A good code asks first: it replaces the whole game. "Cancel" keeps the game as it is.
  game.engine().clipboard().SetText("\n" + code + "\n");  // as it comes out of a note
  ASSERT_TRUE(game.Click("SettingsPanel/PasteSaveCodeButton"));
  game.Frames(3);
  ASSERT_TRUE(game.Active("SettingsPanel/PasteConfirm"));
  EXPECT_EQ(game.TextOf("SettingsPanel/PasteConfirm/Title"), "Replace the whole game?");
  EXPECT_EQ(game.prefs().GetFloat(game::kMoney), 5) << "not before the player says yes";
  ASSERT_TRUE(game.Click("SettingsPanel/PasteConfirm/CancelButton"));
  game.Frames(3);
  EXPECT_FALSE(game.Active("SettingsPanel/PasteConfirm"));
  EXPECT_EQ(game.TextOf("SettingsPanel/SaveCodeText"), "Nothing changed");
  EXPECT_EQ(game.prefs().GetFloat(game::kMoney), 5);

  ASSERT_TRUE(game.Click("SettingsPanel/PasteSaveCodeButton"));
  game.Frames(1);
  ASSERT_TRUE(game.Click("SettingsPanel/PasteConfirm/ReplaceButton"));
  game.Frames(3);
  EXPECT_EQ(game.prefs().GetFloat(game::kMoney), 31337);
  EXPECT_EQ(game.prefs().GetInt(game::kHatLevel), 3);
  // The pasted save starts as a new start does, and the settings say that it worked.
  EXPECT_TRUE(game.Active("SettingsPanel"));
  EXPECT_FALSE(game.Active("SettingsPanel/PasteConfirm"));
  EXPECT_EQ(game.TextOf("SettingsPanel/SaveCodeText"), "Вставленное сохранение загружено")
      << "in the language of the save now played";
  game.Reload();
  game.Frames(1);
  EXPECT_EQ(game.TextOf("SettingsPanel/SaveCodeText"), "") << "said once";
}

// Each kind of refused code is named in words the player can act on, in both languages, never
// with the details (which go to the log).
TEST(SaveCode, ARefusedCodeSaysWhatIsWrongInThePlayersLanguage) {
  std::string code, newer, unfit;
  {
    GameHarness from(WithBackups());
    Play(from, 31337);
    const std::string file = from.saves().ExportFile();
    code = platform::Base64Encode(file);
    // The same save from a later format: its header says so (the checksum covers the body).
    std::string later = file;
    later.replace(later.find(" 1 "), 3, " 7 ");
    newer = platform::Base64Encode(later);
    // A sound archive whose level the game cannot have.
    SaveArchive archive = Decode(file);
    for (auto& key : archive.save.keys)
      if (key.name == game::kHatLevel) key.int_value = 99;
    unfit = platform::Base64Encode(platform::EncodeSaveArchive(archive));
  }
  std::string damaged = code;
  damaged[damaged.size() / 2] = damaged[damaged.size() / 2] == 'A' ? 'B' : 'A';
  struct Case {
    std::string code;
    const char* en;
    const char* ru;
  };
  const Case cases[] = {
      {"hello, world", "This is not a save code", "Это не код сохранения"},
      {platform::Base64Encode("{\"keys\": []}"), "This is not a save code", "Это не код сохранения"},
      {code.substr(0, code.size() / 2), "The code is incomplete: copy it again",
       "Код неполный: скопируйте его ещё раз"},
      {code.substr(0, 13), "The code is incomplete: copy it again",
       "Код неполный: скопируйте его ещё раз"},
      {damaged, "The code is damaged", "Код повреждён"},
      {newer, "The code is from a newer version of the game: update the game first",
       "Код из более новой версии игры: сначала обновите игру"},
      {unfit, "The code does not fit this game", "Код не подходит к этой игре"},
  };
  for (const char* lang : {"en", "ru"}) {
    GameHarness game(WithBackups());
    Play(game, 5);
    game.prefs().SetString(game::kLang, lang);
    game.Reload();
    game.Frames(1);
    game.Call("PanelsController.SetPanel", 5);
    game.Frames(1);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.en);
      game.engine().clipboard().SetText(c.code);
      ASSERT_TRUE(game.Click("SettingsPanel/PasteSaveCodeButton"));
      game.Frames(1);
      EXPECT_EQ(game.TextOf("SettingsPanel/SaveCodeText"), std::string(lang) == "en" ? c.en : c.ru);
      EXPECT_FALSE(game.Active("SettingsPanel/PasteConfirm"));
      EXPECT_EQ(game.prefs().GetFloat(game::kMoney), 5);
    }
    EXPECT_TRUE(game.LogContains("save code refused: the code ")) << "the details are logged";
  }
}

TEST(SaveImport, ACleanExportPlaysOnIdenticallyInANewDataDirectory) {
  TempDir first, second;
  platform::LocalTime left_at;
  std::string exported;
  {
    GameHarness game(first.path(), WithBackups());
    Play(game);
    game.Relaunch(0);  // quit as a player would
    exported = game.saves().ExportFile();
    left_at = game.clock().Now();
  }
  {
    QuietSave target(second.path());
    std::string error;
    ASSERT_TRUE(target.keeper.ImportFile(exported, &error)) << error;
  }
  // Two new processes, one on each save, at the same moment with the same seed and inputs.
  std::vector<SaveSnapshot> after;
  for (const auto* dir : {&first, &second}) {
    HarnessOptions o;
    o.boot = false;
    GameHarness game(dir->path(), o);
    game.clock().Set(left_at);
    game.Boot();
    for (int i = 0; i < 60; ++i) game.TapProduct();
    game.Wait(30, 0.5f);
    game.Relaunch(60);
    game.Frames(10);
    game.files().Flush();
    after.push_back(OnDisk(dir->path()));
  }
  EXPECT_EQ(after[0], after[1]);
}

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
