// WeaponUpgradeHandler: the weapons screen. Eighteen kitchen tools, each with a level that a
// purchase raises by one; a purchase costs money and adds the weapon's damage at its new level
// to the tap strength for good. The row of weapon i+1 shows once weapon i has been bought.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/kitchen_state.h"
#include "platform/engine/component.h"

namespace platform { class Button; class GameObject; class Text; }

namespace game {

class MoneyHandler;
class SoundCues;

class WeaponUpgradeHandler final : public platform::Component {
  TK_COMPONENT(WeaponUpgradeHandler)
 public:
  // `run` takes the raises of the tap strength.
  explicit WeaponUpgradeHandler(KitchenRun& run);

  MoneyHandler* mh = nullptr;
  platform::GameObject* upgr_scroller_content = nullptr;
  std::vector<int32_t> w_lvls;
  std::vector<float> w_st_prices;
  std::vector<float> w_st_damages;
  std::vector<std::string> w_names_ru;
  std::vector<std::string> w_names_en;
  std::vector<platform::Button*> upgr_buttons;
  std::vector<platform::GameObject*> upgr_panels;
  std::vector<platform::Text*> w_names_text;
  std::vector<platform::Text*> w_lvls_text;
  std::vector<platform::Text*> w_damages_text;
  std::vector<platform::Text*> w_prices_text;
  float w_price = 0;
  std::vector<float> w_damages;

  void Start() override;
  bool HasUpdate() const override { return false; }
  void DescribeFields(platform::SceneFields& f) override;
  void DescribeOperations(platform::OperationTable& ops) override;

  // Buys one level of weapon `w_id` when the player can pay.
  void UpgrWeapon(int w_id);
  // Recomputes and shows the row of weapon `w_id` and whether the next row is shown.
  void SetWeapontext(int w_id);

  // The price of the purchase from level `lvl` to the next, and the damage at level `lvl`.
  static float PriceAt(float start_price, int32_t lvl);
  static float DamageAt(float start_damage, int32_t lvl);

 private:
  void GetNewPrice(int w_id);
  void GetNewDamage(int w_id);
  // A weapon index of the table, on a started screen.
  bool Ready(int w_id) const;
  KitchenRun& run_;
  SoundCues* sounds_ = nullptr;  // the purchase's or the level's cue
};

}  // namespace game
