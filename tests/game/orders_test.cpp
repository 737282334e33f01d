// The orders: the default orders of levels 1 and 2, orders built for higher levels, their
// completion and payment, and what a start does with the saved order.
#include <gtest/gtest.h>

#include <set>

#include "game/data/keys.h"
#include "game/economy/money_handler.h"
#include "game/kitchen/order.h"
#include "game/kitchen/order_level_tables.h"
#include "game/kitchen/orders_handler.h"
#include "kitchen_helpers.h"
#include "platform/ui/text.h"

namespace {

using game::OrdersHandler;
using game::StatsSaver;
using testing_support::GameHarness;
using testing_support::HarnessOptions;
using namespace kitchen_test;

HarnessOptions AtOrderLevel(int level, std::optional<std::string> order_file = std::nullopt) {
  HarnessOptions o;
  o.before_boot = [=](platform::PreferencesStore& prefs, platform::DataDirectory& files) {
    prefs.SetInt(game::kCoockingLevel, level);
    if (order_file) files.ReplaceAtomically(game::kOrderFile, *order_file);
  };
  return o;
}

game::Order SavedOrder(GameHarness& game) {
  game::Order o;
  auto text = game.files().Read(game::kOrderFile);
  EXPECT_TRUE(text);
  if (text) {
    EXPECT_FALSE(platform::ReadRecord(*text, o));
  }
  return o;
}

int ShownLines(GameHarness& game) {
  int n = 0;
  for (std::size_t i = 0; i < 8; ++i) n += game.Field("OrdersHandler", "orders", i).activeSelf();
  return n;
}

std::string Needed(GameHarness& game, std::size_t line) {
  return game.FieldText("OrdersHandler", "orders_needed_text", line);
}

// One portion of dish 0: the tests stock it before completing.
constexpr const char* kEasyOrder = R"({"dish_ids": [0], "needed_num_of_every_dish": [1]})";

platform::Colour NeededColour(GameHarness& game, std::size_t line) {
  return game.Field("OrdersHandler", "orders_needed_text", line)
      .GetComponent<platform::Text>()
      ->colour();
}

void StockEverything(GameHarness& game, double count) {
  for (auto& d : game.state().catalogs._all_dishes) d.dish_count = count;
}

TEST(Orders, FirstStartShowsTheLevelOneOrderAndSavesIt) {
  GameHarness game;
  EXPECT_TRUE(game.state().redraw.set_order);
  game.Frames(1);
  EXPECT_FALSE(game.state().redraw.set_order) << "served in the first frame";
  EXPECT_EQ(game.prefs().GetInt(game::kCoockingLevel), 1);
  EXPECT_EQ(game.FieldText("OrdersHandler", "coocking_level_text"), "Уровень: 1");
  EXPECT_EQ(ShownLines(game), 1);
  EXPECT_EQ(game.FieldText("OrdersHandler", "orders_names_text", 0), "Яичница");
  EXPECT_EQ(Needed(game, 0), "0/1");
  EXPECT_EQ(NeededColour(game, 0), platform::Colour::Red());
  game::Order saved = SavedOrder(game);
  EXPECT_EQ(saved.dish_ids, std::vector<int32_t>{0});
  EXPECT_EQ(saved.needed_num_of_every_dish, std::vector<int32_t>{1});
  // The serializer's indented form, the two lists in this order.
  EXPECT_EQ(*game.files().Read(game::kOrderFile),
            "{\n    \"dish_ids\": [\n        0\n    ],\n"
            "    \"needed_num_of_every_dish\": [\n        1\n    ]\n}");
}

TEST(Orders, LevelsOneTwoThreePayFiveThenThirty) {
  GameHarness game;
  game.Frames(1);  // the order is shown in the first frame
  auto& money = game.Get<game::MoneyHandler>();
  game.Call("OrdersHandler.NewOrder");
  EXPECT_EQ(game.prefs().GetInt(game::kCoockingLevel), 1) << "nothing in stock yet";
  EXPECT_EQ(money.money, 0);

  GrantProduct(game, 0, 3);
  OpenStation(game, 0);
  ASSERT_TRUE(game.Click("CoockingPanel/CoockButton1"));
  const float after_cooking = money.money;
  game.Call("OrdersHandler.NewOrder");
  EXPECT_EQ(game.prefs().GetInt(game::kCoockingLevel), 2);
  EXPECT_EQ(money.money, after_cooking + 5);
  EXPECT_EQ(game.state().catalogs._all_dishes[0].dish_count, 1) << "an order leaves the stock alone";
  EXPECT_EQ(ShownLines(game), 2);
  EXPECT_EQ(Needed(game, 0), "1/1");
  EXPECT_EQ(NeededColour(game, 0), platform::Colour::Green());
  EXPECT_EQ(Needed(game, 1), "0/1");
  EXPECT_EQ(NeededColour(game, 1), platform::Colour::Red());
  EXPECT_EQ(SavedOrder(game).dish_ids, (std::vector<int32_t>{0, 1}));

  SetStock(game, 1, 1);
  game.Call("OrdersHandler.NewOrder");
  EXPECT_EQ(game.prefs().GetInt(game::kCoockingLevel), 3);
  EXPECT_EQ(game.FieldText("OrdersHandler", "coocking_level_text"), "Уровень: 3");
  EXPECT_EQ(money.money, after_cooking + 35);
  game::Order o = SavedOrder(game);
  EXPECT_EQ(o.needed_num_of_every_dish, (std::vector<int32_t>{2, 1}));
  ASSERT_EQ(o.dish_ids.size(), 2u);
  EXPECT_NE(o.dish_ids[0], o.dish_ids[1]);

  // Above level 2 the next start shows the saved order instead of making one.
  game.Relaunch();
  game.Frames(1);
  EXPECT_EQ(SavedOrder(game).dish_ids, o.dish_ids);
  EXPECT_EQ(game.Get<OrdersHandler>().order.dish_ids, o.dish_ids);
  EXPECT_EQ(ShownLines(game), 2);
}

// A completed order shows as no text of its own: it is news for a screen reader, in the player's
// language; an order that cannot complete yet says nothing.
TEST(Orders, ACompletedOrderIsNewsInThePlayersLanguage) {
  struct Case {
    const char* lang;
    const char* news;
  };
  for (const Case& c : {Case{"ru", "Заказ выполнен. Уровень заказов: 2. Награда: 5"},
                        Case{"en", "Order complete. Orders level: 2. Reward: 5"}}) {
    HarnessOptions o;
    o.before_boot = [&](platform::PreferencesStore& prefs, platform::DataDirectory&) {
      prefs.SetString(game::kLang, c.lang);
    };
    GameHarness game(o);
    game.Frames(1);
    game.engine().TakeNews();
    game.Call("OrdersHandler.NewOrder");
    EXPECT_TRUE(game.engine().TakeNews().empty()) << c.lang << ": nothing in stock yet";
    SetStock(game, 0, 1);
    game.Call("OrdersHandler.NewOrder");
    EXPECT_EQ(game.engine().TakeNews(), std::vector<std::string>{c.news}) << c.lang;
    EXPECT_TRUE(game.engine().TakeNews().empty()) << c.lang << ": said once";
  }
}

TEST(Orders, ExactStockPassesAndOnePortionLessBlocks) {
  GameHarness game(AtOrderLevel(10, R"({"dish_ids": [4, 9], "needed_num_of_every_dish": [5, 7]})"));
  game.Frames(1);  // the order is shown in the first frame
  auto& orders = game.Get<OrdersHandler>();
  EXPECT_EQ(orders.order.dish_ids, (std::vector<int32_t>{4, 9}));
  EXPECT_EQ(Needed(game, 1), "0/7");
  SetStock(game, 4, 5);
  SetStock(game, 9, 6);
  game.Call("OrdersHandler.NewOrder");
  EXPECT_EQ(orders.coocking_level, 10);
  SetStock(game, 9, 7);
  game.Call("OrdersHandler.NewOrder");
  EXPECT_EQ(orders.coocking_level, 11);
  EXPECT_EQ(game.Get<game::MoneyHandler>().money, 110);
}

TEST(Orders, LinesAndPaymentByLevel) {
  struct Case {
    int32_t from;
    int lines;
    float pay;
  };
  for (Case c : {Case{2, 2, 30}, Case{19, 3, 500}, Case{49, 4, 2500}, Case{99, 5, 7500},
                 Case{249, 6, 37500}, Case{499, 7, 100000}, Case{998, 7, 199800},
                 Case{999, 8, 1}, Case{5000, 8, 1}}) {
    GameHarness game(AtOrderLevel(c.from, kEasyOrder));
    game.Frames(1);  // the order is shown in the first frame
    SetStock(game, 0, 1);
    SetStock(game, 1, 1);  // level 2 makes its own order of dishes 0 and 1
    game.Call("OrdersHandler.NewOrder");
    auto& orders = game.Get<OrdersHandler>();
    EXPECT_EQ(orders.coocking_level, c.from + 1);
    EXPECT_EQ(orders.order.dish_ids.size(), static_cast<std::size_t>(c.lines)) << c.from;
    EXPECT_EQ(ShownLines(game), c.lines) << c.from;
    EXPECT_EQ(game.Get<game::MoneyHandler>().money, c.pay) << c.from;
    std::set<int32_t> ids(orders.order.dish_ids.begin(), orders.order.dish_ids.end());
    EXPECT_EQ(ids.size(), orders.order.dish_ids.size()) << "distinct dishes";
    for (int32_t n : orders.order.needed_num_of_every_dish) EXPECT_GE(n, 1);
  }
}

TEST(OrderLevelTables, PortionsByLevel) {
  struct Case {
    int32_t level, portions;
  };
  // The single-precision divisions matter at 198, 209, 220, 231 and 242, where double precision
  // gives one portion less; the cap is reached at 24996.
  for (Case c : {Case{1, 1}, Case{9, 9}, Case{10, 13}, Case{20, 16}, Case{29, 19}, Case{30, 21},
                 Case{49, 28}, Case{50, 33}, Case{74, 45}, Case{75, 67}, Case{149, 124},
                 Case{150, 146}, Case{154, 150}, Case{198, 190}, Case{209, 200}, Case{220, 210},
                 Case{231, 220}, Case{242, 230}, Case{249, 236}, Case{250, 260}, Case{399, 409},
                 Case{400, 530}, Case{749, 983}, Case{750, 1510}, Case{24995, 50000},
                 Case{24996, 50000}, Case{2147483647, 50000}}) {
    EXPECT_EQ(game::OrderPortionsForLevel(c.level), c.portions) << c.level;
  }
}

// Until the first frame after a scene load the order is empty; a click on the order button then
// must not count it as complete (a level and a reward for no dishes).
TEST(Orders, AnOrderNotYetShownIsNeverComplete) {
  struct Case {
    const char* when;
    int level;
    bool switch_language;
  };
  for (const Case& c : {Case{"first start", 1, false}, Case{"start above level 2", 7, false},
                        Case{"after a language switch", 1, true},
                        Case{"after a language switch above level 2", 7, true}}) {
    GameHarness game(AtOrderLevel(c.level, kEasyOrder));
    if (c.switch_language) {
      game.Frames(1);
      game.Call("LangChanger.ChangeLang");
      game.Frames(1);  // the reload at the end of the frame; the new order waits for the next
    }
    ASSERT_TRUE(game.state().redraw.set_order) << c.when;
    game.Call("PanelsController.SetPanel", 3);
    ASSERT_TRUE(game.Click("OrdersPanel/OrderButton")) << c.when;
    EXPECT_EQ(game.prefs().GetInt(game::kCoockingLevel), c.level) << c.when;
    EXPECT_EQ(game.Get<game::MoneyHandler>().money, 0) << c.when;
    // Once shown and in stock, the order completes as usual.
    game.Frames(1);
    SetStock(game, 0, 1);
    ASSERT_TRUE(game.Click("OrdersPanel/OrderButton")) << c.when;
    EXPECT_EQ(game.prefs().GetInt(game::kCoockingLevel), c.level + 1) << c.when;
  }
  // An order emptied after it was shown asks for nothing and completes nothing either.
  GameHarness game(AtOrderLevel(7, kEasyOrder));
  game.Frames(1);
  game.Get<OrdersHandler>().order = game::Order{};
  game.Call("OrdersHandler.NewOrder");
  EXPECT_EQ(game.prefs().GetInt(game::kCoockingLevel), 7);
}

TEST(Orders, LevelsThreeToFiveAskForFixedAmounts) {
  GameHarness game(AtOrderLevel(2));
  game.Frames(1);  // the order is shown in the first frame
  StockEverything(game, 1e9);
  auto& orders = game.Get<OrdersHandler>();
  for (const auto& amounts : {std::vector<int32_t>{2, 1}, {2, 2}, {3, 2}}) {
    game.Call("OrdersHandler.NewOrder");
    EXPECT_EQ(orders.order.needed_num_of_every_dish, amounts) << orders.coocking_level;
    EXPECT_EQ(SavedOrder(game).needed_num_of_every_dish, amounts) << orders.coocking_level;
  }
  EXPECT_EQ(orders.coocking_level, 5);
}

TEST(Orders, AmountsAddUpToAtLeastTheLevelsTotal) {
  // Level 20 asks for 16 portions on 3 lines, 50 for 33 on 4, 750 for 1510 on 7; the second
  // pass gives the first lines extra, so the sum can be larger but never smaller.
  struct Case {
    int32_t from, total, lines;
  };
  for (Case c : {Case{19, 16, 3}, Case{49, 33, 4}, Case{749, 1510, 7}}) {
    const int32_t from = c.from, total = c.total;
    for (uint64_t seed = 1; seed <= 5; ++seed) {
      HarnessOptions o = AtOrderLevel(from, kEasyOrder);
      o.seed = seed;
      GameHarness game(o);
      game.Frames(1);  // the order is shown in the first frame
      SetStock(game, 0, 1);
      game.Call("OrdersHandler.NewOrder");
      int sum = 0;
      for (int32_t n : game.Get<OrdersHandler>().order.needed_num_of_every_dish) sum += n;
      EXPECT_GE(sum, total) << from << " seed " << seed;
      // The extras of the second pass add at most lines × (lines − 1) / 2.
      EXPECT_LE(sum, total + c.lines * (c.lines - 1) / 2) << from << " seed " << seed;
    }
  }
}

TEST(Orders, TheTopLevelStaysThere) {
  GameHarness game(AtOrderLevel(2147483647, kEasyOrder));
  game.Frames(1);  // the order is shown in the first frame
  SetStock(game, 0, 1);
  game.Call("OrdersHandler.NewOrder");
  EXPECT_EQ(game.prefs().GetInt(game::kCoockingLevel), 2147483647);
  EXPECT_EQ(game.Get<OrdersHandler>().order.dish_ids.size(), 8u);
  for (int32_t n : game.Get<OrdersHandler>().order.needed_num_of_every_dish) EXPECT_GE(n, 1);
  StockEverything(game, 1e9);
  game.Call("OrdersHandler.NewOrder");
  EXPECT_EQ(game.prefs().GetInt(game::kCoockingLevel), 2147483647);
}

TEST(Orders, AMissingOrBadSavedOrderIsRebuiltForTheLevel) {
  struct Case {
    const char* what;
    std::optional<std::string> file;
    bool moved_aside;
  };
  for (const Case& c :
       {Case{"missing", std::nullopt, false}, Case{"not JSON", "{\"dish_ids\": [1,", true},
        Case{"wrong type", R"({"dish_ids": "x", "needed_num_of_every_dish": []})", true},
        Case{"id outside the catalog", R"({"dish_ids": [3, 47], "needed_num_of_every_dish": [1, 1]})", true},
        Case{"negative id", R"({"dish_ids": [-1], "needed_num_of_every_dish": [1]})", true},
        Case{"lists of different lengths", R"({"dish_ids": [3, 4], "needed_num_of_every_dish": [1]})", true},
        Case{"no lines", R"({"dish_ids": [], "needed_num_of_every_dish": []})", true}}) {
    GameHarness game(AtOrderLevel(5, c.file));
    game.Frames(1);  // the order is shown in the first frame
    auto& orders = game.Get<OrdersHandler>();
    EXPECT_EQ(orders.order.dish_ids.size(), 2u) << c.what;
    EXPECT_EQ(orders.order.needed_num_of_every_dish, (std::vector<int32_t>{3, 2})) << c.what;
    EXPECT_EQ(ShownLines(game), 2) << c.what;
    game::Order saved = SavedOrder(game);
    EXPECT_EQ(saved.dish_ids, orders.order.dish_ids) << c.what;
    EXPECT_EQ(game.files().Exists("order.json.corrupt"), c.moved_aside) << c.what;
    // The rebuilt order asks for dishes that are not in stock: it does not complete at once.
    game.Call("OrdersHandler.NewOrder");
    EXPECT_EQ(orders.coocking_level, 5) << c.what;
    EXPECT_EQ(game.Get<game::MoneyHandler>().money, 0) << c.what;
  }
}

TEST(Orders, ShowingTheOrderWithoutItsFileAtLevelTwoMakesTheFixedOrder) {
  GameHarness game(AtOrderLevel(2));
  game.Frames(1);  // the order is shown in the first frame
  ASSERT_TRUE(game.files().Remove(game::kOrderFile));
  game.Call("OrdersHandler.Order");
  auto& orders = game.Get<OrdersHandler>();
  EXPECT_EQ(orders.order.dish_ids, (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(orders.order.needed_num_of_every_dish, (std::vector<int32_t>{1, 1}));
  EXPECT_EQ(SavedOrder(game).dish_ids, (std::vector<int32_t>{0, 1}));
}

TEST(Orders, DeleteCoockingLvlForgetsTheLevelOnlyOnDisk) {
  GameHarness game(AtOrderLevel(7, R"({"dish_ids": [2], "needed_num_of_every_dish": [1]})"));
  game.Frames(1);  // the order is shown in the first frame
  game.Call("OrdersHandler.DeleteCoockingLvl");
  EXPECT_FALSE(game.prefs().HasKey(game::kCoockingLevel));
  EXPECT_EQ(game.Get<OrdersHandler>().coocking_level, 7);
  game.Relaunch();
  game.Frames(1);
  EXPECT_EQ(game.prefs().GetInt(game::kCoockingLevel), 1);
  EXPECT_EQ(SavedOrder(game).dish_ids, std::vector<int32_t>{0});
}

// An order on screen follows the stock: a portion cooked while the order is open (or before it
// is opened again) shows at once, in green, before the order is handed in.
TEST(Orders, AnOrderOnScreenShowsTheStockOfNow) {
  GameHarness game;
  game.Frames(1);
  game.Call("PanelsController.SetPanel", 3);
  game.Frames(1);
  EXPECT_EQ(Needed(game, 0), "0/1");
  EXPECT_EQ(NeededColour(game, 0), platform::Colour::Red());

  GrantProduct(game, 0, 3);
  OpenStation(game, 0);
  ASSERT_TRUE(game.Click("CoockingPanel/CoockButton1"));
  game.Call("PanelsController.ClosePanel", 1);
  game.Call("PanelsController.SetPanel", 3);
  game.Frames(1);
  EXPECT_EQ(Needed(game, 0), "1/1");
  EXPECT_EQ(NeededColour(game, 0), platform::Colour::Green());

  // The stock moving while the panel stays open redraws the line too.
  SetStock(game, 0, 0);
  game.Frames(1);
  EXPECT_EQ(Needed(game, 0), "0/1");
  EXPECT_EQ(NeededColour(game, 0), platform::Colour::Red());
}

}  // namespace
