// What an order of a given orders' level asks for in all and what completing it pays. Both are
// fixed tables by level; the order itself (its lines and dishes) is built by OrdersHandler.
#pragma once

#include <cstdint>

namespace game {

// The total number of portions an order of `level` asks for, before the per-line split.
int32_t OrderPortionsForLevel(int32_t level);

// The coins paid for reaching orders' level `level` by completing an order.
int32_t OrderRewardForLevel(int32_t level);

}  // namespace game
