// HelpersUpgradeHandler: the helpers screen. Thirteen cooks, each with a level that a hire
// raises by one; the sum of their damages is the helpers' strength ("HelpersStrength"), which
// hits the product every 0.75 seconds. The row of helper i+1 shows once helper i is hired.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/component.h"

namespace platform { class Button; class GameObject; class Text; }

namespace game {

class MoneyHandler;
class SoundCues;

class HelpersUpgradeHandler final : public platform::Component {
  TK_COMPONENT(HelpersUpgradeHandler)
 public:
  MoneyHandler* mh = nullptr;
  platform::GameObject* upgr_scroller_content = nullptr;
  std::vector<float> h_st_prices;
  std::vector<float> h_st_damages;
  std::vector<float> h_damages;
  std::vector<float> h_damage_mult;
  std::vector<float> h_price_mult;
  std::vector<std::string> h_names_ru;
  std::vector<std::string> h_names_en;
  std::vector<platform::Button*> upgr_buttons;
  std::vector<platform::GameObject*> upgr_panels;
  std::vector<platform::Text*> h_names_text;
  std::vector<platform::Text*> h_lvls_text;
  std::vector<platform::Text*> h_damages_text;
  std::vector<platform::Text*> h_prices_text;
  float h_price = 0;
  std::vector<int32_t> h_lvls;

  void Start() override;
  bool HasUpdate() const override { return false; }
  void DescribeFields(platform::SceneFields& f) override;
  void DescribeOperations(platform::OperationTable& ops) override;

  // Hires one level of helper `w_id` when the player can pay.
  void UpgrHelper(int w_id);

  // The price of the hire from level `lvl` to the next, and the damage at level `lvl`.
  static float PriceAt(int w_id, int32_t lvl);
  static float DamageAt(int w_id, int32_t lvl);
  // The damage column of the helpers' table, which the milestone bonuses scale with.
  static float StartDamage(int w_id);

 private:
  void SetHelperText(int w_id);
  void GetNewPrice(int w_id);
  void GetNewDamage(int w_id);
  // A helper index of the table, on a started screen.
  bool Ready(int w_id) const;
  SoundCues* sounds_ = nullptr;  // the purchase's or the level's cue
};

}  // namespace game
