/*
 * Gathers what the scene shows into a GoalState and draws the goal chosen from it. Update compares
 * a few inputs, the guidance redraw mark and whether the tools and cooks buttons are open, with
 * those of the last draw, and refreshes when they differ. Reading keeps its own copy of the inputs
 * beside the gathered state, so calls with the same inputs share one gathering. A change in money,
 * stock or levels therefore reaches the line only when one of these inputs moves too.
 */
#include "game/shell/next_goal_handler.h"

#include <algorithm>

#include "game/data/dishes_handler.h"
#include "game/data/keys.h"
#include "game/economy/helpers_upgrade_handler.h"
#include "game/economy/weapon_upgrade_handler.h"
#include "game/kitchen/cooking_outlook.h"
#include "game/kitchen/orders_handler.h"
#include "game/product_target/test_click_on_object_script.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene_fields.h"
#include "platform/prefs/preferences_store.h"
#include "platform/text/number_format.h"
#include "platform/ui/text.h"

namespace game {

void NextGoalHandler::DescribeFields(platform::SceneFields& f) {
  f.Ref("goal_line", goal_line);
  f.Ref("goal_text", goal_text);
  f.Ref("tools_button", tools_button);
  f.Ref("cooks_button", cooks_button);
  f.Ref("product_target", product_target);
}

bool NextGoalHandler::Shown(const platform::PreferencesStore& prefs) {
  // A missing key means shown; a saved 0 hides the line.
  return !prefs.HasKey(kShowGoal) || prefs.GetInt(kShowGoal) != 0;
}

void NextGoalHandler::Start() { Refresh(); }

namespace {

bool Open(const platform::GameObject* button) {
  return button && button->activeInHierarchy();
}

// Row i of a list is shown once row i - 1 has been bought.
bool RowShown(const std::vector<int32_t>& levels, std::size_t i) {
  // With levels {2, 0, 0} rows 0 and 1 are shown and row 2 is not.
  return i == 0 || (i - 1 < levels.size() && levels[i - 1] >= 1);
}

}  // namespace

NextGoalHandler::DrawnFrom NextGoalHandler::Inputs() const {
  return {state_.redraw.guidance, Open(tools_button), Open(cooks_button)};
}

void NextGoalHandler::Update() {
  if (Inputs() != drawn_from_) Refresh();
}

// The reference is to the member, so a later call after the inputs have moved overwrites what an
// earlier caller still holds.
const GoalState& NextGoalHandler::Reading() {
  const DrawnFrom now = Inputs();
  if (read_from_ != now) {
    reading_ = Gather();
    read_from_ = now;
  }
  return reading_;
}

// Fills the state from the preferences, the run and the neighbouring components. A missing
// component leaves its defaults, -1 or an empty list, which ChooseNextGoal takes as nothing to
// offer.
GoalState NextGoalHandler::Gather() const {
  GoalState s;
  const auto& p = prefs();
  const int32_t hat = std::max(0, p.GetInt(kHatLevel));
  const double money = p.GetFloat(kMoney);
  s.dishes_cooked = p.GetFloat(kDishesCoocked);
  const auto& catalogs = state_.catalogs;

  if (const auto* dishes = GetComponent<DishesHandler>()) {
    s.best_dish = BestPayingDish(catalogs, *dishes, hat, &s.best_dish_pay);
    if (const auto* orders = GetComponent<OrdersHandler>()) {
      s.order_ready = orders->CanFill();
      s.order_reward = orders->RewardOfFilling();
      const auto& o = orders->order;
      // Finds the first line that is short in stock and that the pantry can cook at least one
      // portion of. A line needing 3 with 1 in stock but 0 portions possible is passed over, and
      // the search goes on.
      for (std::size_t i = 0; i < o.dish_ids.size() && i < o.needed_num_of_every_dish.size(); ++i) {
        const int32_t d = o.dish_ids[i];
        if (d < 0 || static_cast<std::size_t>(d) >= catalogs._all_dishes.size()) continue;
        if (catalogs._all_dishes[d].dish_count >= o.needed_num_of_every_dish[i]) continue;
        if (OutlookOf(catalogs, *dishes, d, hat).portions > 0) {
          s.order_dish = d;
          break;
        }
      }
    }
  }

  // The purchases the money covers in the lists the bar shows.
  if (product_target)
    s.product_hp = product_target->HpToBreak();
  s.tap_damage = TestClickOnObjectScript::TapStrength(state_.run.click_strength);
  s.cooks_damage = p.GetFloat(kHelpersStrength);
  if (const auto* w = GetComponent<WeaponUpgradeHandler>(); w && Open(tools_button)) {
    for (std::size_t i = 0; i < w->w_lvls.size() && i < w->w_st_prices.size(); ++i) {
      const double price = WeaponUpgradeHandler::PriceAt(w->w_st_prices[i], w->w_lvls[i]);
      if (!RowShown(w->w_lvls, i) || price > money) continue;
      // A tool at level 2 is entered with the damage of level 3, rounded half to even, so 2.5
      // counts as 2.
      const double hit = platform::RoundHalfEven(
          WeaponUpgradeHandler::DamageAt(w->w_st_damages[i], w->w_lvls[i] + 1));
      s.tools.push_back({static_cast<int32_t>(i), price, hit});
    }
  }
  if (const auto* h = GetComponent<HelpersUpgradeHandler>(); h && Open(cooks_button)) {
    for (std::size_t i = 0; i < h->h_lvls.size(); ++i) {
      const int id = static_cast<int>(i);
      const double price = HelpersUpgradeHandler::PriceAt(id, h->h_lvls[i]);
      if (!RowShown(h->h_lvls, i) || price > money) continue;
      // A cook is entered with the step between two levels: 9 damage now and 12 at the next level
      // add 3.
      const double adds = HelpersUpgradeHandler::DamageAt(id, h->h_lvls[i] + 1) -
                          HelpersUpgradeHandler::DamageAt(id, h->h_lvls[i]);
      s.cooks.push_back({id, price, adds});
    }
  }

  // The next level that opens a product or a dish.
  for (const Product& prod : catalogs._all_prods)
    if (prod.prod_level > hat && (s.next_unlock_level < 0 || prod.prod_level < s.next_unlock_level))
      s.next_unlock_level = prod.prod_level;
  // Goes on with the minimum found among the products. With hat 4, a product at 7 and dishes at 3,
  // 6 and 9, the 3 is already open, 6 replaces 7 and 9 changes nothing. If no level lies above
  // hat, the result stays -1.
  if (const auto* dishes = GetComponent<DishesHandler>())
    for (int32_t level : dishes->all_dishes_levels)
      if (level > hat && (s.next_unlock_level < 0 || level < s.next_unlock_level))
        s.next_unlock_level = level;
  return s;
}

GoalNames NextGoalHandler::Names(int32_t unlock_level) const {
  GoalNames names;
  const bool en = prefs().GetString(kLang) == "en";
  // Taken as the catalogs hold them, while tools and cooks choose between two lists by language.
  names.dishes = state_.catalogs.dishes_names;
  if (const auto* w = GetComponent<WeaponUpgradeHandler>()) names.tools = en ? w->w_names_en : w->w_names_ru;
  if (const auto* h = GetComponent<HelpersUpgradeHandler>()) names.cooks = en ? h->h_names_en : h->h_names_ru;
  // What the level opens: its products, then its dishes, two names at most.
  std::vector<std::string> opened;
  const auto& c = state_.catalogs;
  for (std::size_t i = 0; i < c._all_prods.size() && i < c.prods_names.size(); ++i)
    if (c._all_prods[i].prod_level == unlock_level) opened.push_back(c.prods_names[i]);
  if (const auto* dishes = GetComponent<DishesHandler>())
    for (std::size_t i = 0; i < dishes->all_dishes_levels.size() && i < c.dishes_names.size(); ++i)
      if (dishes->all_dishes_levels[i] == unlock_level) opened.push_back(c.dishes_names[i]);
  for (std::size_t i = 0; i < opened.size() && i < 2; ++i)
    names.unlocks += (i ? ", " : "") + opened[i];
  return names;
}

void NextGoalHandler::Refresh() {
  // Recorded before the early return, or a hidden line would refresh again every frame.
  drawn_from_ = Inputs();
  const bool shown = Shown(prefs());
  if (goal_line && goal_line->activeSelf() != shown) goal_line->SetActive(shown);
  // Nothing is gathered while the line is hidden or has no text to draw on.
  if (!shown || !goal_text) return;
  const GoalState& s = Reading();
  const NextGoal goal = ChooseNextGoal(s);
  GoalText(goal, Names(s.next_unlock_level), ReadNumberStyle(prefs())).ApplyTo(goal_text);
}

}  // namespace game
