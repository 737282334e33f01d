// Product: the record of one product (ingredient), saved as product_<id>.json. The fields are
// listed in file order by Fields() for platform/storage/json_record.h.
#pragma once

#include <cstdint>

namespace game {

inline constexpr int kProductCount = 28;

struct Product {
  int32_t prod_type = 0;
  int32_t prod_level = 0;
  int32_t prod_id = 0;
  bool is_prod_opened = false;
  double prod_count = 0;   // units in the pantry
  double times_mined = 0;  // kept for the file format; nothing changes it

  Product() = default;
  Product(int32_t id, int32_t type, int32_t level)
      : prod_type(type), prod_level(level), prod_id(id), is_prod_opened(id < 2) {}

  template <class V>
  void Fields(V& v) {
    v("prod_type", prod_type);
    v("prod_level", prod_level);
    v("prod_id", prod_id);
    v("is_prod_opened", is_prod_opened);
    v("prod_count", prod_count);
    v("times_mined", times_mined);
  }
};

}  // namespace game
