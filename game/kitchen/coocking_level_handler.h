// CoockingLevelHandler: the chef's ("hat") level, the player's main rank. Cooking pays
// experience through IncrExp; when the experience on the current level reaches its threshold the
// level rises by one, and every level-up from level 6 on asks for an interstitial. The level
// decides which dishes the recipe book unlocks and which products the target and the pantry offer.
// Saved under "HatLevel" and "HatLevelExp"; drawn as a label and a slider on the main screen.
#pragma once

#include <cstdint>
#include <vector>

#include "game/kitchen_state.h"
#include "platform/engine/component.h"

namespace platform {
class Slider;
class Text;
}  // namespace platform

namespace game {

class ShowInterstitial;
class SoundCues;

class CoockingLevelHandler final : public platform::Component {
  TK_COMPONENT(CoockingLevelHandler)
 public:
  explicit CoockingLevelHandler(KitchenState& state) : state_(state) {}

  // The number of thresholds: levels 0 to 21 have one, level 22 is the top.
  static constexpr int32_t kTopLevel = 22;

  platform::Text* hat_lvl_text = nullptr;
  int32_t hat_lvl = 0;
  float hat_lvl_exp = 0;
  std::vector<float> hat_lvl_exp_needed;
  platform::Slider* hat_lvl_slider = nullptr;
  ShowInterstitial* show_ad = nullptr;

  void Start() override;
  bool HasUpdate() const override { return false; }
  void DescribeFields(platform::SceneFields& f) override;
  void DescribeOperations(platform::OperationTable& ops) override;

  // Adds experience and performs at most one level-up.
  void IncrExp(float exp);

 private:
  // Levels 0 to 21 have a threshold to the next level; the top level and beyond have none.
  bool HasNextThreshold() const;
  void DrawLevelText();
  void DrawSliderMax();
  SoundCues* sounds_ = nullptr;  // the purchase's or the level's cue
  KitchenState& state_;
};

}  // namespace game
