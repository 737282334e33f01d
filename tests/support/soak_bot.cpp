#include "support/soak_bot.h"

#include "game/data/keys.h"
#include "platform/ui/button.h"

namespace testing_support {

void SoakBot::PlayMinute() {
  for (int s = 0; s < 60; ++s) {
    game_.TapProduct();
    game_.Frames(1, 1.0f);
  }
  for (int i = 0; i < game::kWeaponCount; ++i) game_.Call("WeaponUpgradeHandler.UpgrWeapon", i);
  for (int i = 0; i < game::kHelperCount; ++i) game_.Call("HelpersUpgradeHandler.UpgrHelper", i);
  Cook();
  game_.Call("OrdersHandler.NewOrder");
  game_.Frames(1, 1.0f);
}

void SoakBot::Cook() {
  // Through the screens as a player goes: the recipe book, a dish of its first page, the largest
  // amount button that is enabled, back to the main screen.
  game_.Call("PanelsController.SetPanel", 0);
  game_.Frames(1, 0.02f);
  game_.Click("RecipesPanel/DishSlot" + std::to_string(random_.Range(1, 6)));
  game_.Frames(1, 0.02f);
  for (int i = 3; i >= 0; --i) {
    auto* button = game_.Field("CoockingHandler", "coocking_buttons_1_10_100_1000", i)
                       .GetComponent<platform::Button>();
    if (button && button->Click()) break;
  }
  game_.Frames(1, 0.02f);
  game_.Call("PanelsController.SetPanel", -1);
}

void SoakBot::PlayHour() {
  for (int m = 0; m < 60; ++m) PlayMinute();
  ++hours_;
  if (hours_ % 4 == 0) {
    game_.Call("RestartUpgradeHandler.OnBankraptButton");
    game_.Frames(1, 0.02f);
    game_.Call("RestartUpgradeHandler.OkButton");
    game_.Frames(2, 0.02f);
    // Spend the restart points on the permanent upgrades.
    for (int k = 0; k < game::kRestartUpgradeCount; ++k) game_.Call("RestartUpgradeHandler.OnPlusButton", k);
  }
  if (hours_ % 6 == 3) game_.Relaunch(3600);
}

}  // namespace testing_support
