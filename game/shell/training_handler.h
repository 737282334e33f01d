// TrainingHandler: the interface appears step by step. Five objects are hidden on start and shown
// once the lifetime counters pass their thresholds; the counters survive a bankruptcy, so what
// was revealed stays revealed. Nothing is saved: the revealed state follows from the counters,
// which are read from the store every frame.
#pragma once

#include <vector>

#include "platform/engine/component.h"

namespace game {

class TrainingHandler final : public platform::Component {
  TK_COMPONENT(TrainingHandler)
 public:
  // 0, 1: shown after the first portion cooked; 2: after more than 99 portions;
  // 3, 4: after the first product destroyed.
  std::vector<platform::GameObject*> panels;

  void Start() override;
  void Update() override;
  void DescribeFields(platform::SceneFields& f) override;

 private:
  void Show(std::size_t i);
};

}  // namespace game
