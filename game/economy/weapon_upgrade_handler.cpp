/*
 * Sells weapon levels, each purchase permanently raising the tap strength. The constructor copies
 * the numeric table columns, Start loads the levels and fills the rows, and UpgrWeapon then
 * handles purchases. SetWeapontext does more than draw: it also recomputes the weapon's damage,
 * which UpgrWeapon passes on to the tap strength afterwards. Price and damage both grow
 * exponentially with the level, damage faster than price.
 */
#include "game/economy/weapon_upgrade_handler.h"

#include <cmath>
#include <limits>

#include "game/effects/sound_cues.h"
#include "game/data/keys.h"
#include "game/economy/money_handler.h"
#include "game/economy/upgrade_rows.h"
#include "game/product_target/combat_stats.h"
#include "game/shell/number_notation.h"
#include "platform/engine/scene.h"
#include "platform/engine/game_object.h"
#include "platform/engine/operations.h"
#include "platform/engine/scene_fields.h"
#include "platform/prefs/preferences_store.h"
#include "platform/text/number_format.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

namespace game {

namespace {
struct WeaponRow {
  const char* name_ru;
  const char* name_en;
  float price;
  float damage;
};
// The position in this table is the weapon's id and selects its saved level key, so new weapons
// belong at the end; inserting one in the middle would shift the saved levels.
constexpr WeaponRow kWeapons[kWeaponCount] = {
    {"Нож", "Knife", 10, 1},
    {"Вилка", "Fork", 30, 2},
    {"Ложка", "Spoon", 200, 8},
    {"Тесак", "Cleaver", 500, 15},
    {"Лопатка", "Spatula", 2500, 50},
    {"Мангал", "Barbecue", 10000, 200},
    {"Венчик", "Whisk", 25000, 500},
    {"Черпак", "Ladle", 75000, 1000},
    {"Сковорода", "Frying Pan", 150000, 2000},
    {"Кастрюля", "Pan", 500000, 5000},
    {"Весы", "Scales", 1000000, 10000},
    {"Доска", "Cutting board", 5000000, 20000},
    {"Скалка", "Rolling pin", 10000000, 50000},
    {"Тёрка", "Grater", 25000000, 100000},
    {"Прихватка", "Tack", 50000000, 250000},
    {"Перечница", "Pepper", 75000000, 500000},
    {"Нож для пиццы", "Pizza knife", 150000000, 750000},
    {"Отбивной молоток", "Chop hammer", 500000000, 1000000},
};

}  // namespace

// Prices, damages and levels are ready from construction on, but w_damages stays empty until
// Start.
WeaponUpgradeHandler::WeaponUpgradeHandler(KitchenRun& run) : run_(run) {
  for (const WeaponRow& w : kWeapons) {
    w_st_prices.push_back(w.price);
    w_st_damages.push_back(w.damage);
  }
  w_lvls.assign(kWeaponCount, 0);
}

void WeaponUpgradeHandler::DescribeFields(platform::SceneFields& f) {
  f.Ref("upgr_scroller_content", upgr_scroller_content);
  f.List("upgr_buttons", upgr_buttons);
  f.List("upgr_panels", upgr_panels);
  f.List("w_names_text", w_names_text);
  f.List("w_lvls_text", w_lvls_text);
  f.List("w_damages_text", w_damages_text);
  f.List("w_prices_text", w_prices_text);
}

void WeaponUpgradeHandler::DescribeOperations(platform::OperationTable& ops) {
  ops.Add("UpgrWeapon", [this](int w_id) { UpgrWeapon(w_id); });
  ops.Add("SetWeapontext", [this](int w_id) { SetWeapontext(w_id); });
}

float WeaponUpgradeHandler::PriceAt(float start_price, int32_t lvl) {
  // Each level adds 1.5 percent before rounding, so cheap weapons keep their price for a few
  // levels: Knife costs 10 up to level 3, then 10 * 1.015^4 = 10.61 makes it 11. A result rounded
  // to 0 falls back to the start price.
  float price = platform::RoundHalfEven(start_price * std::pow(1.015f, static_cast<float>(lvl)));
  return price == 0 ? start_price : price;
}

float WeaponUpgradeHandler::DamageAt(float start_damage, int32_t lvl) {
  // Seven percent per level, rounded: Knife stays at 1 through level 5 and reaches 2 at level 6,
  // where 1.07^6 is just over 1.5. Level 0 yields the full start damage, not 0, so SetWeapontext
  // has to treat an unbought weapon separately.
  return platform::RoundHalfEven(start_damage * std::pow(1.07f, static_cast<float>(lvl)));
}

// Tests w_damages, not w_lvls, because the constructor already gives w_lvls its full size and it
// could not tell whether Start has run.
bool WeaponUpgradeHandler::Ready(int w_id) const {
  // A button bound to a wrong index, or a press before the start step, does nothing.
  return w_id >= 0 && w_id < kWeaponCount && w_damages.size() == kWeaponCount;
}

void WeaponUpgradeHandler::Start() {
  mh = GetComponent<MoneyHandler>();
  sounds_ = scene().FindComponent<SoundCues>();
  w_damages.assign(kWeaponCount, 0);
  w_names_ru.clear();
  w_names_en.clear();
  for (const WeaponRow& w : kWeapons) {
    w_names_ru.emplace_back(w.name_ru);
    w_names_en.emplace_back(w.name_en);
  }
  // Limited by both the scene's buttons and the table, so a scene with fewer buttons loads fewer
  // rows and one with more cannot index past the table.
  int count = static_cast<int>(std::min<std::size_t>(upgr_buttons.size(), kWeaponCount));
  for (int i = 0; i < count; ++i) {
    std::string key = WeaponLvlKey(i);
    if (!prefs().HasKey(key)) prefs().SetInt(key, 0);
    w_lvls[i] = prefs().GetInt(key);
    GetNewDamage(i);
    SetWeapontext(i);
  }
}

// w_price is shared by all weapons and holds the last one computed, so refresh it before use.
void WeaponUpgradeHandler::GetNewPrice(int w_id) { w_price = PriceAt(w_st_prices[w_id], w_lvls[w_id]); }

void WeaponUpgradeHandler::GetNewDamage(int w_id) {
  w_damages[w_id] = DamageAt(w_st_damages[w_id], w_lvls[w_id]);
}

void WeaponUpgradeHandler::SetWeapontext(int w_id) {
  if (!Ready(w_id)) return;
  GetNewPrice(w_id);
  // An unbought weapon shows 0, replacing the start damage that the formula gives at level 0.
  if (w_lvls[w_id] != 0) GetNewDamage(w_id);
  else w_damages[w_id] = 0;

  // The button goes off only when the damage has grown to the largest float or to infinity. It
  // stays on when money is short; UpgrWeapon makes that check.
  if (static_cast<std::size_t>(w_id) < upgr_buttons.size() && upgr_buttons[w_id])
    upgr_buttons[w_id]->SetInteractable(w_damages[w_id] < std::numeric_limits<float>::max());
  const NumberStyle notation = ReadNumberStyle(prefs());
  SetRowLabel(w_prices_text, w_id,
              NumberText(notation).General(w_price));
  float damage = platform::RoundHalfEven(w_damages[w_id]);
  const bool en = prefs().GetString(kLang) == "en";
  SetRowLabel(w_lvls_text, w_id, (en ? "lvl " : "ур. ") + std::to_string(w_lvls[w_id]));
  SetRowLabel(w_names_text, w_id, en ? w_names_en[w_id] : w_names_ru[w_id]);
  SetRowLabel(w_damages_text, w_id,
              NumberText(notation).Words(en ? "Hit: +" : "Клик: +")
.General(damage));

  ShowNextRow(prefs(), WeaponLvlKey(w_id), upgr_panels, upgr_scroller_content, w_id);
}

void WeaponUpgradeHandler::UpgrWeapon(int w_id) {
  if (!Ready(w_id) || !mh) return;
  // The price has to be taken before the level goes up, since it belongs to the step from the
  // current level to the next.
  GetNewPrice(w_id);
  if (w_price > prefs().GetFloat(kMoney)) return;
  mh->IncrMoney(-w_price);
  if (sounds_) sounds_->Play(Cue::kPurchase);
  ++w_lvls[w_id];
  // Saved before SetWeapontext, whose ShowNextRow call reads the level from the preferences; the
  // other way round, a first purchase would not reveal the next row.
  prefs().SetInt(WeaponLvlKey(w_id), w_lvls[w_id]);
  SetWeapontext(w_id);
  // Must follow SetWeapontext, which has just set the damage for the new level. The whole damage
  // is handed over, not the difference from the previous level: the first two Fork purchases pass
  // 2 each, although its damage stays at 2.
  ClickStrengthHandler::IncrClickStrength(run_, prefs(), platform::RoundHalfEven(w_damages[w_id]));
}

}  // namespace game
