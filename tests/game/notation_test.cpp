// The player's number notation: the same values in plain, short and scientific, and the labels
// of a late save in each.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "game/data/keys.h"
#include "game/economy/money_handler.h"
#include "game/shell/number_notation.h"
#include "platform/text/number_format.h"
#include "platform/ui/text.h"
#include "support/game_harness.h"

namespace {

using game::Notation;
using testing_support::GameHarness;
using testing_support::HarnessOptions;

TEST(Notation, EachSettingShowsTheTableOfValues) {
  struct Case {
    // Held as a float, so the plain column spells out the nearest representable value: 1e30f reads
    // 1000000015047466219876688855040, not a one followed by zeros.
    float value;
    const char* plain;  // the rules' text: the money label's whole digits
    const char* short_text;
    const char* scientific;
  };
  // Infinity has no digits to shorten, so all three notations must give the same word.
  const float inf = std::numeric_limits<float>::infinity();
  // Digits are cut, not rounded up: 999999 gives 999K and 9.99e5, never 1000K or 1e6. Yet 3.4e38f,
  // whose exact value lies just below 3.4e38, must still give 340ah and not 339ah, so cutting the
  // exact digits would fail the last finite row.
  const Case cases[] = {
      {0, "0", "0", "0"},
      {999, "999", "999", "999"},
      {1000, "1000", "1K", "1e3"},
      {1500, "1500", "1.5K", "1.5e3"},
      {999999, "999999", "999K", "9.99e5"},
      {1e6f, "1000000", "1M", "1e6"},
      {1.5e15f, "1500000014041088", "1.5aa", "1.5e15"},
      {1e30f, "1000000015047466219876688855040", "1af", "1e30"},
      {3.4e38f, "339999995214436424907732413799364296704", "340ah", "3.4e38"},
      {inf, "Infinity", "Infinity", "Infinity"},
  };
  for (const Case& c : cases) {
    // The caller formats the plain text first and hands it to ShowNumber, which must return it
    // unchanged for kPlain and work from the value for the other two.
    const std::string plain = game::MoneyHandler::MoneyLabel(c.value);
    EXPECT_EQ(plain, c.plain);
    EXPECT_EQ(game::ShowNumber(Notation::kPlain, c.value, plain), c.plain);
    EXPECT_EQ(game::ShowNumber(Notation::kShort, c.value, plain), c.short_text);
    EXPECT_EQ(game::ShowNumber(Notation::kScientific, c.value, plain), c.scientific);
  }
}

// A label built in plain notation carries a second, short form. Below 1000 the two are equal; from
// there they part, as 5000 and 5K do.
TEST(Notation, CompactFormIsKeptOnlyWhereItDiffers) {
  game::NumberText small(Notation::kPlain);
  small.Words("Hit: +").General(999.0f);
  EXPECT_EQ(small.text(), "Hit: +999");
  EXPECT_EQ(small.compact(), "Hit: +999");

  game::NumberText big(Notation::kPlain);
  // Number takes its plain wording from the caller, so text() keeps "1E+30" while compact()
  // derives 1af from the value.
  big.General(5000.0).Words(" / ").Number(1e30, "1E+30");
  EXPECT_EQ(big.text(), "5000 / 1E+30");
  EXPECT_EQ(big.compact(), "5K / 1af");
}

HarnessOptions LateSave(const char* notation) {
  HarnessOptions o;
  // The preferences must be written before boot, since the labels are checked without any later
  // refresh. The lambda copies only the pointer, so the notation string has to outlive the
  // harness's start; literals do.
  o.before_boot = [notation](platform::PreferencesStore& p, platform::DataDirectory&) {
    p.SetString(game::kLang, "en");
    p.SetFloat(game::kMoney, 1e30f);
    // Level 80 is the last factor in the expected price and damage, so changing it means reworking
    // both columns.
    p.SetInt(game::HelperLvlKey(12), 80);
    p.SetFloat(game::kRestartPoints, 2e6f);
    // Null leaves the key absent, which is how the default is tested.
    if (notation) p.SetString(game::kNotation, notation);
  };
  return o;
}

// Plain is the default and leaves every text as it was; the compact form rides beside it.
TEST(Notation, LabelsOfALateSaveFollowTheSetting) {
  struct Case {
    const char* notation;
    const char* money;
    const char* price;   // the Pasta Monster's next hire: 100000000 x 2500 x 80
    const char* damage;  // 50000 x 7500 x 80 a second
    const char* points;  // restart points to spend
  };
  // An absent key and an unknown word must both match the "plain" row.
  const Case cases[] = {
      {nullptr, "1000000015047466219876688855040", "20000000000000", "30000000000/sec", "2000000"},
      {"plain", "1000000015047466219876688855040", "20000000000000", "30000000000/sec", "2000000"},
      {"short", "1af", "20T", "30B/sec", "2M"},
      {"scientific", "1e30", "2e13", "3e10/sec", "2e6"},
      {"bogus", "1000000015047466219876688855040", "20000000000000", "30000000000/sec", "2000000"},
  };
  for (const Case& c : cases) {
    GameHarness game(LateSave(c.notation));
    SCOPED_TRACE(c.notation ? c.notation : "(none)");
    EXPECT_EQ(game.FieldText("MoneyHandler", "money_text"), c.money);
    EXPECT_EQ(game.FieldText("HelpersUpgradeHandler", "h_prices_text", 12), c.price);
    EXPECT_EQ(game.FieldText("HelpersUpgradeHandler", "h_damages_text", 12), c.damage);
    EXPECT_EQ(game.FieldText("RestartUpgradeHandler", "restart_points_avail_text"), c.points);
    auto* money = game.Field("MoneyHandler", "money_text").GetComponent<platform::Text>();
    // Length tells the rows apart: the plain money label has 31 digits, while "1af" and "1e30"
    // have at most four characters.
    const bool plain = std::string(c.money).size() > 10;
    // A label already shown in short or scientific form carries no compact text beside it.
    EXPECT_EQ(money->compact_text, plain ? "1af" : "");
  }
}

// Plain keeps the rules' texts in the labels, but a number whose text needs an exponent, or is
// infinite, is drawn in its short form: the screen never shows "E+" or "Infinity".
TEST(Notation, PlainDrawsNoExponentAndNoInfinity) {
  HarnessOptions o;
  o.before_boot = [](platform::PreferencesStore& p, platform::DataDirectory&) {
    p.SetString(game::kLang, "en");
    p.SetFloat(game::kProdHp, 5.701395e15f);
    p.SetFloat(game::kMoney, 1949598592);
  };
  GameHarness game(o);
  auto* hp = game.Field("TestClickOnObjectScript", "product_hp_text").GetComponent<platform::Text>();
  EXPECT_EQ(hp->text(), "5.701395E+15 HP");
  EXPECT_EQ(hp->shown_text(), "5.7aa HP");
  auto* money = game.Field("MoneyHandler", "money_text").GetComponent<platform::Text>();
  EXPECT_EQ(money->text(), "1949598592");
  EXPECT_EQ(money->shown_text(), "1949598592") << "no exponent: drawn as the rules write it";
  game.Get<game::MoneyHandler>().IncrMoney(3e38f);
  game.Get<game::MoneyHandler>().IncrMoney(3e38f);
  EXPECT_EQ(money->text(), "Infinity");
  EXPECT_EQ(money->shown_text(), "\u221E");
}

// Russian short notation: the decimal comma, then the words for the first four thousandfolds,
// then the letter pairs.
TEST(Notation, RussianShortFormsUseTheCommaAndRussianWords) {
  struct Case {
    float money;
    const char* shown;
  };
  const Case cases[] = {
      {999, "999"},
      {1500, "1,5\u00A0тыс."},
      {2.5e6f, "2,5\u00A0млн"},
      {4.1e9f, "4,1\u00A0млрд"},
      {7.7e12f, "7,7\u00A0трлн"},
      {1.5e15f, "1,5aa"},
  };
  auto save = [](const char* lang, float money) {
    HarnessOptions o;
    o.before_boot = [=](platform::PreferencesStore& p, platform::DataDirectory&) {
      p.SetString(game::kLang, lang);
      p.SetString(game::kNotation, "short");
      p.SetFloat(game::kMoney, money);
    };
    return o;
  };
  for (const Case& c : cases) {
    GameHarness game(save("ru", c.money));
    EXPECT_EQ(game.FieldText("MoneyHandler", "money_text"), c.shown) << c.money;
  }
  // English keeps the point and the letters.
  GameHarness en(save("en", 2.5e6f));
  EXPECT_EQ(en.FieldText("MoneyHandler", "money_text"), "2.5M");
}

}  // namespace
