#include "platform/random/random.h"

#include <cmath>

namespace platform {

Random::Random(uint64_t seed) : engine_(seed) {}

void Random::Seed(uint64_t seed) { engine_.seed(seed); }

int32_t Random::Range(int32_t a, int32_t b) {
  if (b <= a) return a;
  std::uniform_int_distribution<int64_t> dist(a, static_cast<int64_t>(b) - 1);
  return static_cast<int32_t>(dist(engine_));
}

float Random::Range(float a, float b) {
  if (a > b) std::swap(a, b);
  if (!(a < b)) return a;  // equal ends (or NaN): nothing to choose from
  // uniform_real_distribution is half-open; draw from [0, 1] inclusive instead so that both ends
  // can come out: 2^53 + 1 equally likely steps over the closed interval.
  constexpr uint64_t kSteps = uint64_t{1} << 53;
  std::uniform_int_distribution<uint64_t> dist(0, kSteps);
  const double u = static_cast<double>(dist(engine_)) / static_cast<double>(kSteps);
  double v = static_cast<double>(a) + (static_cast<double>(b) - static_cast<double>(a)) * u;
  float f = static_cast<float>(v);
  if (f < a) f = a;
  if (f > b) f = b;
  return f;
}

}  // namespace platform
