// Small helpers shared by the shell, bonus and bankruptcy tests.
#pragma once

#include <functional>
#include <string>

#include "game/data/keys.h"
#include "support/game_harness.h"

namespace shell_test {

// A save on which the player has already cooked and destroyed enough for the tutorial to have
// revealed every bar button.
inline testing_support::HarnessOptions Veteran(
    std::function<void(platform::PreferencesStore&)> more = {}) {
  testing_support::HarnessOptions o;
  o.before_boot = [more](platform::PreferencesStore& prefs, platform::DataDirectory&) {
    prefs.SetFloat(game::kProdsSmashedFixed, 5);
    prefs.SetFloat(game::kDishesCoockedFixed, 500);
    if (more) more(prefs);
  };
  return o;
}

inline const char* kBar = "MainScreen/BottomBar/";

inline std::string BarButton(const std::string& name) { return kBar + name; }

}  // namespace shell_test
