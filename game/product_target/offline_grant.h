// The helpers' work while the game was closed, granted in one go: `count` drops spread over the
// unlocked products with the same odds as one uniform pick per drop (a multinomial draw made of
// successive binomials), then the doubled drops of each product drawn as one binomial. The time
// does not grow with the count.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace game {

// Offline counts above this are capped (the binomial draws stay fast and exact below it).
inline constexpr double kMaxOfflineDrops = 1e15;

// The most products the helpers can destroy in `seconds`: one hit destroys at most one product,
// and they hit once every `hit_interval` seconds. Whole hits only (rounded down); a hit interval
// that is not above 0 allows none.
double HelperHitsWithin(int32_t seconds, float hit_interval);

struct OfflineShare {
  int32_t prod_id = 0;
  uint64_t drops = 0;    // products destroyed whose drop lands on this product
  uint64_t doubled = 0;  // of those, the drops that came doubled
};

// The chance that one drop is doubled, as the live drop rolls it: an integer r in [0, 100) and
// a doubled drop when x2_chance > r.
double DoubleDropProbability(float x2_chance);

// Splits `count` drops over `ids` (uniformly, like one random index per drop) and draws the
// doubled ones with `p_double`. One entry per id, in the order of `ids`.
std::vector<OfflineShare> SplitOfflineDrops(uint64_t count, const std::vector<int32_t>& ids,
                                            double p_double, std::mt19937_64& rng);

}  // namespace game
