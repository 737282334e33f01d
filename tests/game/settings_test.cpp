// The settings panel (sound, language, notation, statistics), the first start's language and the
// hint on a new save.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "game/data/keys.h"
#include "game/data/stats_saver.h"
#include "game/economy/money_handler.h"
#include "game/product_target/test_click_on_object_script.h"
#include "game/shell/first_language.h"
#include "game/shell/settings_handler.h"
#include "game/shell/statistics.h"
#include "platform/media/audio_source.h"
#include "platform/prefs/sqlite_preferences_store.h"
#include "support/game_harness.h"

namespace {

using testing_support::GameHarness;
using testing_support::SavedKeys;
using Prefs = platform::PreferencesStore;

TEST(FirstLanguage, ComesFromTheFirstLocaleVariableSet) {
  struct Case {
    const char* lc_all;
    const char* lc_messages;
    const char* lang;
    const char* expected;
  };
  const Case cases[] = {
      {"", "", "ru_RU.UTF-8", "ru"},
      {"", "", "ru", "ru"},
      {"", "", "ru.UTF-8", "ru"},  // a language and a codeset, no territory
      {"", "", "ru@latin", "ru"},
      {"", "", "ru-RU", "ru"},
      {"", "", "RU_ru", "ru"},
      {"", "", "en_US.UTF-8", "en"},
      {"", "", "de_DE.UTF-8", "en"},
      {"", "", "C", "en"},
      {"", "", "", "en"},
      {"", "", "rus", "en"},              // not a Russian locale name
      {"", "", "ru_UA.UTF-8@euro", "ru"},
      {"", "en_GB.UTF-8", "ru_RU.UTF-8", "en"},  // LC_MESSAGES before LANG
      {"ru_RU.UTF-8", "en_GB.UTF-8", "en_US", "ru"},  // LC_ALL before both
      {"C.UTF-8", "", "ru_RU.UTF-8", "en"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(game::LanguageOfLocale(game::DesktopLocale(c.lc_all, c.lc_messages, c.lang)), c.expected)
        << c.lc_all << " | " << c.lc_messages << " | " << c.lang;
}

TEST(FirstLanguage, OnlyWhenNoLanguageIsSaved) {
  testing_support::TempDir dir;
  platform::DebugLog log;
  auto prefs = platform::SqlitePreferencesStore::Open(dir.path() / "prefs.sqlite3", log);
  ASSERT_TRUE(prefs);
  game::ChooseFirstLanguage(*prefs, "en_US.UTF-8");
  EXPECT_EQ(prefs->GetString(game::kLang), "en");
  game::ChooseFirstLanguage(*prefs, "ru_RU.UTF-8");
  EXPECT_EQ(prefs->GetString(game::kLang), "en");  // the player's choice stays
}

// Everything the statistics count, played for real, then a bankruptcy: they all stay.
TEST(Statistics, CountWhatHappensAndSurviveABankruptcy) {
  GameHarness g(SavedKeys([](Prefs& p) {
    p.SetFloat(game::kClickStrength, 1e6f);  // every tap breaks the product
    p.SetFloat(game::kDishesCoocked, 50);
  }));
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(g.TapProduct());
  g.Frames(1);
  g.Get<game::MoneyHandler>().IncrMoney(40);
  g.Get<game::MoneyHandler>().IncrMoney(-15);  // spending earns nothing
  auto& p = g.prefs();
  EXPECT_EQ(p.GetInt(game::kStatTaps), 5);
  EXPECT_EQ(p.GetInt(game::kStatProductsBroken), 5);
  EXPECT_GE(p.GetFloat(game::kStatDrops), 5);
  EXPECT_EQ(p.GetFloat(game::kStatMoneyEarned), 40);
  g.Wait(12);  // the time played is saved every ten seconds
  EXPECT_GE(p.GetFloat(game::kStatTimePlayed), 10);

  auto value = [&p](const std::string& key) {
    return *p.TypeOf(key) == platform::PrefType::Int ? std::to_string(p.GetInt(key))
                                                     : std::to_string(p.GetFloat(key));
  };
  std::map<std::string, std::string> before;
  for (const std::string& key : p.Keys())
    if (key.rfind("Stat", 0) == 0) before[key] = value(key);
  EXPECT_GE(before.size(), 5u);
  g.Call("RestartUpgradeHandler.OkButton");
  g.Frames(2);
  EXPECT_EQ(p.GetFloat(game::kMoney), 0);  // the run is gone
  EXPECT_EQ(p.GetInt(game::kStatBankruptcies), 1);
  for (const auto& [key, saved] : before) {
    if (key == game::kStatBankruptcies || key == game::kStatTimePlayed) continue;
    EXPECT_EQ(value(key), saved) << key;
  }
  EXPECT_GE(p.GetFloat(game::kStatTimePlayed), 10);
  // And on the panel, in words.
  g.Call("PanelsController.SetPanel", game::SettingsHandler::kPanelIndex);
  g.Frames(1);
  const std::string text = g.TextOf("SettingsPanel/StatisticsText");
  EXPECT_NE(text.find("Нажатий: 5"), std::string::npos) << text;
  EXPECT_NE(text.find("Банкротств: 1"), std::string::npos) << text;
}

// A scene reload (here a notation change, under ten seconds after the start) keeps the time not
// saved yet: the time played never goes back.
TEST(Statistics, TimePlayedSurvivesEveryReload) {
  GameHarness g;
  g.Call("TestClickOnObjectScript.ClosePanel");
  g.Wait(7);
  ASSERT_TRUE(g.Tap("MainScreen/SettingsButton"));
  ASSERT_TRUE(g.Tap("SettingsPanel/NotationButton"));
  g.Frames(2);
  EXPECT_GE(g.prefs().GetFloat(game::kStatTimePlayed), 7);
  g.Wait(2);
  g.Call("RestartUpgradeHandler.OkButton");  // a bankruptcy reloads the scene too
  g.Frames(2);
  EXPECT_GE(g.prefs().GetFloat(game::kStatTimePlayed), 9);
  EXPECT_LT(g.prefs().GetFloat(game::kStatTimePlayed), 10) << "each second counted once";
}

// The values are grouped by thousands (no-break spaces in Russian) and never need an exponent.
TEST(Statistics, ValuesAreGroupedByThousands) {
  for (const char* lang : {"en", "ru"}) {
    GameHarness g(SavedKeys([lang](Prefs& p) {
      p.SetString(game::kLang, lang);
      p.SetInt(game::kStatTaps, 1234567);
      p.SetFloat(game::kStatDrops, 1e30f);
      p.SetInt(game::kStatCrits, 999);
    }));
    const std::string text = g.Get<game::StatisticsHandler>().StatisticsText();
    const bool en = std::string(lang) == "en";
    EXPECT_NE(text.find(en ? "Taps: 1,234,567" : "Нажатий: 1\u00A0234\u00A0567"), std::string::npos)
        << text;
    EXPECT_NE(text.find(en ? "Crits: 999\n" : "ударов: 999\n"), std::string::npos) << text;
    EXPECT_NE(text.find(en ? "Drops: 1,000,000,015,047,466,219,876,688,855,040"
                           : "продуктов: 1\u00A0000\u00A0000\u00A0015"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("E+"), std::string::npos) << text;
  }
}

// Money is "coins" and the offline work the helpers', as everywhere else in the game.
TEST(Statistics, TheLinesNameCoinsAndHelpersAsTheGameDoes) {
  struct Case {
    const char* lang;
    const char* coins;
    const char* offline;
  };
  for (const Case& c : {Case{"en", "\nCoins earned in all: 12,345\n", "\nProducts the helpers collected offline: 3"},
                        Case{"ru", "\nЗаработано монет: 12\u00A0345\n", "\nПродуктов помощники собрали без вас: 3"}}) {
    GameHarness g(SavedKeys([&c](Prefs& p) {
      p.SetString(game::kLang, c.lang);
      p.SetFloat(game::kStatMoneyEarned, 12345);
      p.SetFloat(game::kStatOfflineUnits, 3);
    }));
    const std::string text = g.Get<game::StatisticsHandler>().StatisticsText();
    EXPECT_NE(text.find(c.coins), std::string::npos) << text;
    EXPECT_NE(text.find(c.offline), std::string::npos) << text;
  }
}

TEST(Statistics, TapsOnAnOpenPanelAreNotCounted) {
  GameHarness g;
  g.Call("PanelsController.SetPanel", game::SettingsHandler::kPanelIndex);
  g.Object("MainScreen/Product").GetComponent<game::TestClickOnObjectScript>()->OnPointerClick();
  EXPECT_EQ(g.prefs().GetInt(game::kStatTaps), 0);
}

// The notation button cycles plain, short, scientific; each change rebuilds the labels with the
// panel still open, and that reload pays no offline earnings.
TEST(Settings, NotationButtonCyclesAndKeepsThePanelOpen) {
  GameHarness g(SavedKeys([](Prefs& p) {
    p.SetFloat(game::kMoney, 2.5e6f);
    p.SetFloat(game::kHelpersStrength, 50);
  }));
  g.Call("TestClickOnObjectScript.ClosePanel");
  ASSERT_TRUE(g.Tap("MainScreen/SettingsButton"));
  ASSERT_TRUE(g.Active("SettingsPanel"));
  const char* expected[] = {"2,5\u00A0млн", "2.5e6", "2500000"};
  const char* saved[] = {"short", "scientific", "plain"};
  for (int i = 0; i < 3; ++i) {
    g.clock().Advance(3600);  // an hour on the clock: still no absence to pay
    ASSERT_TRUE(g.Tap("SettingsPanel/NotationButton"));
    g.Frames(2);
    EXPECT_EQ(g.prefs().GetString(game::kNotation), saved[i]);
    EXPECT_EQ(g.FieldText("MoneyHandler", "money_text"), expected[i]);
    EXPECT_TRUE(g.Active("SettingsPanel"));
    EXPECT_FALSE(g.Active("Popups/OfflinePanel"));
  }
  // The language from the panel: the same reload, the panel open again, in English.
  ASSERT_TRUE(g.Tap("SettingsPanel/LanguageButton"));
  g.Frames(2);
  EXPECT_EQ(g.prefs().GetString(game::kLang), "en");
  EXPECT_TRUE(g.Active("SettingsPanel"));
  EXPECT_EQ(g.TextOf("SettingsPanel/LanguageButton/Text"), "Language: English");
  // A new process starts with the panel closed.
  g.Relaunch(0);
  EXPECT_FALSE(g.Active("SettingsPanel"));
}

TEST(Settings, SoundOffMutesTheTapAndIsSaved) {
  GameHarness g;
  auto muted = [&g] {
    return g.Object("MainScreen/Product").GetComponent<platform::AudioSource>()->muted;
  };
  EXPECT_FALSE(muted());
  EXPECT_EQ(g.TextOf("SettingsPanel/SoundButton/Text"), "Звук: вкл.");
  g.Call("SettingsHandler.ToggleSound");
  EXPECT_TRUE(muted());
  EXPECT_EQ(g.TextOf("SettingsPanel/SoundButton/Text"), "Звук: выкл.");
  g.Relaunch(0);
  EXPECT_EQ(g.prefs().GetInt(game::kSoundOn), 0);
  EXPECT_TRUE(muted());
  g.Call("SettingsHandler.ToggleSound");
  EXPECT_FALSE(muted());
}

// The effects' setting: it shows what the effects do now (the system's wish while the player has
// chosen nothing), a press turns it the other way and saves the choice, in either language.
TEST(Settings, TheEffectsButtonTogglesStillMarksAndIsSaved) {
  struct Case {
    const char* lang;
    bool system_reduces_motion;
    const char* shown;
    const char* after;
    int saved;
  };
  const Case cases[] = {
      {"ru", false, "Эффекты: в движении", "Эффекты: без движения", 1},
      {"en", false, "Effects: moving", "Effects: still", 1},
      {"ru", true, "Эффекты: без движения", "Эффекты: в движении", 0},
      {"en", true, "Effects: still", "Effects: moving", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lang) + (c.system_reduces_motion ? ", the system asks" : ""));
    testing_support::HarnessOptions o = SavedKeys([&](Prefs& p) { p.SetString(game::kLang, c.lang); });
    o.scene.system_reduces_motion = c.system_reduces_motion;
    GameHarness g(o);
    EXPECT_EQ(g.TextOf("SettingsPanel/MotionButton/Text"), c.shown);
    EXPECT_FALSE(g.prefs().HasKey(game::kReduceMotion));
    g.Call("SettingsHandler.ToggleMotion");
    EXPECT_EQ(g.TextOf("SettingsPanel/MotionButton/Text"), c.after);
    EXPECT_EQ(g.prefs().GetInt(game::kReduceMotion), c.saved);
    g.Relaunch(0);
    EXPECT_EQ(g.TextOf("SettingsPanel/MotionButton/Text"), c.after) << "after a new start";
  }
}

TEST(TapHint, ShowsOnANewSaveUntilTheFirstTap) {
  GameHarness fresh;
  EXPECT_TRUE(fresh.Active("MainScreen/TapHint"));
  EXPECT_EQ(fresh.TextOf("MainScreen/TapHint"), "↓ Нажмите на яйцо! ↓");
  fresh.Frames(5);
  EXPECT_TRUE(fresh.Active("MainScreen/TapHint"));
  ASSERT_TRUE(fresh.TapProduct());
  fresh.Frames(1);
  EXPECT_FALSE(fresh.Active("MainScreen/TapHint"));
  fresh.Relaunch(0);
  EXPECT_FALSE(fresh.Active("MainScreen/TapHint"));

  // A save from before the statistics: it has broken products, so it has been played.
  GameHarness old(SavedKeys([](Prefs& p) {
    p.SetFloat(game::kProdsSmashedFixed, 3);
    p.SetString(game::kLang, "en");
  }));
  EXPECT_FALSE(old.Active("MainScreen/TapHint"));
}

TEST(Settings, TheFootShowsTheVersionItIsGiven) {
  testing_support::HarnessOptions o;
  o.scene.version = "2.3.4 (0a1b2c3d4e5f)";
  GameHarness game(o);
  EXPECT_EQ(game.TextOf("SettingsPanel/VersionText"), "Tap Kitchen 2.3.4 (0a1b2c3d4e5f)");

  GameHarness plain;  // no version given: no label
  EXPECT_EQ(plain.TryObject("SettingsPanel/VersionText"), nullptr);
}

}  // namespace
