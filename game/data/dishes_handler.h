// DishesHandler: the catalog of the 47 dishes (names, unlock levels, prices, experience,
// recipes). On creation it fills the registry's dish lists and loads every dish record from its
// file (or writes the file from the table).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/data/dish.h"
#include "game/kitchen_state.h"
#include "platform/engine/component.h"

namespace game {

class StatsSaver;

class DishesHandler final : public platform::Component {
  TK_COMPONENT(DishesHandler)
 public:
  explicit DishesHandler(KitchenState& state);

  std::vector<float> dish_prices;      // base price of one portion, by dish id
  std::vector<float> max_dish_prices;  // maximum price of one portion, by dish id
  std::vector<int32_t> dish_exps;      // cooking experience per portion, by dish id
  StatsSaver* tcoo = nullptr;
  std::vector<std::vector<int32_t>> ingredients;         // product ids of each recipe
  std::vector<std::vector<int32_t>> ingredients_needed;  // amount of each per portion
  std::vector<std::string> all_dishes_names_ru;
  std::vector<std::string> all_dishes_names_en;
  std::vector<int32_t> all_dishes_levels;  // the cooking level that unlocks each dish
  std::string path;                        // the dish file most recently built

  void Awake() override;
  bool HasUpdate() const override { return false; }

  // The current price of one portion of dish `ind`: the base price plus one five-hundredth of
  // the maximum per portion in stock, rounded half to even, at most the maximum.
  float ReturnCurrDishPrice(int ind) const;
  // The same price with `count` portions in stock (what a cooking pays after adding its amount).
  float PriceWithStock(int ind, double count) const;
  // Writes the record to dish_<dish_id>.json, replacing the file.
  void SaveDishesData(const Dish& dish_object);
  // Overlays the record's file onto it.
  void RewriteDishesObjectData(Dish& dish_object);

  // The built-in table, by dish id.
  struct Entry {
    const char* name_ru;
    const char* name_en;
    int32_t level;
    float price;
    float max_price;
    int32_t exp;
    std::vector<std::pair<int32_t, int32_t>> recipe;  // product id, amount per portion
  };
  static const std::vector<Entry>& Table();

 private:
  KitchenState& state_;
};

}  // namespace game
