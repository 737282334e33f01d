// Bankruptcy: restart points, the five upgrades, the screen's texts and the reset of the run.
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>

#include "game/bankruptcy/restart_text_handler.h"
#include "game/bankruptcy/restart_upgrade_handler.h"
#include "game/data/dishes_handler.h"
#include "game/data/keys.h"
#include "game/data/products_handler.h"
#include "game/data/stats_saver.h"
#include "platform/storage/json_record.h"
#include "platform/ui/text.h"
#include "shell_support.h"

namespace {

using game::RestartUpgradeHandler;
using game::StatsSaver;
using testing_support::GameHarness;
using testing_support::HarnessOptions;

constexpr const char* kHandler = "RestartUpgradeHandler";

// Options whose keys are written before the game boots, so the handlers find them at their first
// start. The function is copied into the hook, but whatever it captures by reference must live
// until the harness has booted.
HarnessOptions WithKeys(std::function<void(platform::PreferencesStore&)> set) {
  HarnessOptions o;
  o.before_boot = [set](platform::PreferencesStore& p, platform::DataDirectory&) { set(p); };
  return o;
}

// The label the player sees for upgrade k (0 to 4), not the stored number: the two can differ by a
// rounding error, as with 19.99998 shown as 20.
std::string Value(GameHarness& g, int k) { return g.FieldText(kHandler, "upgr_values_text", k); }
std::string Avail(GameHarness& g) { return g.FieldText(kHandler, "restart_points_avail_text"); }
// Presses one at a time, as a player would, so single-precision errors add up just as they do in
// play.
void Plus(GameHarness& g, int k, int times = 1) {
  for (int i = 0; i < times; ++i) g.Call("RestartUpgradeHandler.OnPlusButton", k);
}
void Minus(GameHarness& g, int k) { g.Call("RestartUpgradeHandler.OnMinusButton", k); }

// TypeOf shows that each key exists and is a float, which a value of 0 alone would not. With no
// points to spend, a press on plus must leave both the stored value and the label at 0.
TEST(Bankruptcy, FirstStartCreatesTheKeysAtZeroAndPlusDoesNothing) {
  GameHarness g;
  EXPECT_EQ(g.prefs().TypeOf(game::kRestartPoints), platform::PrefType::Float);
  EXPECT_EQ(g.prefs().GetFloat(game::kRestartPoints), 0.0f);
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(g.prefs().TypeOf(game::RestartUpgradeKey(k)), platform::PrefType::Float) << k;
    EXPECT_EQ(Value(g, k), "0");
    Plus(g, k);
    EXPECT_EQ(g.prefs().GetFloat(game::RestartUpgradeKey(k)), 0.0f);
  }
  EXPECT_EQ(Avail(g), "0");
  EXPECT_FALSE(g.Field(kHandler, "sure_panel").activeSelf());
}

TEST(Bankruptcy, PriceUpgradeMovesInTwentiethsAndSurvivesARestart) {
  GameHarness g(WithKeys([](auto& p) { p.SetFloat(game::kRestartPoints, 3); }));
  EXPECT_EQ(Avail(g), "3");
  const char* labels[] = {"0.05", "0.1", "0.15"};
  // A press costs one whole point although the value moves by only 0.05, so three presses use up
  // the three points.
  for (const char* label : labels) {
    Plus(g, 3);
    EXPECT_EQ(Value(g, 3), label);
  }
  EXPECT_EQ(Avail(g), "0");
  Plus(g, 3);  // no points left
  EXPECT_EQ(Value(g, 3), "0.15");

  // A new process has to work out the free points again: 0.15 in steps of 0.05 is 3 points spent,
  // and 3 earned minus 3 spent leaves 0.
  g.Relaunch();
  EXPECT_EQ(Value(g, 3), "0.15");
  EXPECT_EQ(Avail(g), "0");
  // A minus press gives back exactly one point, also for the fractional upgrade.
  Minus(g, 3);
  EXPECT_EQ(Value(g, 3), "0.1");
  EXPECT_EQ(Avail(g), "1");
}

TEST(Bankruptcy, UpgradesStopAtTheirMaximum) {
  GameHarness g(WithKeys([](auto& p) { p.SetFloat(game::kRestartPoints, 1000); }));
  // 400 steps of 0.05 make exactly the maximum of 20, so the five presses further down must be
  // refused and cost nothing.
  Plus(g, 3, 400);
  // An exact comparison on purpose: this is the sum of 400 single-precision additions. Computing
  // the value in another way, such as by multiplying the step count, could change the last digits
  // and fail here.
  EXPECT_EQ(g.prefs().GetFloat(game::RestartUpgradeKey(3)), 19.99998f);  // single precision
  EXPECT_EQ(Value(g, 3), "20");
  Plus(g, 3, 5);
  EXPECT_EQ(g.prefs().GetFloat(game::RestartUpgradeKey(3)), 19.99998f);
  // This upgrade moves by 1 and stops at 40, so 45 presses cost 40 points: 1000 - 400 - 40 leaves
  // 560.
  Plus(g, 1, 45);
  EXPECT_EQ(Value(g, 1), "40");
  EXPECT_EQ(Avail(g), "560");

  g.Relaunch();  // the points spent are derived from the values
  // 19.99998 divided by 0.05 is a little under 400, so the step count has to be rounded. Cutting
  // it off at 399 would hand back a point and show 561.
  EXPECT_EQ(Avail(g), "560");
  EXPECT_EQ(Value(g, 3), "20");
}

// Twenty steps of 0.05 up and down again leave a single-precision crumb just below zero: the
// label still reads 0, every point is back, and the plus button works as on a fresh upgrade.
TEST(Bankruptcy, PriceUpgradeUpAndDownAgainReadsZero) {
  GameHarness g(WithKeys([](auto& p) { p.SetFloat(game::kRestartPoints, 20); }));
  Plus(g, 3, 20);
  EXPECT_EQ(Value(g, 3), "1");
  for (int i = 0; i < 20; ++i) Minus(g, 3);
  EXPECT_EQ(Value(g, 3), "0");
  EXPECT_EQ(Avail(g), "20");
  Minus(g, 3);  // at zero: nothing
  // The stored crumb must count as zero steps. Were another minus accepted, it would give back a
  // point that was never spent and show 21.
  EXPECT_EQ(Avail(g), "20");
  g.Relaunch();
  EXPECT_EQ(Value(g, 3), "0");
  EXPECT_EQ(Avail(g), "20");
  Plus(g, 3);
  // The step starts from the crumb and not from an exact 0, yet the label has to read the same as
  // after a first press.
  EXPECT_EQ(Value(g, 3), "0.05");
}

TEST(Bankruptcy, MinusAtZeroDoesNothingAndUnknownUpgradesAreRefused) {
  // Two points are free, so the presses on plus below are refused because of the index and not for
  // want of points.
  GameHarness g(WithKeys([](auto& p) { p.SetFloat(game::kRestartPoints, 2); }));
  Minus(g, 0);
  EXPECT_EQ(Value(g, 0), "0");
  EXPECT_EQ(Avail(g), "2");
  // Valid indexes are 0 to 4: -1 and 5 lie just outside, 1000 far outside. Neither button may
  // change a value or the free points for them.
  for (int bad : {-1, 5, 1000}) {
    Plus(g, bad);
    Minus(g, bad);
  }
  EXPECT_EQ(Avail(g), "2");
  for (int k = 0; k < 5; ++k) EXPECT_EQ(Value(g, k), "0");
}

// A point is given per hundred cooked dishes, with halves going to the even number: 150 is 1.5 and
// gives 2, 250 is 2.5 and also gives 2, 350 is 3.5 and gives 4. So 50 dishes give nothing and 51
// give 1.
TEST(Bankruptcy, ConfirmationShowsThePointsRoundedHalfToEven) {
  struct Case {
    float dishes;
    const char* points;
  } cases[] = {{0, "0"}, {50, "0"}, {51, "1"}, {150, "2"}, {250, "2"}, {350, "4"}, {1234, "12"}};
  for (const Case& c : cases) {
    GameHarness g(WithKeys([&](auto& p) { p.SetFloat(game::kDishesCoocked, c.dishes); }));
    g.Call("RestartUpgradeHandler.OnBankraptButton");
    EXPECT_TRUE(g.Field(kHandler, "sure_panel").activeSelf());
    EXPECT_EQ(g.FieldText(kHandler, "you_receive_text"), c.points) << c.dishes;
    g.Call("RestartUpgradeHandler.OnRejectButton");
    EXPECT_FALSE(g.Field(kHandler, "sure_panel").activeSelf());
    EXPECT_EQ(g.prefs().GetFloat(game::kDishesCoocked), c.dishes);  // reject changes nothing
  }
}

// Only "en" selects English; every other value tried here, "de" among them, gives the Russian
// texts.
TEST(Bankruptcy, ScreenTextsFollowTheLanguage) {
  struct Case {
    const char* lang;
    bool en;
  } cases[] = {{"en", true}, {"ru", false}, {"de", false}, {"", false}};
  // Both lists are in the order of the upgrade index, so entry 3 is the product price that the
  // tests above raise by 0.05.
  const char* ru[] = {"Время бонуса (+сек)", "Крит шанс(%)", "Крит урон (+)",
                      "Цена продукта (-%)", "Время оффлайн (+мин)"};
  const char* en[] = {"Bonus time (+sec)", "Crit chance (%)", "Crit damage (+)",
                      "Product price (-%)", "Offline time (+min)"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang);
    GameHarness g(WithKeys([&](auto& p) { p.SetString(game::kLang, c.lang); }));
    // The count is asserted first because the loop below indexes the labels 0 to 4.
    ASSERT_EQ(g.Get<game::RestartTextHandler>().upgr_sliders_text.size(), 5u);
    for (int k = 0; k < 5; ++k)
      EXPECT_EQ(g.FieldText("RestartTextHandler", "upgr_sliders_text", k), c.en ? en[k] : ru[k]);
    // The texts are compared to the letter, including the space that ends the Russian one.
    EXPECT_EQ(g.FieldText("RestartTextHandler", "you_lose_text_text"),
              c.en ? "You'll lose:" : "Вы потеряете: ");
    EXPECT_EQ(g.FieldText("RestartTextHandler", "you_lose_text"),
              c.en ? "Exp and coins, ingredients and dishes"
                   : "Весь опыт и монеты, ингредиенты и приготовленные блюда");
    EXPECT_EQ(g.FieldText("RestartTextHandler", "you_receive_text_text"),
              c.en ? "You'll receive" : "Вы получите:");
    EXPECT_EQ(g.FieldText("RestartTextHandler", "reject_button_text"), c.en ? "Exit" : "Отмена");
    EXPECT_EQ(g.FieldText("RestartTextHandler", "bankrupt_button_text"),
              c.en ? "Bankruptcy" : "Банкротство");
  }
}

// The confirmation says all that a bankruptcy takes (the rules' list leaves out the tools and the
// cooks) and its buttons say what they do; the rules' own texts stay in their labels.
TEST(Bankruptcy, ConfirmationNamesEverythingLostAndItsButtonsSayWhatTheyDo) {
  struct Case {
    const char* lang;
    const char* lose_too;
    const char* confirm;
    const char* cancel_text;   // the label's text, as the rules set it
    const char* cancel_drawn;  // what the button reads on screen
  } cases[] = {
      {"en", "Every tool and every helper as well", "Go bankrupt", "Exit", "Cancel"},
      {"ru", "А также вся утварь и все помощники", "Обанкротиться", "Отмена", "Отмена"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang);
    GameHarness g(WithKeys([&](auto& p) { p.SetString(game::kLang, c.lang); }));
    g.Frames(1);
    const std::string card = "BankruptcyPanel/SurePanel/Card/";
    EXPECT_EQ(g.TextOf(card + "YouLoseToo"), c.lose_too);
    EXPECT_EQ(g.TextOf(card + "OkButton/Text"), c.confirm);
    auto* cancel = g.Object(card + "RejectButton/Text").GetComponent<platform::Text>();
    // text() keeps what the rules set and shown_text() is what gets drawn. In English they differ,
    // "Exit" against "Cancel", so a change to the drawn word must not be written into the label's
    // text.
    EXPECT_EQ(cancel->text(), c.cancel_text);
    EXPECT_EQ(cancel->shown_text(), c.cancel_drawn);
  }
}

// A run well under way, then bankruptcy through the screen's buttons: exactly the run is reset.
TEST(Bankruptcy, ResetsTheRunAndKeepsEverythingElseKeysAndFiles) {
  // Almost every key starts away from its value after a reset, so a key that was not reset shows
  // up, and so does a kept key that was reset by mistake.
  GameHarness g(shell_test::Veteran([](platform::PreferencesStore& p) {
    p.SetString(game::kLang, "en");
    p.SetFloat(game::kMoney, 12345);
    p.SetFloat(game::kClickStrength, 17);
    p.SetFloat(game::kCritChance, 3);
    p.SetFloat(game::kCritDamage, 4);
    p.SetFloat(game::kProdX2Chance, 6);
    p.SetFloat(game::kHelpersStrength, 0);  // no helper hit lands between the press and the reload
    p.SetInt(game::kHatLevel, 7);
    p.SetFloat(game::kHatLevelExp, 321);
    p.SetInt(game::kCoockingLevel, 4);
    // 350 dishes are worth 4 points (3.5 to the even number), which with the 3 already earned make
    // the 7 expected at the end.
    p.SetFloat(game::kDishesCoocked, 350);
    p.SetFloat(game::kDishesCoockedFixed, 900);
    p.SetFloat(game::kProdsSmashed, 40);
    p.SetFloat(game::kProdsSmashedFixed, 77);
    p.SetFloat(game::kProdHp, 123);
    p.SetInt(game::kProdToShow, 5);
    p.SetFloat(game::kRestartPoints, 3);
    // One step of each upgrade: 0.05 for the price, 1 for the others. That makes five points
    // spent.
    for (int k = 0; k < 5; ++k) p.SetFloat(game::RestartUpgradeKey(k), k == 3 ? 0.05f : 1.0f);
    for (int i = 0; i < game::kWeaponCount; ++i) p.SetInt(game::WeaponLvlKey(i), 2 + i);
    for (int i = 0; i < game::kHelperCount; ++i) p.SetInt(game::HelperLvlKey(i), 3 + i);
    // A bonus caught in the middle: active, drops doubled, 30 seconds on the timer. The reset has
    // to put all of its keys back together.
    p.SetInt(game::kIsX2BonusActive, 1);
    p.SetInt(game::kAdProdsMultiplier, 2);
    p.SetInt(game::kRewardedEnded, 1);
    p.SetFloat(game::kX2BonusTimer, 30);
  }));
  // Stocks and lifetime fields in the records and their files.
  for (auto& prod : g.state().catalogs._all_prods) {
    // Counts differ by id and only ids 0 to 8 are opened, so a reset that wrote one product's
    // record into another's file would be noticed.
    prod.prod_count = 10 + prod.prod_id;
    prod.is_prod_opened = prod.prod_id < 9;
    prod.times_mined = 2;
    game::ProductsHandler::SaveProdData(g.files(), prod);
  }
  auto& dishes = g.Get<game::DishesHandler>();
  for (auto& dish : g.state().catalogs._all_dishes) {
    dish.dish_count = 5 + dish.dish_id;
    dish.is_dish_opened = dish.dish_id < 7;
    dish.times_coocked = 3;
    dishes.SaveDishesData(dish);
  }
  // Starts a new process, so the game loads its records from the files just written. Quitting the
  // first one also writes the last session's time stamp that is read below.
  g.Relaunch();
  g.Frames(1);
  // Taken before the bankruptcy, to be compared whole afterwards: neither the current order nor
  // the last session belongs to the run.
  const std::string order = g.files().Read(game::kOrderFile).value_or("");
  const std::string last_session = g.prefs().GetString(game::kLastSession);
  ASSERT_FALSE(last_session.empty());  // written when the first process quit
  ASSERT_FALSE(order.empty());         // the current order

  // Through the screen, as a player does it.
  ASSERT_TRUE(g.Tap(shell_test::BarButton("BankruptcyButton")));
  ASSERT_TRUE(g.Tap("BankruptcyPanel/BankruptButton"));
  // The confirmation has to promise the same 4 points that the reset then adds.
  EXPECT_EQ(g.FieldText(kHandler, "you_receive_text"), "4");
  ASSERT_TRUE(g.Tap("BankruptcyPanel/SurePanel/Card/OkButton"));
  g.Frames(1);  // the reload happens at the end of the frame
  g.Frames(1);

  auto& p = g.prefs();
  // Reset.
  EXPECT_EQ(p.GetFloat(game::kDishesCoocked), 0.0f);
  EXPECT_EQ(p.GetFloat(game::kProdsSmashed), 0.0f);
  // 10 is the hit points of a fresh product, shown again from product 0.
  EXPECT_EQ(p.GetFloat(game::kProdHp), 10.0f);
  EXPECT_EQ(p.GetInt(game::kProdToShow), 0);
  EXPECT_EQ(p.GetFloat(game::kMoney), 0.0f);
  EXPECT_EQ(p.GetInt(game::kHatLevel), 0);
  EXPECT_EQ(p.GetFloat(game::kHatLevelExp), 0.0f);
  EXPECT_EQ(p.GetInt(game::kIsX2BonusActive), 0);
  EXPECT_EQ(p.GetInt(game::kAdProdsMultiplier), 1);
  EXPECT_EQ(p.GetInt(game::kRewardedEnded), 0);
  // The timer goes back to a full bonus of 60 seconds, not to 0, while the multiplier goes back to
  // 1, which leaves drops as they are.
  EXPECT_EQ(p.GetFloat(game::kX2BonusTimer), 60.0f);
  for (int i = 0; i < game::kWeaponCount; ++i) EXPECT_EQ(p.GetInt(game::WeaponLvlKey(i)), 0) << i;
  for (int i = 0; i < game::kHelperCount; ++i) EXPECT_EQ(p.GetInt(game::HelperLvlKey(i)), 0) << i;
  EXPECT_EQ(p.GetFloat(game::kClickStrength), 1.0f);
  EXPECT_EQ(p.GetFloat(game::kHelpersStrength), 0.0f);
  // Increased.
  EXPECT_EQ(p.GetFloat(game::kRestartPoints), 7.0f);
  // Kept.
  EXPECT_EQ(p.GetString(game::kLang), "en");
  // The reload after a bankruptcy is not a quit, so the value written when the first process ended
  // must still stand.
  EXPECT_EQ(p.GetString(game::kLastSession), last_session);
  EXPECT_EQ(p.GetFloat(game::kCritChance), 3.0f);
  EXPECT_EQ(p.GetFloat(game::kCritDamage), 4.0f);
  EXPECT_EQ(p.GetFloat(game::kProdX2Chance), 6.0f);
  EXPECT_EQ(p.GetInt(game::kCoockingLevel), 4);
  EXPECT_EQ(p.GetFloat(game::kProdsSmashedFixed), 77.0f);
  EXPECT_EQ(p.GetFloat(game::kDishesCoockedFixed), 900.0f);
  for (int k = 0; k < 5; ++k)
    EXPECT_EQ(p.GetFloat(game::RestartUpgradeKey(k)), k == 3 ? 0.05f : 1.0f) << k;
  EXPECT_EQ(g.files().Read(game::kOrderFile).value_or(""), order);

  // The files: stock counts 0, every other field as it was; the records in memory agree.
  for (int id = 0; id < game::kProductCount; ++id) {
    game::Product prod;
    auto text = g.files().Read(game::ProductFileName(id));
    // The file must exist, and ReadRecord must return nothing, which is how it reports success;
    // only then do the fields of prod mean anything.
    ASSERT_TRUE(text && !platform::ReadRecord(*text, prod)) << id;
    EXPECT_EQ(prod.prod_count, 0) << id;
    EXPECT_EQ(prod.is_prod_opened, id < 9) << id;
    EXPECT_EQ(prod.times_mined, 2) << id;
    // The record in memory must be cleared along with the file, since the next save of this
    // product would otherwise write the old stock back.
    EXPECT_EQ(g.state().catalogs._all_prods[id].prod_count, 0) << id;
  }
  for (int id = 0; id < game::kDishCount; ++id) {
    game::Dish dish;
    auto text = g.files().Read(game::DishFileName(id));
    ASSERT_TRUE(text && !platform::ReadRecord(*text, dish)) << id;
    // Only the stock goes. Which dishes are opened and how often each was cooked outlast the run.
    EXPECT_EQ(dish.dish_count, 0) << id;
    EXPECT_EQ(dish.is_dish_opened, id < 7) << id;
    EXPECT_EQ(dish.times_coocked, 3) << id;
    EXPECT_EQ(g.state().catalogs._all_dishes[id].dish_count, 0) << id;
  }

  // The new run: 7 points to spend, minus the 5 steps still bought; the screen is closed.
  EXPECT_EQ(Avail(g), "2");
  EXPECT_FALSE(g.Active("BankruptcyPanel"));
  EXPECT_FALSE(g.Field(kHandler, "sure_panel").activeSelf());
  // The tutorial's lifetime counters are kept, so every button is still there.
  EXPECT_TRUE(g.Active(shell_test::BarButton("BankruptcyButton")));
  EXPECT_TRUE(g.Active(shell_test::BarButton("WeaponsButton")));
}

// 50 dishes are half a point, which rounds to 0. The bankruptcy still goes through and takes the
// money and the dish count without giving anything for them.
TEST(Bankruptcy, WithFewDishesStillResetsAndGivesNothing) {
  GameHarness g(WithKeys([](auto& p) {
    p.SetFloat(game::kDishesCoocked, 50);
    p.SetFloat(game::kMoney, 99);
  }));
  g.Call("RestartUpgradeHandler.OkButton");
  // One frame to reach the reload at its end, one more in the new scene.
  g.Frames(2);
  EXPECT_EQ(g.prefs().GetFloat(game::kRestartPoints), 0.0f);
  EXPECT_EQ(g.prefs().GetFloat(game::kMoney), 0.0f);
  EXPECT_EQ(g.prefs().GetFloat(game::kDishesCoocked), 0.0f);
}


// Infinity and NaN would spread through every sum made with them, so a damaged key has to count as
// 0 both in the labels and in the points.
TEST(Bankruptcy, ValuesThatAreNotNumbersCountAsZero) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  GameHarness g(WithKeys([&](auto& p) {
    p.SetFloat(game::kRestartPoints, inf);
    p.SetFloat(game::RestartUpgradeKey(2), nan);
    p.SetFloat(game::kDishesCoocked, inf);
  }));
  EXPECT_EQ(Value(g, 2), "0");
  EXPECT_EQ(Avail(g), "0");
  // The stored value itself is put right at the start, not just its label, so later presses on
  // plus add to a real 0.
  EXPECT_EQ(g.prefs().GetFloat(game::RestartUpgradeKey(2)), 0.0f);
  g.Call("RestartUpgradeHandler.OnBankraptButton");
  EXPECT_EQ(g.FieldText(kHandler, "you_receive_text"), "0");
  g.Call("RestartUpgradeHandler.OkButton");
  g.Frames(2);
  // Infinite dishes add no points and the infinite total counted as 0, so an ordinary 0 is what
  // gets stored.
  EXPECT_EQ(g.prefs().GetFloat(game::kRestartPoints), 0.0f);
}

}  // namespace
