// CoockingHandler: the cooking station. It shows the dish picked in the recipe book with its
// recipe (what the pantry holds against what one portion needs) and four buttons that cook 1, 10,
// 100 or 1000 portions at once; a button is enabled only while the pantry can pay for its whole
// amount. A cooking takes the ingredients out of the pantry, adds the portions to the dish's
// stock, pays money and experience and refreshes the recipe book.
//
// The station draws only in a frame after somebody asked for it through the redraw request
// `set_coocking`; the panel navigation also chooses the dish through the run's `full_dish_num`.
// Both live in the kitchen's state, so they outlive a scene reload.
#pragma once

#include <cstdint>
#include <vector>

#include "game/kitchen_state.h"
#include "platform/engine/component.h"
#include "platform/ui/colour.h"

namespace platform {
class Image;
class Text;
}  // namespace platform

namespace game {

class CoockingLevelHandler;
class DishesHandler;
class HitEffects;
class DishesPanelInfoHandler;
class MoneyHandler;
class ProductsHandler;
class StatsSaver;

class CoockingHandler final : public platform::Component {
  TK_COMPONENT(CoockingHandler)
 public:
  explicit CoockingHandler(KitchenState& state) : state_(state) {}

  // The amounts of the four buttons, in the order of coocking_buttons_1_10_100_1000.
  static constexpr int32_t kButtonAmounts[4] = {1, 10, 100, 1000};

  platform::Text* order_name_text = nullptr;
  platform::Text* dish_amount = nullptr;
  platform::Image* order_image = nullptr;
  std::vector<platform::GameObject*> ingredients;
  std::vector<platform::Text*> ingredients_names;
  std::vector<platform::Text*> ingredients_had_and_needed;
  std::vector<platform::GameObject*> coocking_buttons_1_10_100_1000;
  platform::GameObject* needed_coocking_button = nullptr;
  platform::GameObject* max_possible_coocking_button = nullptr;

  std::vector<int32_t> ingredients_had_and_needed_relations;
  int32_t ingredients_had_and_needed_min_relation = 0;

  // Collaborators on the same scene object.
  StatsSaver* tcoo = nullptr;
  DishesHandler* dh = nullptr;
  ProductsHandler* ph = nullptr;
  CoockingLevelHandler* clh = nullptr;
  MoneyHandler* mh = nullptr;
  DishesPanelInfoHandler* dpih = nullptr;

  void Start() override;
  void Update() override;
  void DescribeFields(platform::SceneFields& f) override;
  void DescribeOperations(platform::OperationTable& ops) override;

  // Cooks `amount` portions of dish full_dish_num, when the pantry holds every ingredient for
  // the whole amount right now; otherwise does nothing.
  void OnFixedNumberedButtonClick(int amount);

 private:
  void Refresh();
  // The dish exists and the catalog has its recipe.
  bool HasRecipe(int32_t dish) const;
  bool CanCook(int32_t dish, int64_t amount) const;
  KitchenState& state_;
  platform::Colour ingredient_colour_;  // the labels' own colour, for an ingredient in stock
  HitEffects* effects_ = nullptr;  // the coins a cooking pays rise from its button
};

}  // namespace game
