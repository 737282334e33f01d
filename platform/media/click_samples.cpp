#include "platform/media/click_samples.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

std::vector<int16_t> MakeClickSamples(int rate) {
  // 40 ms: a 1.4 kHz tone with a 1 ms attack and a fast exponential decay, plus an octave below
  // for body. Quiet enough to hear at every tap.
  const int n = rate * 40 / 1000;
  std::vector<int16_t> out(static_cast<std::size_t>(std::max(n, 0)));
  for (int i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / rate;
    double attack = std::min(1.0, t / 0.001);
    double env = attack * std::exp(-t / 0.008);
    double s = 0.7 * std::sin(2 * std::numbers::pi * 1400 * t) + 0.3 * std::sin(2 * std::numbers::pi * 700 * t);
    out[static_cast<std::size_t>(i)] = static_cast<int16_t>(std::lround(0.45 * 32767 * env * s));
  }
  return out;
}

}  // namespace platform
