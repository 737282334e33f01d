// MoneyHandler: the player's balance and its label. Every change of the balance goes through
// IncrMoney, so the balance, the "Money" key and the label always agree.
#pragma once

#include <string>

#include "game/kitchen_state.h"
#include "platform/engine/component.h"

namespace platform { class Text; class SceneFields; }

namespace game {

class MoneyHandler final : public platform::Component {
  TK_COMPONENT(MoneyHandler)
 public:
  explicit MoneyHandler(KitchenState& state) : state_(state) {}

  float money = 0;
  platform::Text* money_text = nullptr;

  void Start() override;
  bool HasUpdate() const override { return false; }
  void DescribeFields(platform::SceneFields& f) override;

  // Adds `mney` (negative to spend) to the balance, stores it and shows it.
  void IncrMoney(float mney);

  // The label's text: the whole-number part of the balance in plain decimal digits.
  static std::string MoneyLabel(float money);

 private:
  void ShowMoney();
  KitchenState& state_;
};

}  // namespace game
