#include "game/kitchen/order_level_tables.h"

#include <algorithm>

namespace game {

namespace {
// The most portions one order asks for in all.
constexpr int64_t kMaxOrderPortions = 50000;
}  // namespace

int32_t OrderPortionsForLevel(int32_t level) {
  // The divisions are made in single precision on purpose: level 198 asks for 190 portions
  // (198 / 1.1f rounds to exactly 180 as a float), where double precision would give 189; so do
  // 209, 220, 231 and 242.
  const float lf = static_cast<float>(level);
  int64_t count = 0;
  if (level < 10)
    count = level;
  else if (level < 30)
    count = level / 3 + 10;
  else if (level < 50)
    count = static_cast<int64_t>(lf / 2.6f) + 10;
  else if (level < 75)
    count = static_cast<int64_t>(lf / 2.1f) + 10;
  else if (level < 150)
    count = static_cast<int64_t>(lf / 1.3f) + 10;
  else if (level < 250)
    count = static_cast<int64_t>(lf / 1.1f) + 10;
  else if (level < 400)
    count = static_cast<int64_t>(level) + 10;
  else if (level < 750)
    count = static_cast<int64_t>(static_cast<double>(level) * 1.3) + 10;
  else
    count = 2 * static_cast<int64_t>(level) + 10;
  return static_cast<int32_t>(std::min(count, kMaxOrderPortions));
}

int32_t OrderRewardForLevel(int32_t level) {
  if (level < 3) return 5;
  if (level < 20) return 10 * level;
  if (level < 50) return 25 * level;
  if (level < 100) return 50 * level;
  if (level < 250) return 75 * level;
  if (level < 500) return 150 * level;
  if (level < 1000) return 200 * level;
  // From level 1000 on an order pays a single coin.
  return 1;
}

}  // namespace game
