// StrengthLine: under the product's hit points, what a tap removes and what the cooks remove a
// second ("Tap: 7 · Helpers: 40/s"), so a purchase shows on the main screen. Redrawn four times a
// second from the run's tap strength and "HelpersStrength" (one hit of the cooks every 0.75 s).
#pragma once

#include "game/kitchen_state.h"
#include "platform/engine/component.h"

namespace game {

class StrengthLine final : public platform::Component {
  TK_COMPONENT(StrengthLine)
 public:
  explicit StrengthLine(KitchenRun& run) : run_(run) {}

  static constexpr float kRefreshSeconds = 0.25f;

  void Start() override { Refresh(); }
  void Update() override;
  void Refresh();

  // The cooks' damage a second for their hit's damage, to one decimal.
  static double CooksPerSecond(float helpers_strength);

 private:
  KitchenRun& run_;
  float timer_ = 0;
};

}  // namespace game
