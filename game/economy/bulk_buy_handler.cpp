/*
 * Turns a chosen amount into repeated single purchases and into the price and gain shown on each
 * row. The setters and buy methods are reached through named operations, while Update plans the
 * rows again once the choice, money or levels have moved and the list is visible. Planning calls
 * the upgrade handlers' PriceAt and spends nothing; buying goes through UpgrWeapon and UpgrHelper
 * one level at a time. Weapons and helpers follow the same path, each with its own choice and
 * ListState.
 */
#include "game/economy/bulk_buy_handler.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "game/data/keys.h"
#include "game/data/saved_float.h"
#include "game/economy/helpers_upgrade_handler.h"
#include "game/economy/money_handler.h"
#include "game/economy/weapon_upgrade_handler.h"
#include "game/shell/number_notation.h"
#include "platform/engine/game_object.h"
#include "platform/engine/operations.h"
#include "platform/engine/scene_fields.h"
#include "platform/prefs/preferences_store.h"
#include "platform/text/number_format.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace game {

namespace {

// Keeps the stored choice a valid index into kAmounts: -1 or 4 falls back to 0, which is x1.
int ValidChoice(int choice) { return choice >= 0 && choice < BulkBuyHandler::kChoices ? choice : 0; }

// Gives null for an index outside the list, so a scene list shorter than the level list leaves
// those rows without a label; ShowPrice and ShowGain accept the null.
template <class T>
T* At(const std::vector<T*>& list, int i) {
  return i >= 0 && static_cast<std::size_t>(i) < list.size() ? list[i] : nullptr;
}

}  // namespace

void BulkBuyHandler::DescribeFields(platform::SceneFields& f) {
  f.List("weapons_amount_buttons", weapons_amount_buttons);
  f.List("helpers_amount_buttons", helpers_amount_buttons);
  f.List("weapons_gain_texts", weapons_gain_texts);
  f.List("helpers_gain_texts", helpers_gain_texts);
}

void BulkBuyHandler::DescribeOperations(platform::OperationTable& ops) {
  ops.Add("SetWeaponsAmount", [this](int choice) { SetWeaponsAmount(choice); });
  ops.Add("SetHelpersAmount", [this](int choice) { SetHelpersAmount(choice); });
  ops.Add("BuyWeapon", [this](int id) { BuyWeapon(id); });
  ops.Add("BuyHelper", [this](int id) { BuyHelper(id); });
}

// The upgrade handlers are looked up on this same object, and a null one turns its list off in the
// methods below. Clearing `fresh` forces a first plan as soon as a list is shown.
void BulkBuyHandler::Start() {
  wuh_ = GetComponent<WeaponUpgradeHandler>();
  huh_ = GetComponent<HelpersUpgradeHandler>();
  mh_ = GetComponent<MoneyHandler>();
  ShowChoice(weapons_amount_buttons, weapons_choice_);
  ShowChoice(helpers_amount_buttons, helpers_choice_);
  weapons_state_.fresh = helpers_state_.fresh = false;
}

void BulkBuyHandler::SetWeaponsAmount(int choice) {
  weapons_choice_ = ValidChoice(choice);
  ShowChoice(weapons_amount_buttons, weapons_choice_);
  // Neither money nor levels moved, so without this Stale would keep the prices of the former
  // choice on screen.
  weapons_state_.fresh = false;
}

void BulkBuyHandler::SetHelpersAmount(int choice) {
  helpers_choice_ = ValidChoice(choice);
  ShowChoice(helpers_amount_buttons, helpers_choice_);
  helpers_state_.fresh = false;
}

// Success is read from the level, which UpgrWeapon raises only when the purchase goes through. A
// dimmed price does not block the press: at x10 with money for three levels, three are bought and
// the fourth try ends the loop.
void BulkBuyHandler::BuyWeapon(int id) {
  if (!wuh_ || id < 0 || id >= static_cast<int>(wuh_->w_lvls.size())) return;
  const int32_t amount = kAmounts[weapons_choice_];
  const int32_t wanted = amount > 0 ? amount : kMaxLevels;
  for (int32_t k = 0; k < wanted; ++k) {
    // A button that the rules disabled (an overflowing damage) takes no more presses.
    if (platform::Button* b = At(wuh_->upgr_buttons, id); b && !b->interactable()) break;
    const int32_t before = wuh_->w_lvls[id];
    wuh_->UpgrWeapon(id);
    if (wuh_->w_lvls[id] == before) break;  // the money ran out: every further single fails too
  }
  weapons_state_.fresh = false;
  // Shows the new prices in this frame and stores the new levels and money, so the next Update
  // need not plan for this purchase again.
  RefreshWeapons();
}

void BulkBuyHandler::BuyHelper(int id) {
  if (!huh_ || id < 0 || id >= static_cast<int>(huh_->h_lvls.size())) return;
  const int32_t amount = kAmounts[helpers_choice_];
  const int32_t wanted = amount > 0 ? amount : kMaxLevels;
  // No button state is consulted for helpers; an unchanged level is the only early end.
  for (int32_t k = 0; k < wanted; ++k) {
    const int32_t before = huh_->h_lvls[id];
    huh_->UpgrHelper(id);
    if (huh_->h_lvls[id] == before) break;
  }
  helpers_state_.fresh = false;
  RefreshHelpers();
}

// The first row's buy button stands for the whole list when visibility is tested.
void BulkBuyHandler::Update() {
  // Prices are planned again only when something they depend on moved, and only on a list that
  // is shown (a Max plan walks up to a thousand levels per row).
  if (wuh_ && !wuh_->upgr_buttons.empty() && wuh_->upgr_buttons[0] &&
      Stale(weapons_state_, wuh_->w_lvls, wuh_->upgr_buttons[0]->gameObject().activeInHierarchy()))
    RefreshWeapons();
  if (huh_ && !huh_->upgr_buttons.empty() && huh_->upgr_buttons[0] &&
      Stale(helpers_state_, huh_->h_lvls, huh_->upgr_buttons[0]->gameObject().activeInHierarchy()))
    RefreshHelpers();
}

// A change seen while the list is hidden stays pending, because only a refresh updates the stored
// money and levels; the first visible frame then plans once. Opening the list also counts as
// stale, which is why the old `shown` must be compared before it is overwritten.
bool BulkBuyHandler::Stale(ListState& state, const std::vector<int32_t>& levels, bool shown) {
  const float money = prefs().GetFloat(kMoney);
  const bool stale = !state.fresh || state.money != money || state.levels != levels ||
                     (shown && !state.shown);
  state.shown = shown;
  return stale && shown;
}

void BulkBuyHandler::RefreshWeapons() {
  if (!wuh_) return;
  const float money = prefs().GetFloat(kMoney);
  const int32_t amount = kAmounts[weapons_choice_];
  for (std::size_t i = 0; i < wuh_->w_lvls.size() && i < wuh_->w_st_prices.size(); ++i) {
    const float start = wuh_->w_st_prices[i];
    auto price_at = [start](int32_t lvl) { return WeaponUpgradeHandler::PriceAt(start, lvl); };
    // With prices 10, 12 and 15 and money 25, Max covers two levels for 22, since the 3 left is
    // below 15. At x10 the total is that of all ten levels, dimmed.
    const Plan plan = PlanPurchase(price_at, wuh_->w_lvls[i], amount, money);
    ShowPrice(At(wuh_->w_prices_text, static_cast<int>(i)), plan);
    const int32_t levels = PreviewLevels(amount, plan);
    ShowGain(At(weapons_gain_texts, static_cast<int>(i)), weapons_choice_, levels,
             i < wuh_->w_st_damages.size() ? WeaponGain(wuh_->w_st_damages[i], wuh_->w_lvls[i], levels) : 0);
  }
  // The snapshot holds the same balance that every row was planned with, so Stale compares against
  // what is on screen.
  weapons_state_.levels = wuh_->w_lvls;
  weapons_state_.money = money;
  weapons_state_.fresh = true;
}

void BulkBuyHandler::RefreshHelpers() {
  if (!huh_) return;
  const float money = prefs().GetFloat(kMoney);
  const int32_t amount = kAmounts[helpers_choice_];
  for (std::size_t i = 0; i < huh_->h_lvls.size(); ++i) {
    // The row index is also the helper id that prices and damages are computed from.
    const int id = static_cast<int>(i);
    auto price_at = [id](int32_t lvl) { return HelpersUpgradeHandler::PriceAt(id, lvl); };
    const Plan plan = PlanPurchase(price_at, huh_->h_lvls[i], amount, money);
    ShowPrice(At(huh_->h_prices_text, id), plan);
    const int32_t levels = PreviewLevels(amount, plan);
    ShowGain(At(helpers_gain_texts, id), helpers_choice_, levels, HelperGain(id, huh_->h_lvls[i], levels));
  }
  helpers_state_.levels = huh_->h_lvls;
  helpers_state_.money = money;
  helpers_state_.fresh = true;
}

void BulkBuyHandler::ShowPrice(platform::Text* label, const Plan& plan) {
  if (!label) return;
  // At x1 this is the rules' own price text.
  NumberText(ReadNumberStyle(prefs())).General(plan.total).ApplyTo(label);
  label->SetColour(plan.affordable ? price_colour : dimmed_price_colour);
  // The label sits on its buy button, beside the coin: both dim with it.
  if (platform::GameObject* button = label->gameObject().parent()) {
    if (auto* image = button->GetComponent<platform::Image>())
      image->SetColour(plan.affordable ? buy_colour : dimmed_buy_colour);
    if (platform::GameObject* coin = button->Find("Coin"))
      if (auto* image = coin->GetComponent<platform::Image>())
        image->SetColour(plan.affordable ? platform::Colour::White() : dimmed_price_colour);
  }
}

// At x10 this is 10 even if the money covers only three, matching the total on the button.
int32_t BulkBuyHandler::PreviewLevels(int32_t amount, const Plan& plan) {
  return amount > 0 ? amount : std::max<int32_t>(plan.levels, 1);
}

// Sums the levels being reached, not the current one: from level 3, two levels add the damages of
// 4 and 5. Rounding comes before adding, so 2.5 and 2.5 give 4, not 5. The loop condition also
// keeps `level + k` from overflowing.
double BulkBuyHandler::WeaponGain(float start_damage, int32_t level, int32_t levels) {
  // Each level adds its damage, rounded, to the tap strength (UpgrWeapon).
  float gain = 0;
  for (int32_t k = 1; k <= levels && level <= INT32_MAX - k; ++k)
    gain = FiniteSum(gain, platform::RoundHalfEven(WeaponUpgradeHandler::DamageAt(start_damage, level + k)));
  return gain;
}

// A cook's damage at the new level replaces the old one, so the gain is a difference, not a sum
// over levels. `levels` must not be negative, or the overflow test would itself overflow;
// PreviewLevels gives at least 1.
double BulkBuyHandler::HelperGain(int id, int32_t level, int32_t levels) {
  // The cooks' hit is the sum of their damages at their levels (UpgrHelper).
  const int32_t to = level <= INT32_MAX - levels ? level + levels : INT32_MAX;
  return static_cast<double>(HelpersUpgradeHandler::DamageAt(id, to)) -
         static_cast<double>(HelpersUpgradeHandler::DamageAt(id, level));
}

// `choice` indexes kAmounts unchecked and relies on ValidChoice in the setters. A gain of 50 reads
// "Next: +50" at x1, "×10: +50" at x10 and "Max 7: +50" when Max covers seven levels.
void BulkBuyHandler::ShowGain(platform::Text* label, int choice, int32_t levels, double gain) {
  if (!label) return;
  const NumberStyle style = ReadNumberStyle(prefs());
  std::string head;
  if (kAmounts[choice] == 1) head = style.russian ? "Далее: " : "Next: ";
  else if (kAmounts[choice] > 1) head = "×" + std::to_string(kAmounts[choice]) + ": ";
  else head = (style.russian ? "Макс. " : "Max ") + std::to_string(levels) + ": ";
  NumberText(style).Words(head + "+").General(gain).ApplyTo(label);
}

// A null button is skipped but keeps its place, so the later ones still match their choices.
void BulkBuyHandler::ShowChoice(const std::vector<platform::Button*>& buttons, int choice) {
  for (int i = 0; i < static_cast<int>(buttons.size()); ++i)
    if (buttons[i])
      if (auto* image = buttons[i]->GetComponent<platform::Image>())
        image->SetColour(i == choice ? chosen_colour : choice_colour);
}

}  // namespace game
