/*
 * Steps an 8-bit counter and logs it: from the starting 250, the sixth IncrA turns 255 into 0.
 */
#include "game/shell/test_overflow.h"

#include <string>

#include "platform/engine/operations.h"
#include "platform/log/debug_log.h"

namespace game {

void TestOverflow::DescribeOperations(platform::OperationTable& ops) {
  ops.Add("IncrA", [this] { IncrA(); });
}

void TestOverflow::IncrA() {
  a = static_cast<uint8_t>(a + 1);
  log().Log("A = " + std::to_string(a));
}

}  // namespace game
