// What the pantry can cook now: for a dish, the largest of the station's amounts that the pantry
// covers and what cooking it would pay, and the unlocked dish that pays most. The next goal and
// the recipe book's marks read the same answer, so they never disagree.
#pragma once

#include <cstdint>

#include "game/kitchen_state.h"

namespace game {

class DishesHandler;

struct CookingOutlook {
  int32_t portions = 0;  // 0: locked, or the pantry lacks an ingredient for one portion
  double pay = 0;        // the coins that cooking pays (the price after the portions are added)
};

// For dish `dish` at hat level `hat_lvl`.
CookingOutlook OutlookOf(const KitchenCatalogs& catalogs, const DishesHandler& dishes,
                         int32_t dish, int32_t hat_lvl);

// The unlocked dish whose largest cooking pays most now (the lowest id of equals); -1 when the
// pantry can cook none. `pay` gets what it pays.
int32_t BestPayingDish(const KitchenCatalogs& catalogs, const DishesHandler& dishes,
                       int32_t hat_lvl, double* pay = nullptr);

}  // namespace game
