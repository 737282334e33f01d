// BonusHandler: the double-production bonus. A bonus button pops up at a random place from time
// to time and stays a few seconds; tapping it (or the rewarded video) starts one minute, plus the
// seconds of bankruptcy upgrade 0, during which every dropped unit counts twice
// ("AdProdsMultiplier" = 2), with a minutes:seconds countdown on a badge. The remaining time is
// saved every frame, so a running bonus goes on after a restart.
#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/component.h"

namespace platform {
class Text;
}

namespace game {

class BonusHandler final : public platform::Component {
  TK_COMPONENT(BonusHandler)
 public:
  platform::GameObject* bonus_image = nullptr;  // the pop-up button
  // Their positions are the corners of the area where the button may appear.
  platform::GameObject* left_upper = nullptr;
  platform::GameObject* right_down = nullptr;
  float before_appearance_timer = 0;  // seconds until the button shows; counts while >= 0
  float appearance_timer = 0;         // seconds the button stays up
  platform::GameObject* activated_bonus_x2_image = nullptr;  // the badge while a bonus runs
  float activated_bonus_x2_timer = 0;  // seconds left (the full length while none runs)
  platform::Text* activated_bonus_x2_timer_text = nullptr;

  void Start() override;
  void Update() override;
  void DescribeFields(platform::SceneFields& f) override;
  void DescribeOperations(platform::OperationTable& ops) override;

  void BonusClicked();

  // The countdown's text: whole minutes, then the seconds in two digits ("1:05", "0:59").
  static std::string CountdownText(float seconds_left);
  static int32_t WholeMinutes(float seconds_left);
  // The bonus length while none runs: 60 seconds plus the seconds of upgrade 0.
  float FullLength() const;

 private:
  float UpgradeSeconds() const;
  void PlaceButton();
  void ShowButton(bool on);
  void ShowBadge(bool on);
};

}  // namespace game
