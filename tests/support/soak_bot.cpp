#include "support/soak_bot.h"

#include "game/data/keys.h"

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
  // Through the screens as a player goes: a dish of the recipe book's first page, the largest
  // amount the station enables.
  moves_.CookLargest(random_.Range(0, 5));
  game_.Frames(1, 0.02f);
}

void SoakBot::PlayHour() {
  for (int m = 0; m < 60; ++m) PlayMinute();
  ++hours_;
  if (hours_ % 4 == 0) {
    moves_.GoBankrupt();
    game_.Frames(1, 0.02f);
    // Spend the restart points on the permanent upgrades.
    for (int k = 0; k < game::kRestartUpgradeCount; ++k) moves_.SpendRestartPoints(k, 1);
  }
  if (hours_ % 6 == 3) game_.Relaunch(3600);
}

}  // namespace testing_support
