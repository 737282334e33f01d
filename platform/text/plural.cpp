/*
 * Joins the decimal count, a space and the noun form the caller supplies.
 */
#include "platform/text/plural.h"

namespace platform {

std::string Counted(uint64_t n, std::string_view one, std::string_view many) {
  std::string out = std::to_string(n);
  out += ' ';
  out += n == 1 ? one : many;
  return out;
}

}  // namespace platform
