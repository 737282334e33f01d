// TapHint: "Tap the egg!" over the product on a new save, until the first tap.
#pragma once

#include "platform/engine/component.h"

namespace game {

class TapHint final : public platform::Component {
  TK_COMPONENT(TapHint)
 public:
  void Start() override;
  void Update() override;

 private:
  bool shown_ = false;
};

}  // namespace game
