// TestOverflow (developer tool, --dev only): an 8-bit counter that shows how it wraps.
#pragma once

#include <cstdint>

#include "platform/engine/component.h"

namespace game {

class TestOverflow final : public platform::Component {
  TK_COMPONENT(TestOverflow)
 public:
  uint8_t a = 0;

  void Start() override { a = 250; }
  bool HasUpdate() const override { return false; }
  void DescribeOperations(platform::OperationTable& ops) override;

  void IncrA();
};

}  // namespace game
