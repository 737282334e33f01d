// English counts in messages: the noun's singular for exactly one, its plural otherwise
// ("1 byte", "0 bytes", "2 files"), instead of "1 bytes" or "file(s)".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

std::string Counted(uint64_t n, std::string_view one, std::string_view many);

}  // namespace platform
