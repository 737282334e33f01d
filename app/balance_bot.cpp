/*
 * Plays the game by rule: each look reads the scene, the catalogs and the preferences, picks moves
 * and makes them through PlayMoves. Look goes from bankruptcy to cooking, the order and purchases,
 * so what the kitchen earns can be spent in the same look. Cooking, orders and purchases loop,
 * reading the game afresh on each pass because the move before may have changed stock, prices or
 * levels, and stop when no move is left or one has no effect. Income and pantry use are measured
 * as differences around a move and gathered in the LookResult.
 */
#include "app/balance_bot.h"

#include <algorithm>
#include <cmath>

#include "game/bankruptcy/restart_upgrade_handler.h"
#include "game/data/dishes_handler.h"
#include "game/data/keys.h"
#include "game/data/stats_saver.h"
#include "game/economy/helpers_upgrade_handler.h"
#include "game/economy/weapon_upgrade_handler.h"
#include "game/kitchen/coocking_handler.h"
#include "game/kitchen/orders_handler.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/prefs/preferences_store.h"
#include "platform/text/number_format.h"
#include "platform/ui/button.h"

namespace app {

namespace {

// Turns a helper's damage per hit into damage a second, to compare with tapping: 3 more per hit
// counts as 4 a second.
constexpr double kHelperHitSeconds = 0.75;
// The order in which the greedy bot spends restart points: crit chance, crit damage, weaker
// products, bonus time, offline time.
constexpr int kRestartSpendOrder[] = {1, 2, 3, 0, 4};
// Bounds on one look, so that a look cannot run away.
constexpr int kMaxCooksPerLook = 12;
constexpr int kMaxOrdersPerLook = 4;
constexpr int kMaxPurchasesPerLook = 400;

std::string Num(double v) { return platform::FormatGeneral(v); }

// Null when no scene is loaded or the scene has no such component. Callers look it up again rather
// than keep the pointer, since a bankruptcy reloads the scene.
template <class T>
T* Find(PlayTable& table) {
  platform::Scene* scene = table.engine().scene();
  return scene ? scene->FindComponent<T>() : nullptr;
}

// Asks for activeInHierarchy, so an object under a hidden parent does not count as shown.
bool Shown(PlayTable& table, std::string_view path) {
  platform::Scene* scene = table.engine().scene();
  platform::GameObject* obj = scene ? scene->Find(path) : nullptr;
  return obj && obj->activeInHierarchy();
}

}  // namespace

// Each branch changes only what differs from the defaults in Strategy: `casual` keeps the look
// every 3600 frames, a minute at 60 fps, while `greedy` looks every 60, once a second.
std::optional<Strategy> StrategyNamed(std::string_view name) {
  Strategy s;
  s.name = std::string(name);
  if (name == "idle") {
    s.buys_weapons = false;
    s.fills_orders = false;
  } else if (name == "casual") {
    s.taps_per_second = 3;
    s.online_seconds_per_hour = 600;
  } else if (name == "active") {
    s.taps_per_second = 8;
  } else if (name == "greedy") {
    s.taps_per_second = 8;
    s.look_every_frames = 60;
    s.greedy = true;
  } else {
    return std::nullopt;
  }
  return s;
}

// Written by hand, so it has to be kept in step with the names StrategyNamed accepts.
std::string StrategyNames() { return "idle, casual, active, greedy"; }

// The table is held by reference and must outlive the bot. The store is held by pointer because
// reopening the game makes a new one; set_prefs must then point the bot at it.
BalanceBot::BalanceBot(Strategy strategy, PlayTable& table, platform::PreferencesStore& prefs,
                       double bankrupt_at, bool may_buy)
    : strategy_(std::move(strategy)),
      table_(table),
      prefs_(&prefs),
      moves_(table),
      bankrupt_at_(bankrupt_at),
      may_buy_(may_buy) {}

// Spreads the taps evenly by integer division: a tap is due when the count of taps owed rises
// during this frame. At 8 a second, frame 7 goes from 56/60 = 0 to 64/60 = 1 and taps; the next is
// frame 14, and 60 frames give exactly 8. A frame gets one tap at most.
bool BalanceBot::TapDue(int64_t frame) const {
  const int64_t r = strategy_.taps_per_second;
  return r > 0 && ((frame + 1) * r) / 60 != (frame * r) / 60;
}

double BalanceBot::Money() const { return prefs_->GetFloat(game::kMoney); }

double BalanceBot::PantryUnits() const {
  double sum = 0;
  for (const auto& p : table_.state().catalogs._all_prods) sum += p.prod_count;
  return sum;
}

LookResult BalanceBot::Look() {
  LookResult result;
  waiting_for_.clear();
  // A start (a reopening, the reload after a bankruptcy) may show what the cooks collected; the
  // panel covers the product until it is closed.
  moves_.CloseOfflinePanel();
  // A bankruptcy ends the look, so the restarted game is first played at the next one. If the
  // press does not go through, the look carries on as usual.
  if (strategy_.greedy && bankrupt_at_ > 0) {
    auto* restart = Find<game::RestartUpgradeHandler>(table_);
    if (restart && restart->PointsForBankruptcy() >= bankrupt_at_ &&
        Shown(table_, "MainScreen/BottomBar/BankruptcyButton")) {
      GoBankrupt(result);
      if (result.bankrupt) return result;
    }
  }
  Cook(result);
  if (strategy_.fills_orders) FillOrder(result);
  Buy(result);
  return result;
}

// Cooks one batch per pass: the first order line still short of dishes that can be cooked, else
// the dish whose batch pays most.
void BalanceBot::Cook(LookResult& result) {
  for (int n = 0; n < kMaxCooksPerLook; ++n) {
    auto* dishes = Find<game::DishesHandler>(table_);
    auto* orders = Find<game::OrdersHandler>(table_);
    if (!dishes) return;
    const int32_t hat = prefs_->GetInt(game::kHatLevel);
    const auto& all = table_.state().catalogs._all_dishes;
    const auto& prods = table_.state().catalogs._all_prods;
    // How many portions of dish `d` the pantry allows, set by its scarcest ingredient: stocks of
    // 50 and 9 with needs of 4 and 2 allow 12 and 4, so 4. A dish above the hat level, with no
    // ingredients or with an unusable entry gives 0.
    auto portions = [&](int d) -> int64_t {
      if (d < 0 || d >= static_cast<int>(all.size()) ||
          d >= static_cast<int>(dishes->ingredients.size()) || dishes->all_dishes_levels[d] > hat)
        return 0;
      int64_t m = INT64_MAX;
      for (std::size_t i = 0; i < dishes->ingredients[d].size(); ++i) {
        const int32_t p = dishes->ingredients[d][i];
        const int32_t need = dishes->ingredients_needed[d][i];
        if (p < 0 || p >= static_cast<int>(prods.size()) || need <= 0) return 0;
        m = std::min<int64_t>(m, static_cast<int64_t>(prods[p].prod_count / need));
      }
      return m == INT64_MAX ? 0 : m;
    };
    // Goes from the last button down to the first, so it finds the largest batch as long as
    // kButtonAmounts ascends; 0 when no batch fits.
    auto largest = [](int64_t m) -> int64_t {
      for (int i = 3; i >= 0; --i)
        if (m >= game::CoockingHandler::kButtonAmounts[i]) return game::CoockingHandler::kButtonAmounts[i];
      return 0;
    };
    int pick = -1;
    // An unfilled line of the order comes first.
    if (strategy_.fills_orders && orders) {
      const auto& o = orders->order;
      for (std::size_t i = 0; i < o.dish_ids.size() && i < o.needed_num_of_every_dish.size(); ++i) {
        const int d = o.dish_ids[i];
        if (d >= 0 && d < static_cast<int>(all.size()) &&
            all[d].dish_count < o.needed_num_of_every_dish[i] && portions(d) > 0) {
          pick = d;
          break;
        }
      }
    }
    if (pick < 0) {
      double best = 0;
      for (int d = 0; d < static_cast<int>(all.size()); ++d) {
        const int64_t amount = largest(portions(d));
        if (amount == 0) continue;
        // Compares whole batches, not single dishes: 10 portions at 5 pay 50 and beat 1 portion at
        // 30. On a tie the lower index stays.
        const double pays = static_cast<double>(dishes->ReturnCurrDishPrice(d)) * amount;
        if (pick < 0 || pays > best) {
          pick = d;
          best = pays;
        }
      }
    }
    if (pick < 0) return;
    // Taken just before the press, so the differences below belong to this batch alone.
    const double money = Money();
    const double pantry = PantryUnits();
    if (moves_.CookLargest(pick) == 0) return;
    result.cooking_income += Money() - money;
    result.pantry_used += pantry - PantryUnits();
  }
}

void BalanceBot::FillOrder(LookResult& result) {
  for (int n = 0; n < kMaxOrdersPerLook; ++n) {
    auto* orders = Find<game::OrdersHandler>(table_);
    if (!orders) return;
    const auto& o = orders->order;
    const auto& all = table_.state().catalogs._all_dishes;
    // An empty order does not count as complete, nor does one whose two lists differ in length.
    bool complete = !o.dish_ids.empty() && o.dish_ids.size() == o.needed_num_of_every_dish.size();
    for (std::size_t i = 0; complete && i < o.dish_ids.size(); ++i) {
      const int d = o.dish_ids[i];
      complete = d >= 0 && d < static_cast<int>(all.size()) &&
                 all[d].dish_count >= o.needed_num_of_every_dish[i];
    }
    if (!complete) return;
    const int32_t level = prefs_->GetInt(game::kCoockingLevel);
    const double money = Money();
    // The cooking level is the proof that the order went through: if it has not moved, the loop
    // ends and no income is recorded.
    if (!moves_.PressOrder() || prefs_->GetInt(game::kCoockingLevel) == level) return;
    result.order_income += Money() - money;
  }
}

// Lists the rows the bot may consider, each with the price and gain of its next level. Weapons are
// left out for a strategy that never taps, as their gain is counted per tap.
std::vector<BalanceBot::Row> BalanceBot::ShownRows() const {
  std::vector<Row> rows;
  if (strategy_.buys_weapons && strategy_.taps_per_second > 0 &&
      Shown(table_, "MainScreen/BottomBar/WeaponsButton")) {
    if (auto* w = Find<game::WeaponUpgradeHandler>(table_)) {
      for (std::size_t i = 0; i < w->upgr_panels.size() && i < w->w_lvls.size(); ++i) {
        // activeSelf looks at the row's own switch, so a row counts even while the screen around
        // it is closed.
        if (!w->upgr_panels[i] || !w->upgr_panels[i]->activeSelf()) continue;
        if (i < w->upgr_buttons.size() && w->upgr_buttons[i] && !w->upgr_buttons[i]->interactable())
          continue;
        const int lvl = w->w_lvls[i];
        const double gain = game::WeaponUpgradeHandler::DamageAt(w->w_st_damages[i], lvl + 1) *
                            static_cast<double>(strategy_.taps_per_second);
        rows.push_back(Row{true, static_cast<int>(i),
                           game::WeaponUpgradeHandler::PriceAt(w->w_st_prices[i], lvl), gain,
                           i < w->w_names_en.size() ? w->w_names_en[i] : "", lvl});
      }
    }
  }
  if (Shown(table_, "MainScreen/BottomBar/HelpersButton")) {
    if (auto* h = Find<game::HelpersUpgradeHandler>(table_)) {
      for (std::size_t i = 0; i < h->upgr_panels.size() && i < h->h_lvls.size(); ++i) {
        if (!h->upgr_panels[i] || !h->upgr_panels[i]->activeSelf()) continue;
        const int lvl = h->h_lvls[i];
        const double now = i < h->h_damages.size() ? h->h_damages[i] : 0;
        // Only the increase counts: going from 7 to 10 damage is 3 / 0.75 = 4 a second.
        const double gain =
            (game::HelpersUpgradeHandler::DamageAt(static_cast<int>(i), lvl + 1) - now) /
            kHelperHitSeconds;
        rows.push_back(Row{false, static_cast<int>(i),
                           game::HelpersUpgradeHandler::PriceAt(static_cast<int>(i), lvl), gain,
                           i < h->h_names_en.size() ? h->h_names_en[i] : "", lvl});
      }
    }
  }
  return rows;
}

// Buys one row per pass until money, permission or rows run out, and leaves the reason in
// `waiting_for_`.
void BalanceBot::Buy(LookResult& result) {
  for (int n = 0; n < kMaxPurchasesPerLook; ++n) {
    std::vector<Row> rows = ShownRows();
    const Row* pick = nullptr;
    for (const Row& r : rows) {
      if (!std::isfinite(r.price)) continue;
      if (strategy_.greedy) {
        if (r.gain <= 0) continue;
        // Gain per coin, not gain alone: 6 a second for 20 (0.3) beats 40 a second for 200 (0.2).
        if (!pick || r.gain / r.price > pick->gain / pick->price) pick = &r;
      } else if (!pick || r.price < pick->price) {
        pick = &r;
      }
    }
    if (!pick) {
      if (waiting_for_.empty()) waiting_for_ = "a row to buy (no shop is shown yet)";
      return;
    }
    const std::string what =
        std::string(pick->weapon ? "tool " : "cook ") + pick->name + " lvl " + std::to_string(pick->level + 1);
    const double money = Money();
    // Stops here instead of trying a cheaper row, so the bot saves up for its choice.
    if (pick->price > money) {
      waiting_for_ = "money: " + Num(pick->price) + " for " + what + " (has " + Num(money) + ")";
      return;
    }
    // Comes after the price check, so this reason appears only when the money would have been
    // enough.
    if (!may_buy_) {
      waiting_for_ = "a purchase this run forbids: " + what + " for " + Num(pick->price);
      return;
    }
    const bool weapon = pick->weapon;
    const int row = pick->index;
    const std::string key = weapon ? game::WeaponLvlKey(row) : game::HelperLvlKey(row);
    const int32_t before = prefs_->GetInt(key);
    const double price = pick->price;
    const std::string name = pick->name;
    const bool pressed = weapon ? moves_.BuyWeapon(row) : moves_.HireHelper(row);
    const int32_t after = prefs_->GetInt(key);
    // A press counts only if the stored level changed; otherwise the loop would press the same
    // button again on each remaining pass.
    if (!pressed || after == before) {
      waiting_for_ = "the buy button of " + what + " (it did not take the press)";
      return;
    }
    result.purchases.push_back(Purchase{weapon, row, after, price, money, Money(), name});
  }
}

// Look has already found the RestartUpgradeHandler, so the lookup is used without a null check.
// Points and pantry are read before the press because the bankruptcy resets the game they
// describe.
void BalanceBot::GoBankrupt(LookResult& result) {
  const double points = Find<game::RestartUpgradeHandler>(table_)->PointsForBankruptcy();
  const double pantry = PantryUnits();
  if (!moves_.GoBankrupt()) return;
  moves_.CloseOfflinePanel();
  result.bankrupt = true;
  result.bankrupt_points = points;
  result.pantry_lost = pantry;
  SpendRestartPoints();
}

void BalanceBot::SpendRestartPoints() {
  // Looked up anew, as the scene was reloaded since GoBankrupt read the points.
  auto* restart = Find<game::RestartUpgradeHandler>(table_);
  if (!restart) return;
  double avail = std::round(restart->restart_points_avail);
  for (int k : kRestartSpendOrder) {
    if (avail < 1) break;
    const double step = game::RestartUpgradeHandler::StepOf(k);
    // Steps left up to the maximum. Rounding keeps a quotient such as 2.9999 at 3 steps, where the
    // cast below would cut it to 2.
    const double room = std::round((restart->upgr_values_max[k] - restart->upgr_values[k]) / step);
    const int times = static_cast<int>(std::min(avail, std::max(0.0, room)));
    // With 5 points and room for 3 steps, 3 are spent and 2 go on to the next upgrade. A press
    // that fails leaves `avail` as it was.
    if (times > 0 && moves_.SpendRestartPoints(k, times)) avail -= times;
  }
}

}  // namespace app
