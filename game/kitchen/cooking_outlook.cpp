/*
 * Tries the station's batch sizes against the pantry, prices the one that fits and scans the
 * catalog for the dish with the highest pay. BestPayingDish runs OutlookOf on each dish, and a
 * locked dish, a bad id or a short pantry comes back with zero portions and drops out of the scan.
 */
#include "game/kitchen/cooking_outlook.h"

#include "game/data/dishes_handler.h"
#include "game/kitchen/coocking_handler.h"
#include "platform/text/number_format.h"

namespace game {

CookingOutlook OutlookOf(const KitchenCatalogs& catalogs, const DishesHandler& dishes,
                         int32_t dish, int32_t hat_lvl) {
  CookingOutlook out;
  const auto d = static_cast<std::size_t>(dish);
  if (dish < 0 || d >= catalogs._all_dishes.size() || d >= dishes.all_dishes_levels.size() ||
      d >= dishes.ingredients.size() || d >= dishes.ingredients_needed.size() ||
      dishes.all_dishes_levels[d] > hat_lvl)
    return out;
  const auto& recipe = dishes.ingredients[d];
  const auto& needed = dishes.ingredients_needed[d];
  // A recipe with no ingredients has to be refused here: the loop in covers would have nothing to
  // fail on and would accept the largest amount.
  if (recipe.empty() || recipe.size() != needed.size()) return out;
  // The station's own test: every ingredient in stock for the whole amount.
  auto covers = [&](int64_t amount) {
    for (std::size_t i = 0; i < recipe.size(); ++i) {
      const int32_t p = recipe[i];
      if (p < 0 || static_cast<std::size_t>(p) >= catalogs._all_prods.size()) return false;
      if (catalogs._all_prods[p].prod_count < static_cast<double>(amount * needed[i])) return false;
    }
    return true;
  };
  // Goes from the last amount down and ends at the first one covered, so the result is the largest
  // only while kButtonAmounts is in ascending order.
  for (int i = 3; i >= 0 && out.portions == 0; --i)
    if (covers(CoockingHandler::kButtonAmounts[i])) out.portions = CoockingHandler::kButtonAmounts[i];
  if (out.portions > 0) {
    // The station pays the price with the new portions in stock, rounded as it rounds.
    const float price = dishes.PriceWithStock(dish, catalogs._all_dishes[d].dish_count + out.portions);
    out.pay = platform::RoundHalfEven(price * static_cast<float>(out.portions));
  }
  return out;
}

int32_t BestPayingDish(const KitchenCatalogs& catalogs, const DishesHandler& dishes,
                       int32_t hat_lvl, double* pay) {
  int32_t best = -1;
  double best_pay = 0;
  for (std::size_t d = 0; d < catalogs._all_dishes.size(); ++d) {
    const CookingOutlook o = OutlookOf(catalogs, dishes, static_cast<int32_t>(d), hat_lvl);
    // The strict comparison keeps the lowest id among equals; best < 0 lets the first cookable
    // dish in even if it pays 0.
    if (o.portions > 0 && (best < 0 || o.pay > best_pay)) {
      best = static_cast<int32_t>(d);
      best_pay = o.pay;
    }
  }
  if (pay) *pay = best_pay;
  return best;
}

}  // namespace game
