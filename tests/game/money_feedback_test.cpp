// What money and progress look like: the coins a cooking or a filled order pays rise as "+N"
// from the button that earned them, over the panel; the level-up banner names what the level
// unlocked.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/data/keys.h"
#include "game/economy/money_handler.h"
#include "game/effects/level_up_flourish.h"
#include "game/kitchen/coocking_level_handler.h"
#include "kitchen_helpers.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace {

using testing_support::GameHarness;
using namespace kitchen_test;

constexpr const char* kCoins = "Popups/CoinFloats";

// A coin number on screen: its text, its centre and whether its coin can be seen.
struct Coin {
  std::string text;
  float x = 0, y = 0;
  bool coin_seen = false;
  platform::Rect box;
};

std::vector<Coin> Coins(GameHarness& game) {
  std::vector<Coin> out;
  for (const auto& child : game.Object(kCoins).children()) {
    auto* t = child->Find("Text")->GetComponent<platform::Text>();
    if (t->text().empty()) continue;
    out.push_back({t->text(), child->WorldX(), child->WorldY(),
                   child->Find("Coin")->GetComponent<platform::Image>()->colour().a > 0,
                   child->WorldRect()});
  }
  return out;
}

TEST(MoneyFeedback, CookingAndFillingAnOrderShowTheCoinsRisingFromTheirButton) {
  struct Case {
    const char* lang;
    const char* button;
  };
  for (const Case& c : {Case{"en", "CoockingPanel/CoockButton10"}, Case{"ru", "CoockingPanel/CoockButton1"}}) {
    SCOPED_TRACE(c.button);
    GameHarness game(SavedHatLevel(0, c.lang));
    game.Frames(2);
    ASSERT_TRUE(Coins(game).empty());
    auto& money = game.Get<game::MoneyHandler>();
    GrantProduct(game, 0, 30);
    OpenStation(game, 0);
    const float before = money.money;
    ASSERT_TRUE(game.Click(c.button));
    game.Frames(1);
    auto shown = Coins(game);
    ASSERT_EQ(shown.size(), 1u);
    const float paid = money.money - before;
    ASSERT_GT(paid, 0);
    EXPECT_EQ(shown[0].text, "+" + std::to_string(static_cast<int>(paid)));
    EXPECT_TRUE(shown[0].coin_seen);
    const platform::Rect button = game.Object(c.button).WorldRect();
    EXPECT_NEAR(shown[0].x, button.cx(), 1) << "above its button";
    EXPECT_LT(shown[0].y, button.y);
    EXPECT_GT(shown[0].y, button.y - 60);
    const Coin first = shown[0];
    game.Frames(30);
    shown = Coins(game);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_LT(shown[0].y, first.y - 40) << "it rises";
    game.Frames(30);
    EXPECT_TRUE(Coins(game).empty()) << "and goes";

    // The order of level 1 wants one Scrambled eggs and pays 5.
    game.Object("CoockingPanel").SetActive(false);
    game.Object("OrdersPanel").SetActive(true);
    game.Frames(1);
    ASSERT_TRUE(game.Click("OrdersPanel/OrderButton"));
    game.Frames(1);
    shown = Coins(game);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "+5");
    const platform::Rect order = game.Object("OrdersPanel/OrderButton").WorldRect();
    EXPECT_NEAR(shown[0].x, order.cx(), 1);
    EXPECT_LT(shown[0].y, order.y);
    game.Frames(60);

    // An order that is not complete pays nothing and shows nothing.
    ASSERT_TRUE(game.Click("OrdersPanel/OrderButton"));
    game.Frames(1);
    EXPECT_TRUE(Coins(game).empty());
  }
}

bool Overlaps(const platform::Rect& a, const platform::Rect& b) {
  return std::min(a.x + a.w, b.x + b.w) > std::max(a.x, b.x) &&
         std::min(a.y + a.h, b.y + b.h) > std::max(a.y, b.y);
}

// Presses in quick succession spread instead of covering each other.
TEST(MoneyFeedback, FastPressesSpreadTheirCoins) {
  GameHarness game(SavedHatLevel(0, "en"));
  GrantProduct(game, 0, 30);
  OpenStation(game, 0);
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(game.Click("CoockingPanel/CoockButton1"));
    game.Frames(4);
  }
  auto shown = Coins(game);
  ASSERT_EQ(shown.size(), 3u);
  for (std::size_t i = 0; i < shown.size(); ++i)
    for (std::size_t j = i + 1; j < shown.size(); ++j)
      EXPECT_FALSE(Overlaps(shown[i].box, shown[j].box)) << i << " and " << j << " cover each other";
}

TEST(LevelUpFlourish, TheBannerNamesWhatTheLevelUnlocked) {
  struct Case {
    int from;
    std::vector<float> exp;  // experience given within one frame, one level-up each at most
    const char* lang;
    const char* title;
    const char* news;
  };
  const Case cases[] = {
      // Level 5: product 15 and dishes 15 to 18.
      {4, {250}, "en", "Level 5!", "New: Beef, Khachapuri, Shashlik, Milkshake, Ice cream"},
      {4, {250}, "ru", "Уровень 5!", "Новое: Говядина, Хачапури, Шашлык, Милкшейк, Мороженное"},
      // Level 11 brings a dish and no product.
      {10, {7500}, "en", "Level 11!", "New: Pelmeni"},
      // Two levels at once name both: 15 and 16 bring Khinkali and Nut, then Burger.
      {14, {50000, 100000}, "en", "Level 16!", "New: Nut, Khinkali, Burger"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.news);
    GameHarness game(SavedHatLevel(c.from, c.lang));
    game.Frames(2);
    for (float exp : c.exp) game.Get<game::CoockingLevelHandler>().IncrExp(exp);
    game.Frames(1);
    ASSERT_TRUE(game.Active("Popups/LevelUpFlourish/Banner"));
    EXPECT_EQ(game.TextOf("Popups/LevelUpFlourish/Banner/Title"), c.title);
    EXPECT_EQ(game.TextOf("Popups/LevelUpFlourish/Banner/News"), c.news);
  }
}

}  // namespace
