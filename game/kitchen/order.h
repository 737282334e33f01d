// Order: the current order, saved as "order.json". Two parallel lists: the dish id of each line
// and the number of portions wanted of it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace game {

struct Order {
  std::vector<int32_t> dish_ids;
  std::vector<int32_t> needed_num_of_every_dish;

  template <class V>
  void Fields(V& v) {
    v("dish_ids", dish_ids);
    v("needed_num_of_every_dish", needed_num_of_every_dish);
  }
};

// An order the game can play: lines of dishes among the first `dish_count`, each asking for at
// least one portion. An empty order, or a line of zero or less, would be filled at once and pay.
inline bool IsPlayableOrder(const Order& o, std::size_t dish_count) {
  if (o.dish_ids.size() != o.needed_num_of_every_dish.size() || o.dish_ids.empty()) return false;
  if (!std::all_of(o.needed_num_of_every_dish.begin(), o.needed_num_of_every_dish.end(),
                   [](int32_t amount) { return amount > 0; }))
    return false;
  return std::all_of(o.dish_ids.begin(), o.dish_ids.end(), [dish_count](int32_t id) {
    return id >= 0 && static_cast<std::size_t>(id) < dish_count;
  });
}

}  // namespace game
