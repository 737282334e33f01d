// The tap sound: a short click generated in memory, the same on every backend.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

// 16-bit mono PCM at `rate` samples a second.
std::vector<int16_t> MakeClickSamples(int rate);

}  // namespace platform
