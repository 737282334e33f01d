/*
 * Shows or hides the cooking panel's object when a drag ends, with active_panel remembering which
 * of the two states holds. The header's drag handlers store two step movements, and OnEndDrag
 * reads both.
 */
#include "game/shell/panel_slider_controller.h"

#include "platform/engine/scene_fields.h"
#include "platform/log/debug_log.h"
#include "platform/text/number_format.h"

namespace game {

void PanelSliderController::DescribeFields(platform::SceneFields& f) {
  f.Ref("coocking_panel", coocking_panel);
}

void PanelSliderController::Start() {
  active_panel = "main";
  if (coocking_panel) coocking_panel->SetActive(false);
}

void PanelSliderController::OnEndDrag(const platform::PointerEvent& /*e*/) {
  log().Log("Start pos is " + platform::FormatGeneral(start_pos) + "\nEnd pos is " +
            platform::FormatGeneral(end_pos));
  if (active_panel == "main") {
    // These are movements per step, not positions: 2 then 5 opens the panel, 5 then 2 does not.
    if (end_pos > start_pos) {
      log().Log("Slide!!!!");
      if (coocking_panel) coocking_panel->SetActive(true);
      active_panel = "cook";
    }
  } else if (active_panel == "cook") {
    if (coocking_panel) coocking_panel->SetActive(false);
    active_panel = "main";
  }
}

}  // namespace game
