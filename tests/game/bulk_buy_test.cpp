// Bulk buying: a x10 / x100 / Max press is the same as that many single presses, in money,
// levels, labels and files; Max stops at the last level the money covers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "game/data/keys.h"
#include "game/economy/bulk_buy_handler.h"
#include "game/economy/helpers_upgrade_handler.h"
#include "game/economy/money_handler.h"
#include "game/economy/weapon_upgrade_handler.h"
#include "platform/text/number_format.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "support/game_harness.h"

namespace {

using game::BulkBuyHandler;
using testing_support::GameHarness;
using testing_support::HarnessOptions;

constexpr int kX1 = 0, kX10 = 1, kX100 = 2, kMax = 3;

struct List {
  const char* handler;     // "WeaponUpgradeHandler"
  const char* column;      // "w_" or "h_"
  int panel;               // upgrade panel index
  const char* set_amount;  // "BulkBuyHandler.SetWeaponsAmount"
  int rows;
};
const List kWeapons{"WeaponUpgradeHandler", "w_", 0, "BulkBuyHandler.SetWeaponsAmount",
                    game::kWeaponCount};
const List kHelpers{"HelpersUpgradeHandler", "h_", 1, "BulkBuyHandler.SetHelpersAmount",
                    game::kHelperCount};

HarnessOptions WithMoney(float money) {
  HarnessOptions o;
  o.before_boot = [money](platform::PreferencesStore& p, platform::DataDirectory&) {
    p.SetFloat(game::kMoney, money);
    p.SetString(game::kLang, "en");
  };
  return o;
}

// Opens the list (when it is not open yet) and picks the amount on its selector.
GameHarness& Open(GameHarness& game, const List& list, int choice) {
  const std::string panel = list.panel == 0 ? "WeaponsPanel" : "HelpersPanel";
  if (!game.Active(panel)) game.Call("PanelsController.SetUpgradePanel", list.panel);
  EXPECT_TRUE(game.Click(panel + "/BuyAmount/Amount" + std::to_string(choice)));
  game.Frames(1);
  return game;
}

bool Press(GameHarness& game, const List& list, int row) {
  return game.Field(list.handler, "upgr_buttons", row).GetComponent<platform::Button>()->Click();
}

int32_t Level(GameHarness& game, const List& list, int row) {
  return game.prefs().GetInt(list.column == kWeapons.column ? game::WeaponLvlKey(row)
                                                            : game::HelperLvlKey(row));
}

// Every key (but the time of the session), every file's content and every row's labels.
std::map<std::string, std::string> Everything(GameHarness& game, const List& list) {
  std::map<std::string, std::string> out;
  auto& p = game.prefs();
  for (const std::string& key : p.Keys()) {
    if (key == game::kLastSession) continue;
    switch (*p.TypeOf(key)) {
      case platform::PrefType::Int: out["key " + key] = std::to_string(p.GetInt(key)); break;
      case platform::PrefType::Float:
        out["key " + key] = platform::FormatGeneral(p.GetFloat(key));
        break;
      case platform::PrefType::Text: out["key " + key] = p.GetString(key); break;
    }
  }
  for (const auto& entry : std::filesystem::directory_iterator(game.data_dir())) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("prefs", 0) == 0) continue;  // the store itself, compared by its keys
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    out["file " + name] = content.str();
  }
  out["money label"] = game.FieldText("MoneyHandler", "money_text");
  for (const char* field : {"names_text", "lvls_text", "damages_text", "prices_text"})
    for (int i = 0; i < list.rows; ++i)
      out[std::string(field) + std::to_string(i)] =
          game.FieldText(list.handler, std::string(list.column) + field, i);
  return out;
}

void ExpectSame(const std::map<std::string, std::string>& a,
                const std::map<std::string, std::string>& b) {
  EXPECT_EQ(a.size(), b.size());
  for (const auto& [name, value] : a) {
    auto it = b.find(name);
    if (it == b.end()) ADD_FAILURE() << name << " only after the bulk press";
    else EXPECT_EQ(value, it->second) << name;
  }
}

TEST(BulkBuy, OnePressEqualsAsManySinglePresses) {
  struct Case {
    const List* list;
    int row;
    int choice;
    float money;
    int32_t levels;  // what the press buys
  };
  const Case cases[] = {
      {&kHelpers, 0, kX10, 1e6f, 10},
      {&kHelpers, 0, kX100, 1e9f, 100},
      {&kHelpers, 0, kX10, 50, 4},       // 5 + 8 + 15 + 22: the fifth (30) is not covered
      {&kHelpers, 0, kMax, 100, 5},      // 5 + 8 + 15 + 22 + 30; the sixth (38) is not covered
      {&kWeapons, 0, kX10, 35, 3},
      {&kWeapons, 0, kMax, 100, 9},      // 10 x 9 = 90; the tenth costs 11
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.list->handler) + " choice " + std::to_string(c.choice));
    GameHarness bulk(WithMoney(c.money));
    Open(bulk, *c.list, c.choice);
    EXPECT_TRUE(Press(bulk, *c.list, c.row));
    bulk.Frames(1);
    EXPECT_EQ(Level(bulk, *c.list, c.row), c.levels);

    GameHarness single(WithMoney(c.money));
    Open(single, *c.list, kX1);
    for (int32_t k = 0; k < c.levels; ++k) Press(single, *c.list, c.row);
    Open(single, *c.list, c.choice);  // the same selection, for the same price labels
    ExpectSame(Everything(bulk, *c.list), Everything(single, *c.list));
  }
}

// Max buys while the balance covers the next price, and shows what that costs; with nothing
// covered it shows the next price dimmed, and a press changes nothing.
TEST(BulkBuy, MaxStopsAtTheLastAffordableLevel) {
  struct Case {
    float money;
    const char* label;  // before the press
    bool dimmed;
    int32_t levels;
    float left;
  };
  // The Biscuit costs 5, 8, 15, 22, 30 for its first five levels.
  const Case cases[] = {
      {4, "5", true, 0, 4},
      {5, "5", false, 1, 0},
      {49, "28", false, 3, 21},
      {50, "50", false, 4, 0},
      {79, "50", false, 4, 29},
      {80, "80", false, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.money);
    GameHarness game(WithMoney(c.money));
    Open(game, kHelpers, kMax);
    auto* price = game.Field("HelpersUpgradeHandler", "h_prices_text", 0)
                      .GetComponent<platform::Text>();
    EXPECT_EQ(price->text(), c.label);
    EXPECT_EQ(price->colour().a < 1, c.dimmed);
    EXPECT_TRUE(Press(game, kHelpers, 0));  // pressable even when dimmed
    EXPECT_EQ(Level(game, kHelpers, 0), c.levels);
    EXPECT_EQ(game.prefs().GetFloat(game::kMoney), c.left);
  }
}

// A fortune that prices cannot dent buys a thousand levels a press, in one frame.
TEST(BulkBuy, MaxBuysAtMostAThousandLevelsAPress) {
  GameHarness game(WithMoney(1e30f));
  Open(game, kHelpers, kMax);
  EXPECT_TRUE(Press(game, kHelpers, 0));
  EXPECT_EQ(Level(game, kHelpers, 0), BulkBuyHandler::kMaxLevels);
  EXPECT_TRUE(Press(game, kHelpers, 0));
  EXPECT_EQ(Level(game, kHelpers, 0), 2 * BulkBuyHandler::kMaxLevels);
}

// The button shows the price of the whole amount, dimmed until the money covers all of it.
TEST(BulkBuy, FixedAmountShowsItsTotalAndDimsWhatTheMoneyCannotCover) {
  GameHarness game(WithMoney(100));
  Open(game, kWeapons, kX10);
  auto* price = game.Field("WeaponUpgradeHandler", "w_prices_text", 0).GetComponent<platform::Text>();
  EXPECT_EQ(price->text(), "106");  // the knife: 10 x 4, then 11 x 6
  EXPECT_LT(price->colour().a, 1);
  game.Call("BulkBuyHandler.SetWeaponsAmount", kX1);
  game.Frames(1);
  EXPECT_EQ(price->text(), "10");  // the rules' own text at x1
  EXPECT_EQ(price->colour().a, 1);
  // The money arrives while the panel is open: the price brightens without a purchase.
  game.Call("BulkBuyHandler.SetWeaponsAmount", kX10);
  game.Get<game::MoneyHandler>().IncrMoney(6);
  game.Frames(1);
  EXPECT_EQ(price->colour().a, 1);
}

// Money that arrives while a list stays open plans its totals again, at a fixed amount and at Max,
// with nothing else changed in between.
TEST(BulkBuy, TotalsAreReplannedWhenTheMoneyRisesWithTheListOpen) {
  GameHarness game(WithMoney(100));
  auto* price = game.Field("WeaponUpgradeHandler", "w_prices_text", 0).GetComponent<platform::Text>();
  Open(game, kWeapons, kX10);
  EXPECT_EQ(price->text(), "106");  // the knife: 10 x 4, then 11 x 6
  EXPECT_LT(price->colour().a, 1);
  game.Frames(1);
  game.Get<game::MoneyHandler>().IncrMoney(6);
  game.Frames(1);
  EXPECT_EQ(price->colour().a, 1) << "the money covers x10 now";
  Open(game, kWeapons, kMax);
  EXPECT_EQ(price->text(), "106");  // all ten levels
  game.Frames(1);
  game.Get<game::MoneyHandler>().IncrMoney(1000);
  game.Frames(1);
  EXPECT_NE(price->text(), "106") << "Max covers more levels now";
}

}  // namespace
