// OrdersHandler: the orders. An order names up to 8 dishes and the portions wanted of each; when
// the stock of every one has reached its amount the order button completes it: the orders' own
// level ("CoockingLevel", not the hat level) rises by one, a new order for the new level replaces
// the old one in "order.json", and money is paid by that level. The dishes stay in stock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/kitchen/order.h"
#include "game/kitchen_state.h"
#include "game/shell/number_notation.h"
#include "platform/engine/component.h"

namespace platform {
class Image;
class Text;
}  // namespace platform

namespace game {

class HitEffects;
class SoundCues;
class MoneyHandler;
class StatsSaver;

class OrdersHandler final : public platform::Component {
  TK_COMPONENT(OrdersHandler)
 public:
  explicit OrdersHandler(KitchenState& state) : state_(state) {}

  std::vector<platform::GameObject*> orders;
  std::vector<platform::Image*> orders_pics;
  std::vector<platform::Text*> orders_names_text;
  std::vector<platform::Text*> orders_needed_text;
  platform::Text* coocking_level_text = nullptr;
  int32_t coocking_level = 0;
  StatsSaver* tcoo = nullptr;
  game::Order order;
  std::vector<int32_t> lvls_for_more_dish_types = {2, 20, 50, 100, 250, 500, 1000};
  int32_t needed_dishes_count = 0;
  int32_t needed_dishes_types = 0;
  std::vector<int32_t> used_ids;
  MoneyHandler* mh = nullptr;
  // The button that fills the order; the coins it pays rise from it.
  platform::GameObject* order_button = nullptr;

  void Start() override;
  void Update() override;
  void DescribeFields(platform::SceneFields& f) override;
  void DescribeOperations(platform::OperationTable& ops) override;

  // Completes the current order when every line is satisfied; otherwise does nothing.
  void NewOrder();
  // Whether NewOrder would complete the order now, and what it would pay.
  bool CanFill() const { return CheckOrders(); }
  int32_t RewardOfFilling() const;
  // Shows the saved order (levels above 2).
  void Order();
  // Deletes "CoockingLevel" only; the next start reads level 1.
  void DeleteCoockingLvl();
  // What a screen reader hears when an order completes and the orders' level becomes `level`.
  static std::string CompletedText(int32_t level, NumberStyle style);

 private:
  void GetCoockingLevel();
  void IncCoockingLvl();
  void ClearPrevOrder();
  bool GetOrderData();
  void SaveOrderData();
  void SetNumOfOrders();
  void SetDefaultNumOfOrders();
  void SetNumOfDishes();
  void SetNumOfEveryDish();
  void SetDefaultNumOfEveryDish();
  void ChooseNeededDishes();
  void GetDefaultNeededDishes();
  void GetSavedNeededDishes();
  void SetOrdersTextColor();
  bool CheckOrders() const;
  void IncrMoney();
  // Fills the emptied order for the current level (fixed at levels 1 and 2, drawn above) and
  // shows its lines.
  void MakeOrderForLevel();
  void FillLine(std::size_t line, int32_t dish, int32_t amount);
  int32_t LinesForLevel() const;
  double DishCount(int32_t dish) const;
  bool ValidOrder(const game::Order& o) const;
  // Draws the lines again when the stock of a dish moved while they are on screen, so a line
  // never shows a count from before the last cooking.
  void RefreshShownLines();

  std::vector<double> drawn_counts_;  // the stock each line shows, by line
  KitchenState& state_;
  HitEffects* effects_ = nullptr;
  SoundCues* sounds_ = nullptr;
};

}  // namespace game
