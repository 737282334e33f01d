// Every text fits its place, in both languages, on every panel: drawn as the window draws it, no
// text is too big for its rectangle, and none has to shrink to an unreadable size.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "game/data/keys.h"
#include "game/product_target/combat_stats.h"
#include "platform/engine/scene.h"
#include "platform/prefs/preferences_store.h"
#include "platform/sdl/sdl_backend.h"
#include "support/game_harness.h"

namespace {

using testing_support::GameHarness;

// Texts may be set smaller to fit (long names, numbers that grow), but not below this.
constexpr float kSmallestScale = 0.6f;

testing_support::HarnessOptions Player(const char* lang) {
  testing_support::HarnessOptions o;
  o.scene.dev_tools = true;
  o.before_boot = [lang](platform::PreferencesStore& prefs, platform::DataDirectory&) {
    prefs.SetString(game::kLang, lang);
    prefs.SetFloat(game::kMoney, 123456789.0f);   // a long money label
    prefs.SetFloat(game::kProdsSmashedFixed, 40);
    prefs.SetFloat(game::kDishesCoockedFixed, 150);
    prefs.SetInt(game::kHatLevel, 12);
    prefs.SetInt(game::HelperLvlKey(0), 6);
    prefs.SetFloat(game::kHelpersStrength, 30);
  };
  return o;
}

struct View {
  const char* name;
  std::function<void(GameHarness&)> open;
};

TEST(TextFit, EveryTextFitsOnEveryPanelInBothLanguages) {
  ::unsetenv("DISPLAY");
  const View views[] = {
      {"main screen", [](GameHarness&) {}},
      {"recipe book", [](GameHarness& g) { g.Call("PanelsController.SetPanel", 0); }},
      {"cooking station", [](GameHarness& g) { g.Call("PanelsController.SetPanel", 1); }},
      {"pantry", [](GameHarness& g) { g.Call("PanelsController.SetPanel", 2); }},
      {"orders", [](GameHarness& g) { g.Call("PanelsController.SetPanel", 3); }},
      {"bankruptcy", [](GameHarness& g) { g.Call("PanelsController.SetPanel", 4); }},
      {"bankruptcy confirmation",
       [](GameHarness& g) {
         g.Call("PanelsController.SetPanel", 4);
         g.Click("BankruptcyPanel/BankruptButton");
       }},
      {"kitchen tools", [](GameHarness& g) { g.Call("PanelsController.SetUpgradePanel", 0); }},
      {"cooks", [](GameHarness& g) { g.Call("PanelsController.SetUpgradePanel", 1); }},
      {"developer tools", [](GameHarness& g) { g.Click("Popups/DevToggle"); }},
      {"list of keys", [](GameHarness& g) { g.Key("f1"); }},
      {"level-up banner", [](GameHarness& g) { g.Call("CoockingLevelHandler.IncrExp", 20000); }},
      {"a crit's number",
       [](GameHarness& g) {
         g.prefs().SetFloat(game::RestartUpgradeKey(1), 98);
         g.state().run.click_strength = 123456789.0f;
         g.TapProduct();
       }},
      {"offline earnings",
       [](GameHarness& g) {
         g.Relaunch(6 * 3600);  // the cooks worked for hours: many products in the list
         ASSERT_TRUE(g.Active("Popups/OfflinePanel"));
       }},
  };
  for (const char* lang : {"ru", "en"}) {
    for (const View& view : views) {
      SCOPED_TRACE(std::string(lang) + ", " + view.name);
      GameHarness game(Player(lang));
      game.Frames(5);
      view.open(game);
      game.Frames(5);
      platform::sdl::OffscreenCanvas canvas;
      canvas.Draw(*game.engine().scene(), false);
      for (const auto& fit : canvas.SqueezedTexts()) {
        EXPECT_FALSE(fit.overflows) << fit.path << " does not fit: \"" << fit.text << "\"";
        EXPECT_GE(fit.scale, kSmallestScale)
            << fit.path << " shrinks to " << fit.scale << ": \"" << fit.text << "\"";
      }
      // The smallest window, 270 x 480: every text still fits.
      platform::sdl::OffscreenCanvas smallest(0.5f);
      smallest.Draw(*game.engine().scene(), false);
      for (const auto& fit : smallest.SqueezedTexts())
        EXPECT_FALSE(fit.overflows) << "at 270 x 480, " << fit.path << " does not fit: \"" << fit.text << "\"";
    }
  }
}

}  // namespace
