/*
 * Sells helper levels and keeps the combined helper damage up to date. Start reads each saved
 * level, derives the damage from it and fills the row; after that, UpgrHelper drives every change.
 * A hire checks the stored money, spends through MoneyHandler, saves the level, stores the new
 * damage sum and redraws the row. Price and damage are recomputed from the constant table and the
 * level, so the table can be retuned without converting saved levels. Start has to run first,
 * because Ready turns calls away until the level list is filled.
 */
#include "game/economy/helpers_upgrade_handler.h"

#include <cmath>

#include "game/effects/sound_cues.h"
#include "game/data/keys.h"
#include "game/data/saved_float.h"
#include "game/economy/money_handler.h"
#include "game/economy/upgrade_rows.h"
#include "game/shell/number_notation.h"
#include "platform/engine/scene.h"
#include "platform/engine/game_object.h"
#include "platform/engine/operations.h"
#include "platform/engine/scene_fields.h"
#include "platform/log/debug_log.h"
#include "platform/prefs/preferences_store.h"
#include "platform/text/number_format.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

namespace game {

namespace {
// Both multipliers are multiplied by the level, not raised to it, so price and damage grow in a
// straight line.
struct HelperRow {
  const char* name_ru;
  const char* name_en;
  float price;
  float price_mult;
  float damage;
  float damage_mult;
};
// A row's position is the helper's id: it selects the saved level key, the label slots and the
// panel. Reordering rows would hand a player's saved levels to other helpers.
constexpr HelperRow kHelpers[kHelperCount] = {
    {"Бисквит", "Biscuit", 5, 1.5f, 2, 1.5f},
    {"Огурчик", "Cucumber", 20, 3, 4, 3},
    {"Пицца с ананасом", "Pineapple Pizza", 100, 4.5f, 10, 4.5f},
    {"Поварёнок", "Cook", 450, 9, 20, 9},
    {"Мери", "Mary", 1600, 12, 40, 12},
    {"Томат Ли", "Tomato Lee", 8000, 24, 80, 24},
    {"Острый перчик", "Hot Pepper", 40000, 50, 200, 50},
    {"Вортан Келлс", "Vortan Kells", 100000, 100, 500, 100},
    {"Лумар Тезби", "Lumar Tezby", 500000, 240, 1000, 250},
    {"Сырный Джо", "Cheese Joe", 1000000, 450, 2500, 500},
    {"Карате панда", "Karate Panda", 5000000, 650, 7500, 750},
    {"Безликий", "Faceless", 20000000, 800, 20000, 2000},
    {"Макаронный монстр", "Pasta Monster", 100000000, 2500, 50000, 7500},
};

}  // namespace

void HelpersUpgradeHandler::DescribeFields(platform::SceneFields& f) {
  f.Ref("upgr_scroller_content", upgr_scroller_content);
  f.List("upgr_buttons", upgr_buttons);
  f.List("upgr_panels", upgr_panels);
  f.List("h_names_text", h_names_text);
  f.List("h_lvls_text", h_lvls_text);
  f.List("h_damages_text", h_damages_text);
  f.List("h_prices_text", h_prices_text);
}

void HelpersUpgradeHandler::DescribeOperations(platform::OperationTable& ops) {
  ops.Add("UpgrHelper", [this](int w_id) { UpgrHelper(w_id); });
}

// The index is not checked here, so callers must pass 0 to kHelperCount - 1.
float HelpersUpgradeHandler::PriceAt(int w_id, int32_t lvl) {
  const HelperRow& h = kHelpers[w_id];
  // At level 0 the product is 0, so the plain table price is charged: 5 for Biscuit. At level 1 it
  // is 5 * 1.5 * 1 = 7.5, rounded to 8; at level 3 it is 22.5, which goes to the even 22.
  float price = platform::RoundHalfEven(h.price * h.price_mult * static_cast<float>(lvl));
  return price == 0 ? h.price : price;
}

float HelpersUpgradeHandler::DamageAt(int w_id, int32_t lvl) {
  const HelperRow& h = kHelpers[w_id];
  // Biscuit gives 2 * 1.5 * 1 = 3 at level 1 and 6 at level 2. Level 0 gives 0, so a helper not
  // yet hired adds nothing to the sum.
  return platform::RoundHalfEven(h.damage * h.damage_mult * static_cast<float>(lvl));
}

float HelpersUpgradeHandler::StartDamage(int w_id) { return kHelpers[w_id].damage; }

// h_lvls is empty until Start assigns it, so its size also serves as the started flag.
bool HelpersUpgradeHandler::Ready(int w_id) const {
  // A button bound to a wrong index, or a press before the start step, does nothing.
  return w_id >= 0 && w_id < kHelperCount && h_lvls.size() == kHelperCount;
}

void HelpersUpgradeHandler::Start() {
  mh = GetComponent<MoneyHandler>();
  sounds_ = scene().FindComponent<SoundCues>();
  // Emptied first because the loop below appends; a second Start would otherwise double the lists.
  h_names_ru.clear();
  h_names_en.clear();
  h_st_prices.clear();
  h_price_mult.clear();
  h_st_damages.clear();
  h_damage_mult.clear();
  for (const HelperRow& h : kHelpers) {
    h_names_ru.emplace_back(h.name_ru);
    h_names_en.emplace_back(h.name_en);
    h_st_prices.push_back(h.price);
    h_price_mult.push_back(h.price_mult);
    h_st_damages.push_back(h.damage);
    h_damage_mult.push_back(h.damage_mult);
  }
  // Both lists need their full size before the loop: GetNewDamage writes by index, and
  // SetHelperText returns early while Ready sees a short h_lvls.
  h_lvls.assign(kHelperCount, 0);
  h_damages.assign(kHelperCount, 0);
  for (int i = 0; i < kHelperCount; ++i) {
    std::string key = HelperLvlKey(i);
    if (!prefs().HasKey(key)) prefs().SetInt(key, 0);
    h_lvls[i] = prefs().GetInt(key);
    // The hire's own formula, so that a restart shows and sums the damages it showed before.
    GetNewDamage(i);
    SetHelperText(i);
  }
}

// h_price is one slot shared by all helpers, so it must be recomputed for w_id just before it is
// read.
void HelpersUpgradeHandler::GetNewPrice(int w_id) { h_price = PriceAt(w_id, h_lvls[w_id]); }

void HelpersUpgradeHandler::GetNewDamage(int w_id) { h_damages[w_id] = DamageAt(w_id, h_lvls[w_id]); }

void HelpersUpgradeHandler::SetHelperText(int w_id) {
  if (!Ready(w_id)) return;
  GetNewPrice(w_id);
  if (h_lvls[w_id] == 0) h_damages[w_id] = 0;
  const NumberStyle notation = ReadNumberStyle(prefs());
  SetRowLabel(h_prices_text, w_id,
              NumberText(notation).General(h_price));
  float damage = std::floor(h_damages[w_id]);
  std::string lvl = std::to_string(h_lvls[w_id]);
  const bool en = prefs().GetString(kLang) == "en";
  SetRowLabel(h_names_text, w_id, en ? h_names_en[w_id] : h_names_ru[w_id]);
  SetRowLabel(h_lvls_text, w_id, (en ? "lvl " : "ур. ") + lvl);
  SetRowLabel(h_damages_text, w_id,
              NumberText(notation).General(damage).Words(en ? "/sec" : "/сек"));

  // The next row is decided by the level in the preferences, not by h_lvls, so a new level must be
  // saved before this runs.
  ShowNextRow(prefs(), HelperLvlKey(w_id), upgr_panels, upgr_scroller_content, w_id);
}

void HelpersUpgradeHandler::UpgrHelper(int w_id) {
  // A missing MoneyHandler blocks the hire, while missing sounds only leave it silent.
  if (!Ready(w_id) || !mh) return;
  GetNewPrice(w_id);
  // A balance equal to the price is enough.
  if (h_price > prefs().GetFloat(kMoney)) return;
  mh->IncrMoney(-h_price);
  if (sounds_) sounds_->Play(Cue::kPurchase);
  ++h_lvls[w_id];
  GetNewPrice(w_id);
  GetNewDamage(w_id);
  prefs().SetInt(HelperLvlKey(w_id), h_lvls[w_id]);
  // Added up afresh over all helpers, which works because Start has filled every entry of
  // h_damages. Biscuit at level 2 and Cucumber at level 1 give 6 + 12 = 18.
  float sum = 0;
  for (float d : h_damages) sum = FiniteSum(sum, d);
  prefs().SetFloat(kHelpersStrength, sum);
  log().Log("Helpers Strength " + platform::FormatGeneral(prefs().GetFloat(kHelpersStrength)));
  SetHelperText(w_id);
}

}  // namespace game
