// The shell's, bankruptcy's and ads' scene fields are all wired, with the counts the rules need.
#include <gtest/gtest.h>

#include "platform/engine/component.h"
#include "platform/engine/scene_fields.h"
#include "support/game_harness.h"

namespace {

using testing_support::GameHarness;
using testing_support::HarnessOptions;

// One row of the wiring table: the component's class name, the field's name and the number of
// references it has to hold.
struct Wiring {
  const char* component;
  const char* field;
  std::size_t count;  // entries of a list, 1 for a single reference
};

// Looks up each row by class name and checks that the field exists, has the expected size and
// holds no null entry. The ASSERTs return from this helper alone, so a missing component or field
// skips the remaining rows while the calling test carries on with its own checks.
void ExpectWired(GameHarness& g, const std::vector<Wiring>& table) {
  for (const Wiring& w : table) {
    SCOPED_TRACE(std::string(w.component) + "." + w.field);
    platform::Component* c = g.engine().scene()->FindComponent(w.component);
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(c->fields().Has(w.field));
    EXPECT_EQ(c->fields().Size(w.field), w.count);
    // A list entry is read by its index and a single reference with nullopt, so the same loop
    // serves both kinds of field.
    for (std::size_t i = 0; i < w.count; ++i)
      EXPECT_NE(c->fields().Get(w.field, c->fields().IsList(w.field) ? std::optional(i)
                                                                     : std::nullopt),
                nullptr);
  }
}

TEST(ShellScene, EveryFieldIsWired) {
  HarnessOptions o;
  o.scene.dev_tools = true;
  GameHarness g(o);
  ExpectWired(g, {
                     {"PanelsController", "panels", 6},  // 5: the settings
                     {"PanelsController", "upgrade_panels", 2},
                     {"PanelsController", "blur_panel", 1},
                     {"PanelSliderController", "coocking_panel", 1},
                     {"TrainingHandler", "panels", 5},
                     {"LangChanger", "lang_text", 1},
                     {"SettingsHandler", "sound_text", 1},
                     {"SettingsHandler", "language_text", 1},
                     {"SettingsHandler", "notation_text", 1},
                     {"SettingsHandler", "tap_sound", 1},
                     {"SettingsHandler", "lang_changer", 1},
                     {"StatisticsHandler", "statistics_text", 1},
                     {"BulkBuyHandler", "weapons_amount_buttons", 4},
                     {"BulkBuyHandler", "helpers_amount_buttons", 4},
                     {"BonusHandler", "bonus_image", 1},
                     {"BonusHandler", "left_upper", 1},
                     {"BonusHandler", "right_down", 1},
                     {"BonusHandler", "activated_bonus_x2_image", 1},
                     {"BonusHandler", "activated_bonus_x2_timer_text", 1},
                     {"RestartUpgradeHandler", "upgr_values_text", 5},
                     {"RestartUpgradeHandler", "restart_points_avail_text", 1},
                     {"RestartUpgradeHandler", "you_receive_text", 1},
                     {"RestartUpgradeHandler", "sure_panel", 1},
                     {"RestartTextHandler", "upgr_sliders_text", 5},
                     {"RestartTextHandler", "you_lose_text", 1},
                     {"RestartTextHandler", "you_lose_text_text", 1},
                     {"RestartTextHandler", "you_receive_text_text", 1},
                     {"RestartTextHandler", "reject_button_text", 1},
                     {"RestartTextHandler", "bankrupt_button_text", 1},
                     {"WathVideo", "_showAdButton", 1},
                     {"CheatHandler", "prod_id_field", 1},
                     {"CheatHandler", "prod_count_field", 1},
                 });
  // The panels in the order the buttons address them.
  const char* mains[] = {"RecipesPanel", "CoockingPanel", "PantryPanel", "OrdersPanel",
                         "BankruptcyPanel"};
  // Compares addresses, so the field must refer to the very object in the scene. The index is the
  // number SetPanel takes: 2 is the pantry.
  for (std::size_t i = 0; i < 5; ++i)
    EXPECT_EQ(&g.Field("PanelsController", "panels", i), &g.Object(mains[i])) << i;
  // The size check above would accept these two swapped; this fixes weapons at 0 and helpers at 1.
  EXPECT_EQ(&g.Field("PanelsController", "upgrade_panels", 0), &g.Object("WeaponsPanel"));
  EXPECT_EQ(&g.Field("PanelsController", "upgrade_panels", 1), &g.Object("HelpersPanel"));
}

// The language button comes after the product in the tree, so the product target starts first
// and reads the switch flag before LangChanger clears it.
TEST(ShellScene, TheProductStartsBeforeTheLanguageButton) {
  GameHarness g;
  const auto& order = g.engine().scene()->ComponentsInOrder();
  // Position of the first component of that class in the scene's order, or order.size() when there
  // is none. Both returns must have the same type, because the lambda's return type is deduced.
  auto index = [&](std::string_view name) {
    for (std::size_t i = 0; i < order.size(); ++i)
      if (order[i]->ClassName() == name) return i;
    return order.size();
  };
  EXPECT_LT(index("TestClickOnObjectScript"), index("LangChanger"));
  // A missing LangChanger would get order.size() and still pass the comparison above, so its
  // presence is checked separately.
  EXPECT_LT(index("LangChanger"), order.size());
  // And the ads start on GameManager right after the catalogs, as the architecture lists them.
  EXPECT_LT(index("DishesHandler"), index("AdsInitializer"));
  // In this chain a name on the left is also proved present: if absent it would get order.size(),
  // and no index is greater than that.
  EXPECT_LT(index("AdsInitializer"), index("ShowInterstitial"));
  EXPECT_LT(index("ShowInterstitial"), index("WathVideo"));
  EXPECT_LT(index("WathVideo"), index("BonusHandler"));
  // These pairs fix relative order; other components may stand between the two.
  EXPECT_LT(index("CoockingHandler"), index("RestartUpgradeHandler"));
  EXPECT_LT(index("RestartTextHandler"), index("PanelsController"));
  EXPECT_LT(index("PanelsController"), index("TrainingHandler"));
}

}  // namespace
