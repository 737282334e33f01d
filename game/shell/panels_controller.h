// PanelsController: switches the panels over the main screen. One main panel at a time, chosen
// by number (-1: none); the upgrade panels open and close one at a time over the blurred backdrop;
// a recipe in the recipe book opens the cooking station on that dish. While a panel is open taps
// on the product do not count (the run's `_click_works`). It keeps no state of its own: which
// panels are open is the shown/hidden state of the scene objects.
#pragma once

#include <vector>

#include "game/kitchen_state.h"
#include "platform/engine/component.h"

namespace game {

class DishesPanelInfoHandler;

class PanelsController final : public platform::Component {
  TK_COMPONENT(PanelsController)
 public:
  explicit PanelsController(KitchenState& state) : state_(state) {}

  // Main panels by index: 1 the cooking station, 2 the pantry (the scene sets the others).
  std::vector<platform::GameObject*> panels;
  std::vector<platform::GameObject*> upgrade_panels;
  platform::GameObject* blur_panel = nullptr;
  // The recipe book on this controller's own object, looked up on each recipe pick.
  DishesPanelInfoHandler* DPIH = nullptr;

  void Start() override;
  bool HasUpdate() const override { return false; }
  void DescribeFields(platform::SceneFields& f) override;
  void DescribeOperations(platform::OperationTable& ops) override;

  void SetPanel(int panel_num);
  void SetUpgradePanel(int panel_num);
  void OpenCoockingPanelFromRecipes(int dish_id);
  void ClosePanel(int panel_num);

 private:
  void SetBlur(bool on);
  KitchenState& state_;
};

}  // namespace game
