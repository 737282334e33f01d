// Order: the current order, saved as "order.json". Two parallel lists: the dish id of each line
// and the number of portions wanted of it.
#pragma once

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

}  // namespace game
