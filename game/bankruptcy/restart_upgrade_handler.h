// RestartUpgradeHandler: the bankruptcy screen. Restart points come from the dishes cooked since
// the last bankruptcy (one per hundred, rounded half to even) and buy, one point per step, five
// permanent upgrades; the minus button takes a point back. OkButton performs the bankruptcy: it
// resets the run (money, levels, stocks, weapons, helpers, a running bonus) and reloads the scene.
// It lives on the same object as DishesHandler, which saves the dish records for it.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "game/kitchen_state.h"
#include "platform/engine/component.h"

namespace platform {
class Text;
}

namespace game {

class DishesHandler;

class RestartUpgradeHandler final : public platform::Component {
  TK_COMPONENT(RestartUpgradeHandler)
 public:
  explicit RestartUpgradeHandler(KitchenState& state) : state_(state) {}

  static constexpr int kUpgrades = 5;

  float restart_points_all = 0;    // saved as "RestartPoints"
  float restart_points_avail = 0;  // not yet spent; derived on start
  std::array<float, kUpgrades> upgr_values{};  // "RestartUpgrade_0" .. "RestartUpgrade_4"
  std::array<float, kUpgrades> upgr_values_max{300, 40, 200, 20, 180};
  std::vector<platform::Text*> upgr_values_text;
  platform::Text* restart_points_avail_text = nullptr;
  platform::Text* you_receive_text = nullptr;
  platform::GameObject* sure_panel = nullptr;
  DishesHandler* dh = nullptr;

  void Start() override;
  bool HasUpdate() const override { return false; }
  void DescribeFields(platform::SceneFields& f) override;
  void DescribeOperations(platform::OperationTable& ops) override;

  void OnPlusButton(int id);
  void OnMinusButton(int id);
  void OnBankraptButton();
  void OnRejectButton();
  void OkButton();

  // Upgrade 3 moves in steps of 0.05, the others in whole steps.
  static float StepOf(int id) { return id == 3 ? 0.05f : 1.0f; }
  // Points a bankruptcy gives now: "DishesCoocked" x 0.01 (single precision), rounded half to
  // even.
  float PointsForBankruptcy() const;
  // The value label's text: upgrade 3 rounded to two decimals as a double, the others as floats.
  static std::string ValueText(int id, float value);

 private:
  float ReadFinite(const std::string& key);
  bool ValidId(int id, const char* operation) const;
  void ShowValue(int id);
  void ShowAvail();
  KitchenState& state_;
};

}  // namespace game
