// Export and import of the whole save: an import checks every part of the incoming file before it
// touches the save, the text code carries the same file, and a clean export plays on identically
// (the backups are in backup_keeping_test.cpp).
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
#include "save_fixture.h"
#include "support/game_harness.h"

namespace {

using platform::SaveArchive;
using platform::SavedKey;
using platform::SaveSnapshot;
using testing_support::GameHarness;
using testing_support::HarnessOptions;
using testing_support::TempDir;

using save_fixture::OnDisk;
using save_fixture::Play;
using save_fixture::QuietSave;
using save_fixture::WithBackups;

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

}  // namespace
