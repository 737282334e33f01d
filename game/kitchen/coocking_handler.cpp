/*
 * Shows the recipe of the dish in full_dish_num and carries out its cooking. Update calls Refresh
 * only when a redraw was requested; Refresh works out how many portions the scarcest ingredient
 * allows and enables the buttons by that. A press reaches OnFixedNumberedButtonClick, which checks
 * the stock anew with CanCook, changes the counts in the shared KitchenState and saves them, then
 * pays money and experience. It also sets the redraw request, so a later Update brings labels and
 * buttons in line with the new stock.
 */
#include "game/kitchen/coocking_handler.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/data/dishes_handler.h"
#include "game/data/keys.h"
#include "game/data/products_handler.h"
#include "game/data/stats_saver.h"
#include "game/economy/money_handler.h"
#include "game/effects/hit_effects.h"
#include "game/kitchen/coocking_level_handler.h"
#include "game/kitchen/dishes_panel_info_handler.h"
#include "game/shell/number_notation.h"
#include "game/shell/statistics.h"
#include "platform/engine/operations.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_fields.h"
#include "platform/prefs/preferences_store.h"
#include "platform/text/number_format.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace game {

void CoockingHandler::DescribeFields(platform::SceneFields& f) {
  f.Ref("order_name_text", order_name_text);
  f.Ref("dish_amount", dish_amount);
  f.Ref("order_image", order_image);
  f.List("ingredients", ingredients);
  f.List("ingredients_names", ingredients_names);
  f.List("ingredients_had_and_needed", ingredients_had_and_needed);
  f.List("coocking_buttons_1_10_100_1000", coocking_buttons_1_10_100_1000);
  f.Ref("needed_coocking_button", needed_coocking_button);
  f.Ref("max_possible_coocking_button", max_possible_coocking_button);
}

void CoockingHandler::DescribeOperations(platform::OperationTable& ops) {
  ops.Add("OnFixedNumberedButtonClick", [this](int amount) { OnFixedNumberedButtonClick(amount); });
}

namespace {
bool ValidDish(const KitchenCatalogs& catalogs, int32_t d) {
  return d >= 0 && static_cast<std::size_t>(d) < catalogs._all_dishes.size();
}
}  // namespace

void CoockingHandler::Start() {
  tcoo = GetComponent<StatsSaver>();
  dh = GetComponent<DishesHandler>();
  ph = GetComponent<ProductsHandler>();
  clh = GetComponent<CoockingLevelHandler>();
  mh = GetComponent<MoneyHandler>();
  dpih = GetComponent<DishesPanelInfoHandler>();
  effects_ = scene().FindComponent<HitEffects>();
  ingredients_had_and_needed_relations.clear();
  // Read before the first Refresh, which may paint this label red; after that the label's own
  // colour would be lost.
  if (!ingredients_had_and_needed.empty() && ingredients_had_and_needed[0])
    ingredient_colour_ = ingredients_had_and_needed[0]->colour();
  if (dish_amount && ValidDish(state_.catalogs, state_.run.full_dish_num))
    NumberText(ReadNumberStyle(prefs()))
        .General(state_.catalogs._all_dishes[state_.run.full_dish_num].dish_count)
        .ApplyTo(dish_amount);
}

void CoockingHandler::Update() {
  if (state_.redraw.set_coocking) Refresh();
}

void CoockingHandler::Refresh() {
  state_.redraw.set_coocking = false;
  const int32_t d = state_.run.full_dish_num;
  ingredients_had_and_needed_relations.clear();
  ingredients_had_and_needed_min_relation = 0;
  if (!HasRecipe(d)) {
    // No such dish: nothing can be cooked.
    for (auto* b : coocking_buttons_1_10_100_1000)
      if (auto* button = b->GetComponent<platform::Button>()) button->SetInteractable(false);
    return;
  }
  const auto& dish = state_.catalogs._all_dishes[d];
  const NumberStyle notation = ReadNumberStyle(prefs());
  NumberText(notation).General(dish.dish_count).ApplyTo(dish_amount);
  if (order_image && tcoo && static_cast<std::size_t>(d) < tcoo->dishes_sprites.size())
    order_image->SetPicture(tcoo->dishes_sprites[d]);
  if (order_name_text && static_cast<std::size_t>(d) < state_.catalogs.dishes_names.size())
    order_name_text->SetText(state_.catalogs.dishes_names[d]);

  const auto& recipe = dh->ingredients[d];
  const auto& needed = dh->ingredients_needed[d];
  // If the two lists differ in length, only the pairs present in both are shown, and the remaining
  // rows are hidden.
  const std::size_t n = std::min(recipe.size(), needed.size());
  for (std::size_t i = 0; i < ingredients.size(); ++i) ingredients[i]->SetActive(i < n);

  for (std::size_t i = 0; i < n; ++i) {
    const int32_t p = recipe[i];
    const int32_t need = needed[i];
    // An unknown product counts as none in stock, which gives 0 portions below and disables the
    // buttons.
    const double had = (p >= 0 && static_cast<std::size_t>(p) < state_.catalogs._all_prods.size())
                           ? state_.catalogs._all_prods[p].prod_count
                           : 0.0;
    if (i < ingredients_names.size() && p >= 0 &&
        static_cast<std::size_t>(p) < state_.catalogs.prods_names.size())
      ingredients_names[i]->SetText(state_.catalogs.prods_names[p]);
    if (i < ingredients_had_and_needed.size()) {
      NumberText(notation).General(had).Words(" / ")
          .Number(static_cast<double>(need), std::to_string(need))
          .ApplyTo(ingredients_had_and_needed[i]);
      // An ingredient the pantry lacks for one portion reads red.
      if (ingredients_had_and_needed[i])
        ingredients_had_and_needed[i]->SetColour(had < need ? platform::Colour::Red()
                                                            : ingredient_colour_);
    }
    // Portions this ingredient allows: 50 in stock with 5 needed gives 10. A huge stock divided by
    // a small need can leave the int32 range, where a plain cast would be undefined. A need of 0
    // counts as 0 portions and also avoids the division.
    ingredients_had_and_needed_relations.push_back(
        need > 0 ? platform::SaturateToInt32(had / need) : 0);
  }
  // Ascending order puts the scarcest ingredient first: 12, 3 and 40 become 3, 12 and 40, so 3
  // portions are possible. An empty recipe keeps the 0 set at the top of Refresh, and no button is
  // enabled.
  std::sort(ingredients_had_and_needed_relations.begin(),
            ingredients_had_and_needed_relations.end());
  if (!ingredients_had_and_needed_relations.empty())
    ingredients_had_and_needed_min_relation = ingredients_had_and_needed_relations.front();

  const int32_t m = ingredients_had_and_needed_min_relation;
  // With m = 10 the buttons for 1 and 10 are enabled (10 > 9), those for 100 and 1000 are not.
  for (std::size_t i = 0; i < coocking_buttons_1_10_100_1000.size() && i < 4; ++i)
    if (auto* button = coocking_buttons_1_10_100_1000[i]->GetComponent<platform::Button>())
      button->SetInteractable(m > kButtonAmounts[i] - 1);

  if (max_possible_coocking_button) max_possible_coocking_button->SetActive(false);
  if (needed_coocking_button) needed_coocking_button->SetActive(false);
}

// Covers a null dh as well, so callers may use dh and index both recipe lists with d once this
// returns true.
bool CoockingHandler::HasRecipe(int32_t d) const {
  return dh && ValidDish(state_.catalogs, d) && static_cast<std::size_t>(d) < dh->ingredients.size() &&
         static_cast<std::size_t>(d) < dh->ingredients_needed.size();
}

// Changes nothing and answers for the whole amount, so a cooking is either fully paid from the
// pantry or not begun. The click handler relies on the checks here and indexes recipe and products
// without repeating them.
bool CoockingHandler::CanCook(int32_t d, int64_t amount) const {
  if (amount < 1 || !HasRecipe(d)) return false;
  const auto& recipe = dh->ingredients[d];
  const auto& needed = dh->ingredients_needed[d];
  // The click handler walks the recipe and reads needed at the same index, so the lengths must
  // match.
  if (recipe.size() != needed.size()) return false;
  for (std::size_t i = 0; i < recipe.size(); ++i) {
    const int32_t p = recipe[i];
    if (p < 0 || static_cast<std::size_t>(p) >= state_.catalogs._all_prods.size()) return false;
    // The 64-bit amount keeps the product from overflowing: 1000 portions needing 3,000,000 each
    // make 3,000,000,000, beyond int32.
    if (state_.catalogs._all_prods[p].prod_count < static_cast<double>(amount * needed[i]))
      return false;
  }
  return true;
}

// The amount need not belong to a button; whatever CanCook accepts is cooked. The check has to
// stay ahead of the first change, since nothing below is rolled back.
void CoockingHandler::OnFixedNumberedButtonClick(int amount) {
  const int32_t d = state_.run.full_dish_num;
  // The buttons keep the state of the last refresh until the next frame, so two presses within
  // one frame could ask for more than the pantry holds: check the whole amount now.
  if (!CanCook(d, amount)) return;
  state_.redraw.set_coocking = true;

  Dish& dish = state_.catalogs._all_dishes[d];
  dish.dish_count += amount;
  state_.Changed();
  dh->SaveDishesData(dish);
  SumStat(prefs(), kStatDishesCooked, amount);

  const auto& recipe = dh->ingredients[d];
  const auto& needed = dh->ingredients_needed[d];
  for (std::size_t i = 0; i < recipe.size(); ++i) {
    Product& prod = state_.catalogs._all_prods[recipe[i]];
    // Widened to 64 bits before multiplying, as in CanCook, so what is taken equals what was
    // checked.
    prod.prod_count -= static_cast<double>(static_cast<int64_t>(amount) * needed[i]);
    ProductsHandler::SaveProdData(files(), prod);
  }
  // Shows the new count at once; the rest of the station waits for the requested refresh.
  NumberText(ReadNumberStyle(prefs())).General(dish.dish_count).ApplyTo(dish_amount);

  const float price = dh->ReturnCurrDishPrice(d);
  // Rounded once for the whole batch, not per portion: a price of 1.25 for 10 portions gives 12.5,
  // and the half goes to the even 12. The money added and the coins shown both use this value.
  const float pay = platform::RoundHalfEven(price * static_cast<float>(amount));
  if (mh) mh->IncrMoney(pay);
  if (effects_) {
    // Stays null when no button has this amount, for example 5; Earned then uses the centre of the
    // screen.
    const platform::GameObject* button = nullptr;
    for (std::size_t i = 0; i < 4 && i < coocking_buttons_1_10_100_1000.size(); ++i)
      if (kButtonAmounts[i] == amount) button = coocking_buttons_1_10_100_1000[i];
    effects_->Earned(button, pay);
  }
  // A dish without an experience entry still pays money. Otherwise the batch is given in one call:
  // 10 portions at 3 each add 30.
  if (clh && static_cast<std::size_t>(d) < dh->dish_exps.size())
    clh->IncrExp(static_cast<float>(amount) * static_cast<float>(dh->dish_exps[d]));

  prefs().SetFloat(kDishesCoocked, prefs().GetFloat(kDishesCoocked) + static_cast<float>(amount));
  prefs().SetFloat(kDishesCoockedFixed,
                   prefs().GetFloat(kDishesCoockedFixed) + static_cast<float>(amount));

  // Comes last, when the dish and pantry counts it may show are already up to date.
  if (dpih) dpih->SetDishes();
}

}  // namespace game
