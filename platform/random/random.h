// Random: the game's only source of chance, seedable so that tests and scripts replay exactly.
#pragma once

#include <cstdint>
#include <random>

namespace platform {

class Random {
 public:
  explicit Random(uint64_t seed = 0x5eed);
  void Seed(uint64_t seed);

  // Integer in [a, b); returns a when b <= a.
  int32_t Range(int32_t a, int32_t b);
  // Float in [a, b] (both ends possible); a > b is accepted and means [b, a].
  float Range(float a, float b);

  // The generator itself, for distributions (binomial, multinomial).
  std::mt19937_64& engine() { return engine_; }

 private:
  std::mt19937_64 engine_;
};

}  // namespace platform
