/*
 * Shows and hides panels by switching scene objects on and off, and keeps the blurred backdrop and
 * the run's _click_works in step. The scene reaches the four public actions by name through the
 * operation table, each with one number. SetPanel and SetUpgradePanel also decide whether taps
 * count; the recipe and close actions leave that as it was. Redraw flags tell the pantry and the
 * station that they were opened.
 */
#include "game/shell/panels_controller.h"

#include <string>

#include "game/data/stats_saver.h"
#include "game/kitchen/coocking_handler.h"
#include "game/kitchen/dishes_panel_info_handler.h"
#include "platform/engine/operations.h"
#include "platform/engine/scene_fields.h"
#include "platform/log/debug_log.h"

namespace game {

void PanelsController::DescribeFields(platform::SceneFields& f) {
  f.List("panels", panels);
  f.List("upgrade_panels", upgrade_panels);
  f.Ref("blur_panel", blur_panel);
}

void PanelsController::DescribeOperations(platform::OperationTable& ops) {
  ops.Add("SetPanel", [this](int n) { SetPanel(n); });
  ops.Add("SetUpgradePanel", [this](int n) { SetUpgradePanel(n); });
  ops.Add("OpenCoockingPanelFromRecipes", [this](int n) { OpenCoockingPanelFromRecipes(n); });
  ops.Add("ClosePanel", [this](int n) { ClosePanel(n); });
}

void PanelsController::SetBlur(bool on) {
  if (blur_panel) blur_panel->SetActive(on);
}

void PanelsController::Start() { SetBlur(false); }

void PanelsController::SetPanel(int panel_num) {
  // Only -1 turns taps on; any other number turns them off.
  state_.run._click_works = panel_num == -1;
  if (panel_num == 2)
    state_.redraw._prod_panel_opened = true;
  else if (panel_num == 1)
    state_.redraw.set_coocking = true;
  // Every slot is set, so showing one panel hides the rest, and -1 matches no index and hides them
  // all.
  for (std::size_t i = 0; i < panels.size(); ++i)
    if (panels[i]) panels[i]->SetActive(static_cast<int>(i) == panel_num);
  SetBlur(false);
}

// A toggle: asking for 2 while 0 is open hides 0 and shows 2 with blur on and taps off; asking for
// 2 again hides it and reverses both. -1 closes all of them.
void PanelsController::SetUpgradePanel(int panel_num) {
  for (std::size_t i = 0; i < upgrade_panels.size(); ++i) {
    platform::GameObject* panel = upgrade_panels[i];
    if (static_cast<int>(i) == panel_num) {
      // An empty slot changes neither the blur nor the taps.
      if (!panel) continue;
      panel->SetActive(!panel->activeSelf());
      const bool open = panel->activeSelf();
      state_.run._click_works = !open;
      SetBlur(open);
    } else {
      if (panel) panel->SetActive(false);
      if (panel_num == -1) {
        SetBlur(false);
        state_.run._click_works = true;
      }
    }
  }
}

void PanelsController::OpenCoockingPanelFromRecipes(int dish_id) {
  DPIH = GetComponent<DishesPanelInfoHandler>();
  // A slot outside the page, or a book missing from this object, would make the station show a
  // dish that does not exist.
  if (!DPIH) {
    log().Error("PanelsController: no DishesPanelInfoHandler on its object");
    return;
  }
  if (dish_id < 0 || dish_id >= DishesPanelInfoHandler::kSlotsPerPage) {
    log().Warn("PanelsController.OpenCoockingPanelFromRecipes: no recipe slot " +
               std::to_string(dish_id));
    return;
  }
  // The slot counts within the open page: if a page held 6 slots, slot 2 of page 1 would be dish
  // 8.
  const int dish = dish_id + DishesPanelInfoHandler::kSlotsPerPage * DPIH->page;
  // The slot can be valid while the dish is not, as on a last page that is only partly filled.
  if (dish < 0 || dish >= static_cast<int>(state_.catalogs._all_dishes.size())) {
    log().Warn("PanelsController.OpenCoockingPanelFromRecipes: no dish " + std::to_string(dish));
    return;
  }
  state_.run.full_dish_num = dish;
  state_.redraw.set_coocking = true;
  // Unlike SetPanel(1), this shows the station without hiding the other panels.
  if (panels.size() > 1 && panels[1]) panels[1]->SetActive(true);
  SetBlur(false);
}

void PanelsController::ClosePanel(int panel_num) {
  // Checked before indexing; -1 is refused here and does not mean "none" as it does in SetPanel.
  if (panel_num < 0 || panel_num >= static_cast<int>(panels.size())) {
    log().Warn("PanelsController.ClosePanel: no panel " + std::to_string(panel_num));
    return;
  }
  if (panels[panel_num]) panels[panel_num]->SetActive(false);
  SetBlur(false);
}

}  // namespace game
