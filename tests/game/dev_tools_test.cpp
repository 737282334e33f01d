// The developer tools: in the scene only with --dev.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/data/keys.h"
#include "game/data/products_handler.h"
#include "game/data/stats_saver.h"
#include "game/shell/ah_save.h"
#include "game/shell/cheat_handler.h"
#include "game/shell/delete_player_preffs.h"
#include "game/shell/test_overflow.h"
#include "platform/ui/input_field.h"
#include "shell_support.h"

namespace {

using game::StatsSaver;
using testing_support::GameHarness;
using testing_support::HarnessOptions;

// Builds the scene with the developer tools in it. A test that also needs saved data adds its own
// before_boot hook to the returned options.
HarnessOptions Dev() {
  HarnessOptions o;
  o.scene.dev_tools = true;
  return o;
}

// Only fills in the field. Nothing is applied until GetProd runs, through its button or by name.
void Type(GameHarness& g, const char* field, const std::string& text) {
  g.Field("CheatHandler", field).GetComponent<platform::InputField>()->SetText(text);
}

bool HasOperation(GameHarness& g, std::string_view name) {
  return g.engine().scene()->FindOperation(name) != nullptr;
}

TEST(DevTools, AbsentWithoutTheDevFlag) {
  GameHarness g;
  // Components, operations and scene objects are looked up separately, because an operation can be
  // called by name without its panel being on screen.
  for (const char* c : {"CheatHandler", "DeletePlayerPreffs", "AHSave", "TestOverflow"})
    EXPECT_EQ(g.engine().scene()->FindComponent(c), nullptr) << c;
  for (const char* op : {"CheatHandler.GetProd", "DeletePlayerPreffs.DeletePlP", "TestOverflow.IncrA"})
    EXPECT_FALSE(HasOperation(g, op)) << op;
  EXPECT_EQ(g.TryObject("Popups/DevPanel"), nullptr);
  EXPECT_EQ(g.TryObject("Popups/DevToggle"), nullptr);
  // The D key wipes nothing.
  g.prefs().SetFloat(game::kMoney, 77);
  g.Key("d");
  // Gives a key handler frames to run in, so an unchanged balance of 77 means something.
  g.Frames(2);
  EXPECT_EQ(g.prefs().GetFloat(game::kMoney), 77.0f);
  // Nor is a sample file ever written.
  g.Relaunch();
  EXPECT_FALSE(g.files().Exists("Bram.json"));
}

TEST(DevTools, PanelSpeaksThePlayersLanguage) {
  for (const char* lang : {"ru", "en"}) {
    SCOPED_TRACE(lang);
    const bool en = std::string(lang) == "en";
    HarnessOptions o = Dev();
    // The language has to be stored before the scene starts, because the labels are worded then.
    o.before_boot = [lang](platform::PreferencesStore& p, platform::DataDirectory&) {
      p.SetString(game::kLang, lang);
    };
    GameHarness g(o);
    EXPECT_EQ(g.TextOf("Popups/DevPanel/Title"),
              en ? "Developer tools" : "Инструменты разработчика");
    EXPECT_EQ(g.TextOf("Popups/DevPanel/GetProdButton/Text"),
              en ? "Get product" : "Получить продукт");
    EXPECT_EQ(g.TextOf("Popups/DevPanel/DeletePlPButton/Text"),
              en ? "Delete every saved key" : "Удалить все сохранённые ключи");
    auto* count = g.Object("Popups/DevPanel/ProdCountField").GetComponent<platform::InputField>();
    EXPECT_EQ(count->placeholder, en ? "amount" : "количество");
  }
}

TEST(DevTools, ToggleOpensAndClosesThePanel) {
  GameHarness g(Dev());
  EXPECT_FALSE(g.Active("Popups/DevPanel"));
  ASSERT_TRUE(g.Tap("Popups/DevToggle"));
  EXPECT_TRUE(g.Active("Popups/DevPanel"));
  ASSERT_TRUE(g.Tap("Popups/DevToggle"));  // still above the open panel
  EXPECT_FALSE(g.Active("Popups/DevPanel"));
}

TEST(DevTools, GetProdGrantsUnitsInMemoryOnly) {
  GameHarness g(Dev());
  // The starting count is read rather than assumed, so the checks below compare against it.
  const double flour = g.state().catalogs._all_prods[3].prod_count;
  g.Tap("Popups/DevToggle");
  Type(g, "prod_id_field", "3");
  Type(g, "prod_count_field", "50");
  ASSERT_TRUE(g.Tap("Popups/DevPanel/GetProdButton"));
  EXPECT_EQ(g.state().catalogs._all_prods[3].prod_count, flour + 50);
  // A negative amount takes units away: +50 and then -20 leaves 30 above the start.
  Type(g, "prod_count_field", "-20");
  g.Call("CheatHandler.GetProd");
  EXPECT_EQ(g.state().catalogs._all_prods[3].prod_count, flour + 30);

  // Bad input changes nothing.
  struct Case {
    // The fields stay text so the rows can hold input that is no valid whole number: empty, a
    // letter, a fraction, a leading space, an exponent, or an id too long for 32 bits. Ids 28 and
    // -1 are well formed but refused.
    const char* id;
    const char* n;
  } bad[] = {{"", "5"},  {"3", ""},     {"x", "5"},          {"3", "5.5"}, {"28", "5"},
             {"-1", "5"}, {"3", " 5"}, {"99999999999", "1"}, {"3", "1e3"}};
  for (const Case& c : bad) {
    Type(g, "prod_id_field", c.id);
    Type(g, "prod_count_field", c.n);
    g.Call("CheatHandler.GetProd");
    EXPECT_EQ(g.state().catalogs._all_prods[3].prod_count, flour + 30) << c.id << " " << c.n;
  }
  // The record was never saved: a restart brings the old count back.
  g.Relaunch();
  EXPECT_EQ(g.state().catalogs._all_prods[3].prod_count, flour);
}

TEST(DevTools, DeletePlPWipesEveryKeyAndKeepsTheFiles) {
  GameHarness g(Dev());
  g.state().catalogs._all_prods[2].prod_count = 40;
  // Puts the 40 in the product's own file, outside the key store that the button wipes.
  game::ProductsHandler::SaveProdData(g.files(), g.state().catalogs._all_prods[2]);
  g.prefs().SetString(game::kLang, "en");
  g.prefs().SetFloat(game::kMoney, 500);
  g.Tap("Popups/DevToggle");
  ASSERT_TRUE(g.Tap("Popups/DevPanel/DeletePlPButton"));
  g.Frames(1);
  EXPECT_EQ(g.prefs().GetString(game::kLang), "ru");  // created again by the new scene
  // The 500 is gone and the balance starts from its default of 0.
  EXPECT_EQ(g.prefs().GetFloat(game::kMoney), 0.0f);
  EXPECT_EQ(g.state().catalogs._all_prods[2].prod_count, 40);  // read back from its file
}

TEST(DevTools, IncrAWrapsAfter255) {
  GameHarness g(Dev());
  // Drops what was logged during the start, so only the lines of the six calls are collected.
  g.TakeLog();
  // The counter starts at 250: the first call logs 251, the fifth 255, and the sixth wraps to 0 as
  // an unsigned 8-bit value does.
  for (int i = 0; i < 6; ++i) g.Call("TestOverflow.IncrA");
  std::vector<std::string> lines;
  for (const auto& l : g.TakeLog())
    if (l.rfind("A = ", 0) == 0) lines.push_back(l);
  EXPECT_EQ(lines, (std::vector<std::string>{"A = 251", "A = 252", "A = 253", "A = 254",
                                             "A = 255", "A = 0"}));
}

TEST(DevTools, SampleSaveIsWrittenAtPauseAndReadOnTheNextStart) {
  GameHarness g(Dev());
  // Starting the game does not create the file; the pause below does.
  EXPECT_FALSE(g.files().Exists("Bram.json"));
  EXPECT_EQ(g.Get<game::AHSave>().path, (g.data_dir() / "Bram.json").string());
  g.Pause(true);
  // value_or turns a missing file into an empty string, so the comparison fails instead of reading
  // an empty optional.
  EXPECT_EQ(g.files().Read("Bram.json").value_or(""), R"({"name":"Bram","age":20})");
  // Resuming must not read the file back, so the greeting may appear only after the relaunch.
  g.Pause(false);
  EXPECT_FALSE(g.LogContains("Добро пожаловать"));
  g.Relaunch();
  EXPECT_TRUE(g.LogContains("Добро пожаловать: Bram\nВаш возраст: 20"));
  // The loaded record does not land in sv2, which holds another name than the file.
  EXPECT_EQ(g.Get<game::AHSave>().sv2.name, "Tomas");
}

TEST(DevTools, ADamagedSampleFileIsPutAside) {
  HarnessOptions o = Dev();
  o.before_boot = [](platform::PreferencesStore&, platform::DataDirectory& files) {
    // Well-formed JSON with the wrong type: age is a string where the game writes a number.
    files.ReplaceAtomically("Bram.json", R"({"name":"Bram","age":"twenty"})");
  };
  GameHarness g(o);
  EXPECT_FALSE(g.LogContains("Добро пожаловать"));
  // The unreadable age leaves the default of 20 in place.
  EXPECT_EQ(g.Get<game::AHSave>().sv.age, 20);
  EXPECT_TRUE(g.files().Exists("Bram.json.corrupt"));
  // With the damaged file moved to the .corrupt name, the next pause writes a good one under the
  // usual name.
  g.Pause(true);
  EXPECT_EQ(g.files().Read("Bram.json").value_or(""), R"({"name":"Bram","age":20})");
}

}  // namespace
