// PanelSliderController: a horizontal swipe on its object slides the cooking panel's menu drawer
// in and out. "main": the drawer is out of sight (the state after start); "cook": it is shown.
// main -> cook needs a drag whose last step moved further right than its first step; cook -> main
// happens at the end of any drag.
#pragma once

#include <string>

#include "platform/engine/component.h"

namespace game {

class PanelSliderController final : public platform::Component {
  TK_COMPONENT(PanelSliderController)
 public:
  platform::GameObject* coocking_panel = nullptr;
  std::string active_panel = "main";
  // The per-event horizontal movement of the first and of the latest drag step.
  float start_pos = 0;
  float end_pos = 0;

  void Start() override;
  bool HasUpdate() const override { return false; }
  bool HandlesDrag() const override { return true; }
  void OnBeginDrag(const platform::PointerEvent& e) override { start_pos = e.dx; }
  void OnDrag(const platform::PointerEvent& e) override { end_pos = e.dx; }
  void OnEndDrag(const platform::PointerEvent& e) override;
  void DescribeFields(platform::SceneFields& f) override;
};

}  // namespace game
