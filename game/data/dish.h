// Dish: the record of one dish, saved as dish_<id>.json. The fields are listed in file order by
// Fields() for platform/storage/json_record.h.
#pragma once

#include <cstdint>

namespace game {

inline constexpr int kDishCount = 47;

struct Dish {
  int32_t dish_lvl = 0;
  int32_t dish_id = 0;
  double dish_count = 0;     // portions cooked since the last bankruptcy (the stock)
  double times_coocked = 0;  // kept for the file format; nothing changes it
  bool is_dish_opened = false;

  Dish() = default;
  Dish(int32_t id, int32_t lvl) : dish_lvl(lvl), dish_id(id), is_dish_opened(id < 2) {}

  template <class V>
  void Fields(V& v) {
    v("dish_lvl", dish_lvl);
    v("dish_id", dish_id);
    v("dish_count", dish_count);
    v("times_coocked", times_coocked);
    v("is_dish_opened", is_dish_opened);
  }
};

}  // namespace game
