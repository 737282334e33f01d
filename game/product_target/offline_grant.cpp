/*
 * Supplies the arithmetic for paying an absence: a ceiling on helper hits, a doubling probability,
 * and a random split of a drop count over product ids.
 */
#include "game/product_target/offline_grant.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {
uint64_t Binomial(uint64_t n, double p, std::mt19937_64& rng) {
  // The negated comparison also catches NaN, which `p <= 0` would let through.
  if (n == 0 || !(p > 0)) return 0;
  if (p >= 1) return n;
  std::binomial_distribution<int64_t> dist(static_cast<int64_t>(n), p);
  int64_t v = dist(rng);
  return static_cast<uint64_t>(std::clamp<int64_t>(v, 0, static_cast<int64_t>(n)));
}
}  // namespace

double HelperHitsWithin(int32_t seconds, float hit_interval) {
  if (!(hit_interval > 0)) return 0;
  return std::floor(static_cast<double>(seconds) / static_cast<double>(hit_interval));
}

double DoubleDropProbability(float x2_chance) {
  if (!(x2_chance > 0)) return 0;  // NaN and non-positive chances never double
  // A chance of 2.3 beats the rolls 0, 1 and 2, so it rounds up to 3 in 100.
  double hits = std::min(100.0, std::ceil(static_cast<double>(x2_chance)));
  return hits / 100.0;
}

std::vector<OfflineShare> SplitOfflineDrops(uint64_t count, const std::vector<int32_t>& ids,
                                            double p_double, std::mt19937_64& rng) {
  std::vector<OfflineShare> shares(ids.size());
  uint64_t left = count;
  for (std::size_t j = 0; j < ids.size(); ++j) {
    shares[j].prod_id = ids[j];
    std::size_t rest = ids.size() - j;
    // With three ids the odds are 1/3, then 1/2 of what is left, and the last id takes the
    // remainder, so the shares add up to `count` exactly.
    uint64_t here = rest == 1 ? left : Binomial(left, 1.0 / static_cast<double>(rest), rng);
    shares[j].drops = here;
    left -= here;
  }
  for (OfflineShare& s : shares) s.doubled = Binomial(s.drops, p_double, rng);
  return shares;
}

}  // namespace game
