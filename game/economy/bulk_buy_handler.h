// BulkBuyHandler: the x1 / x10 / x100 / Max selector at the top of the kitchen tools and the
// cooks. A row's buy button shows the total price of that many levels, dimmed while the money
// does not cover them, and a press buys them: the one-level purchase of the rules, run that many
// times in the same frame, so the money, levels, labels and files end up exactly as after as
// many single presses. Max buys as many levels as the money covers (at most kMaxLevels a press).
// The selection lives as long as the scene; it is no saved state.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/component.h"
#include "platform/ui/colour.h"

namespace platform { class Button; class Text; }

namespace game {

class HelpersUpgradeHandler;
class MoneyHandler;
class WeaponUpgradeHandler;

class BulkBuyHandler final : public platform::Component {
  TK_COMPONENT(BulkBuyHandler)
 public:
  // The selector's choices by index: x1, x10, x100, Max (0 stands for Max).
  static constexpr int32_t kAmounts[] = {1, 10, 100, 0};
  static constexpr int kChoices = 4;
  // A Max press stops here, so a fortune that prices cannot dent ends in one frame.
  static constexpr int32_t kMaxLevels = 1000;

  // One selector per list: the buttons of the four choices, in kAmounts order.
  std::vector<platform::Button*> weapons_amount_buttons;
  std::vector<platform::Button*> helpers_amount_buttons;
  // Beside each row's buy button, what a press adds: the tap strength a tool's levels add, the
  // damage of the cooks' hit a cook's levels add; at Max with the number of levels it buys.
  std::vector<platform::Text*> weapons_gain_texts;
  std::vector<platform::Text*> helpers_gain_texts;
  // Button colours of the chosen and the other choices; price colours while affordable or not.
  platform::Colour chosen_colour;
  platform::Colour choice_colour;
  platform::Colour price_colour;
  platform::Colour dimmed_price_colour;
  // The buy button's own colour while the money covers its press or not (the whole button dims).
  platform::Colour buy_colour;
  platform::Colour dimmed_buy_colour;

  void Start() override;
  void Update() override;
  void DescribeFields(platform::SceneFields& f) override;
  void DescribeOperations(platform::OperationTable& ops) override;

  // Chooses x1, x10, x100 or Max (index 0..3) for the weapons or the helpers list.
  void SetWeaponsAmount(int choice);
  void SetHelpersAmount(int choice);
  // Buys the chosen number of levels of weapon or helper `id`.
  void BuyWeapon(int id);
  void BuyHelper(int id);

  // What a press would buy from `level` with `money`: the levels the money covers (singles stop
  // at the first price above the balance), and the total price shown on the button: of `amount`
  // levels (0: of the levels covered, at least one).
  struct Plan {
    int32_t levels = 0;
    float total = 0;
    bool affordable = false;  // the money covers the whole amount
  };
  template <class PriceAt>
  static Plan PlanPurchase(PriceAt price_at, int32_t level, int32_t amount, float money);
  // The levels a row's preview speaks of: the chosen amount, or at Max the levels the money
  // covers (one when it covers none, whose price the button shows).
  static int32_t PreviewLevels(int32_t amount, const Plan& plan);
  // What `levels` levels from `level` add: a tool's to the tap strength, a cook's to the cooks' hit.
  static double WeaponGain(float start_damage, int32_t level, int32_t levels);
  static double HelperGain(int id, int32_t level, int32_t levels);

  int weapons_choice() const { return weapons_choice_; }
  int helpers_choice() const { return helpers_choice_; }

 private:
  struct ListState {
    std::vector<int32_t> levels;
    float money = 0;
    bool shown = false;
    bool fresh = false;
  };
  void RefreshWeapons();
  void RefreshHelpers();
  void ShowChoice(const std::vector<platform::Button*>& buttons, int choice);
  void ShowPrice(platform::Text* label, const Plan& plan);
  void ShowGain(platform::Text* label, int choice, int32_t levels, double gain);
  bool Stale(ListState& state, const std::vector<int32_t>& levels, bool shown);

  WeaponUpgradeHandler* wuh_ = nullptr;
  HelpersUpgradeHandler* huh_ = nullptr;
  MoneyHandler* mh_ = nullptr;
  int weapons_choice_ = 0;
  int helpers_choice_ = 0;
  ListState weapons_state_;
  ListState helpers_state_;
};

template <class PriceAt>
BulkBuyHandler::Plan BulkBuyHandler::PlanPurchase(PriceAt price_at, int32_t level, int32_t amount,
                                                  float money) {
  Plan plan;
  const int32_t wanted = amount > 0 ? amount : kMaxLevels;
  float left = money;
  float covered_total = 0;
  float total = 0;
  bool covering = true;
  for (int32_t k = 0; k < wanted; ++k) {
    const float price = price_at(level + k);
    // The single purchase's own test and arithmetic: money + (-price) in single precision.
    if (covering && !(price > left)) {
      left = left + -price;
      covered_total += price;
      ++plan.levels;
    } else {
      covering = false;
      if (amount <= 0) break;
    }
    total += price;
  }
  plan.affordable = plan.levels == wanted || (amount <= 0 && plan.levels > 0);
  if (amount > 0) plan.total = total;
  else plan.total = plan.levels > 0 ? covered_total : price_at(level);
  return plan;
}

}  // namespace game
