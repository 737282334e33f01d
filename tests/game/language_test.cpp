// The language switch: the button saves the other code and reloads the scene; every text follows,
// and the reload pays no offline earnings.
#include <gtest/gtest.h>

#include <numeric>

#include "game/data/keys.h"
#include "game/data/stats_saver.h"
#include "game/shell/lang_changer.h"
#include "platform/text/number_format.h"
#include "shell_support.h"

namespace {

using game::LangChanger;
using game::StatsSaver;
using testing_support::GameHarness;
using testing_support::HarnessOptions;

constexpr const char* kLangButton = "MainScreen/LangButton";

HarnessOptions WithLang(std::string lang) {
  HarnessOptions o;
  o.before_boot = [lang](platform::PreferencesStore& p, platform::DataDirectory&) {
    p.SetString(game::kLang, lang);
  };
  return o;
}

void Switch(GameHarness& g) {
  ASSERT_TRUE(g.Tap(kLangButton));
  EXPECT_TRUE(g.state().run.lang_changed);  // until the reloaded scene has started
  g.Frames(1);                             // the reload at the end of the frame
}

double PantryTotal(GameHarness& g) {
  double sum = 0;
  for (const auto& p : g.state().catalogs._all_prods) sum += p.prod_count;
  return sum;
}

TEST(Language, SwitchesBetweenRussianAndEnglishAndEveryTextFollows) {
  GameHarness g;
  EXPECT_EQ(g.FieldText("LangChanger", "lang_text"), "RU");
  EXPECT_EQ(g.FieldText("RestartTextHandler", "bankrupt_button_text"), "Банкротство");
  const std::string ru_name = g.state().catalogs.prods_names.at(0);

  Switch(g);
  EXPECT_EQ(g.prefs().GetString(game::kLang), "en");
  EXPECT_EQ(g.FieldText("LangChanger", "lang_text"), "EN");
  EXPECT_EQ(g.FieldText("RestartTextHandler", "bankrupt_button_text"), "Bankruptcy");
  EXPECT_EQ(g.FieldText("RestartTextHandler", "upgr_sliders_text", 0), "Bonus time (+sec)");
  EXPECT_NE(g.state().catalogs.prods_names.at(0), ru_name);
  EXPECT_FALSE(g.state().run.lang_changed);  // cleared once the scene has started

  Switch(g);
  EXPECT_EQ(g.prefs().GetString(game::kLang), "ru");
  EXPECT_EQ(g.FieldText("LangChanger", "lang_text"), "RU");
  EXPECT_EQ(g.state().catalogs.prods_names.at(0), ru_name);
}

// The captions the scene is built with (bar buttons, panel titles, hints) are chosen on start too:
// each shows one language, the player's.
TEST(Language, FixedCaptionsShowOnlyThePlayersLanguage) {
  struct Caption {
    const char* path;
    const char* ru;
    const char* en;
  };
  const Caption captions[] = {
      {"MainScreen/BottomBar/OrdersButton/Text", "Заказы", "Orders"},
      {"MainScreen/BottomBar/RecipesButton/Text", "Рецепты", "Recipes"},
      {"MainScreen/BottomBar/PantryButton/Text", "Кладовая", "Pantry"},
      {"MainScreen/BottomBar/WeaponsButton/Text", "Утварь", "Tools"},
      {"MainScreen/BottomBar/HelpersButton/Text", "Помощники", "Helpers"},
      {"MainScreen/BottomBar/BankruptcyButton/Text", "Банкротство", "Bankruptcy"},
      {"CoockingPanel/SwipeHint", "⇆ меню", "⇆ menu"},
      {"WeaponsPanel/Title", "Утварь", "Tools"},
      {"PantryPanel/TitleText", "Кладовая", "Pantry"},
      {"HelpersPanel/Title", "Помощники", "Helpers"},
  };
  GameHarness g;
  for (const Caption& c : captions) EXPECT_EQ(g.TextOf(c.path), c.ru) << c.path;
  Switch(g);
  for (const Caption& c : captions) EXPECT_EQ(g.TextOf(c.path), c.en) << c.path;
  Switch(g);
  for (const Caption& c : captions) EXPECT_EQ(g.TextOf(c.path), c.ru) << c.path;
}

// Labels made of a word and a number: the word is in the player's language too.
TEST(Language, LabelsWithANumberAreInThePlayersLanguage) {
  struct Label {
    const char* component;
    const char* field;
    std::optional<std::size_t> index;
    const char* ru;
    const char* en;
  };
  const Label labels[] = {
      {"OrdersHandler", "coocking_level_text", std::nullopt, "Уровень: 1", "Level: 1"},
      {"DishesPanelInfoHandler", "page_text", std::nullopt, "Страница 1", "Page 1"},
      {"DishesPanelInfoHandler", "dish_exps_texts", 1, "2 опыт", "2 exp"},
      {"WeaponUpgradeHandler", "w_lvls_text", 0, "ур. 0", "lvl 0"},
      {"HelpersUpgradeHandler", "h_lvls_text", 0, "ур. 0", "lvl 0"},
  };
  GameHarness g;
  for (bool english : {false, true, false}) {
    for (const Label& l : labels)
      EXPECT_EQ(g.FieldText(l.component, l.field, l.index), english ? l.en : l.ru)
          << l.component << "." << l.field;
    Switch(g);
  }
}

TEST(Language, AnyCodeButEnglishSwitchesToEnglish) {
  for (const char* code : {"", "de", "EN", "ru"}) {
    SCOPED_TRACE(code);
    GameHarness g(WithLang(code));
    EXPECT_EQ(g.FieldText("LangChanger", "lang_text"), platform::AsciiUpper(code));
    Switch(g);
    EXPECT_EQ(g.prefs().GetString(game::kLang), "en");
  }
}

TEST(Language, TheReloadPaysNoOfflineEarnings) {
  HarnessOptions o;
  o.before_boot = [](platform::PreferencesStore& p, platform::DataDirectory&) {
    p.SetFloat(game::kHelpersStrength, 50);
  };
  GameHarness g(o);
  g.Relaunch(3600);  // an hour away: the helpers' work is paid once, on this start
  const double paid = PantryTotal(g);
  ASSERT_GT(paid, 0);
  EXPECT_TRUE(g.Active("Popups/OfflinePanel"));
  g.Call("TestClickOnObjectScript.ClosePanel");

  // A minute of play with the helpers hitting, an hour on the clock since the last pause, then
  // the language is switched.
  g.Wait(60, 0.5f);
  g.clock().Advance(3600);
  const double before = PantryTotal(g);
  Switch(g);
  EXPECT_EQ(PantryTotal(g), before);
  EXPECT_FALSE(g.Active("Popups/OfflinePanel"));

  // A real return later is paid again: the flag is only for the switch.
  g.Relaunch(3600);
  EXPECT_GT(PantryTotal(g), before);
  EXPECT_TRUE(g.Active("Popups/OfflinePanel"));
}

}  // namespace
