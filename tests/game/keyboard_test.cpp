// The keys: Escape closes the topmost panel (and then does nothing), Enter confirms a dialog,
// 1 to 6 press the bottom bar's buttons that are shown, F1 or ? shows the list of keys, and no
// key taps the product.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/data/keys.h"
#include "game/data/stats_saver.h"
#include "platform/media/audio_source.h"
#include "support/game_harness.h"

namespace {

using testing_support::GameHarness;
using testing_support::HarnessOptions;

// A player with every bar button revealed.
HarnessOptions Veteran() {
  // The number keys, the bankruptcy and the offline earnings are all tested on this save, so a
  // changed value here can break several tests at once.
  HarnessOptions o;
  o.before_boot = [](platform::PreferencesStore& p, platform::DataDirectory&) {
    p.SetInt(game::kAdProdsMultiplier, 1);
    p.SetFloat(game::kProdsSmashedFixed, 5);
    p.SetFloat(game::kDishesCoockedFixed, 150);
    // The bankruptcy test reads this key back: 150 after the dialog is rejected, 0 once it is
    // confirmed.
    p.SetFloat(game::kDishesCoocked, 150);
    p.SetFloat(game::kHelpersStrength, 4);
  };
  return o;
}

// Runs one frame after the key, so checks that follow see its effect; each press also moves game
// time on by a frame.
void Press(GameHarness& g, const char* key) {
  g.Key(key);
  g.Frames(1);
}

// Names come out in the order of this list, not in the order the panels were opened, so expected
// lists must follow it: the tools give WeaponsPanel, then BlurPanel.
std::vector<std::string> Open(GameHarness& g) {
  std::vector<std::string> out;
  for (const char* p : {"RecipesPanel", "CoockingPanel", "PantryPanel", "OrdersPanel",
                        "BankruptcyPanel", "BankruptcyPanel/SurePanel", "WeaponsPanel",
                        "HelpersPanel", "BlurPanel", "Popups/KeysHelp", "Popups/OfflinePanel"})
    if (g.Active(p)) out.push_back(p);
  return out;
}
using Names = std::vector<std::string>;

TEST(Keyboard, NumberKeysPressTheBarButtonsByPlace) {
  struct Case {
    const char* key;
    Names opens;
  };
  const Case cases[] = {
      {"1", {"OrdersPanel"}},
      {"2", {"RecipesPanel"}},
      {"3", {"PantryPanel"}},
      {"4", {"WeaponsPanel", "BlurPanel"}},
      {"keypad 5", {"HelpersPanel", "BlurPanel"}},
      {"6", {"BankruptcyPanel"}},
      {"7", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // A fresh game for each key, so a panel left open by one case cannot hold back the next.
    GameHarness g(Veteran());
    g.Frames(2);
    Press(g, c.key);
    EXPECT_EQ(Open(g), c.opens);
    // For "7" the expected list is empty, so here taps must still count.
    EXPECT_EQ(g.state().run._click_works, c.opens.empty()) << "an open panel holds back taps";
  }
}

TEST(Keyboard, ANumberKeyDoesNothingForAButtonTheTutorialHasNotShownYet) {
  GameHarness g;  // a new player: only the orders are shown
  g.Frames(2);
  for (const char* key : {"2", "3", "4", "5", "6"}) Press(g, key);
  EXPECT_TRUE(Open(g).empty());
  // Shows that keys do reach this new player's game, so the empty result above comes from the
  // hidden buttons.
  Press(g, "1");
  EXPECT_EQ(Open(g), Names{"OrdersPanel"});
}

TEST(Keyboard, EscapeClosesTheTopmostPanelThenNothing) {
  GameHarness g(Veteran());
  g.Frames(2);
  Press(g, "2");  // the recipe book
  Press(g, "4");  // the tools over it
  ASSERT_EQ(Open(g), (Names{"RecipesPanel", "WeaponsPanel", "BlurPanel"}));
  Press(g, "escape");
  EXPECT_EQ(Open(g), Names{"RecipesPanel"});
  Press(g, "escape");
  EXPECT_TRUE(Open(g).empty());
  EXPECT_TRUE(g.state().run._click_works) << "taps count again";
  // Read after both panels have closed, so only a change made by the third Escape or its frame can
  // fail the comparison.
  const uint64_t version = g.engine().scene()->visual_version();
  Press(g, "escape");
  EXPECT_TRUE(Open(g).empty());
  EXPECT_EQ(g.engine().scene()->visual_version(), version) << "nothing open: nothing happens";
}

TEST(Keyboard, TheBankruptcyDialogTakesEscapeAndEnterAndHoldsBackNumberKeys) {
  GameHarness g(Veteran());
  g.Frames(2);
  Press(g, "6");
  g.Click("BankruptcyPanel/BankruptButton");
  g.Frames(1);
  ASSERT_TRUE(g.Active("BankruptcyPanel/SurePanel"));
  // With nothing in front, this key opens the pantry on the same save.
  Press(g, "3");
  EXPECT_FALSE(g.Active("PantryPanel")) << "the dialog is answered first";
  Press(g, "escape");
  EXPECT_EQ(Open(g), Names{"BankruptcyPanel"}) << "Escape rejects, the panel stays";
  EXPECT_EQ(g.prefs().GetFloat(game::kDishesCoocked), 150);

  // Escape closed the dialog but not the panel, so the button can be clicked again without
  // pressing 6.
  g.Click("BankruptcyPanel/BankruptButton");
  g.Frames(1);
  Press(g, "return");
  g.Frames(2);
  EXPECT_EQ(g.prefs().GetFloat(game::kDishesCoocked), 0) << "Enter confirms the bankruptcy";
}

TEST(Keyboard, EnterClosesTheOfflineEarningsAndTheHelpListComesAndGoes) {
  GameHarness g(Veteran());
  g.Relaunch(3600);
  g.Frames(1);
  ASSERT_EQ(Open(g), Names{"Popups/OfflinePanel"});
  Press(g, "1");
  EXPECT_EQ(Open(g), Names{"Popups/OfflinePanel"}) << "number keys wait for the dialog";
  Press(g, "keypad enter");
  EXPECT_TRUE(Open(g).empty());

  // The same key opens and closes the list, so each round leaves the screen clear for the next.
  for (const char* key : {"f1", "?"}) {
    SCOPED_TRACE(key);
    Press(g, key);
    EXPECT_EQ(Open(g), Names{"Popups/KeysHelp"});
    Press(g, key);
    EXPECT_TRUE(Open(g).empty());
  }
  Press(g, "f1");
  Press(g, "escape");
  EXPECT_TRUE(Open(g).empty());
}

TEST(Keyboard, NoKeyTapsTheProduct) {
  GameHarness g(Veteran());
  // Otherwise the cooks' own hits could lower the hit points compared at the end.
  g.prefs().SetFloat(game::kHelpersStrength, 0);
  g.Frames(2);
  auto* sound = g.Object("MainScreen/Product").GetComponent<platform::AudioSource>();
  const uint64_t taps = sound->play_count();
  const float hp = g.prefs().GetFloat(game::kProdHp);
  for (const char* key : {"space", "return", "keypad enter", "escape", "f1", "?", "a", "d", "p",
                          "up", "tab", "keypad 0", "0"}) {
    Press(g, key);
    // Closes whatever the key opened, such as the list of keys after F1; an open panel holds back
    // taps and could hide one made by the next key.
    Press(g, "escape");
  }
  EXPECT_EQ(sound->play_count(), taps);
  EXPECT_EQ(g.prefs().GetFloat(game::kProdHp), hp);
  // Without this control the unchanged count would also pass if the product took no taps at all.
  EXPECT_TRUE(g.TapProduct()) << "the product still takes a tap";
  EXPECT_EQ(sound->play_count(), taps + 1);
}

}  // namespace
