#include "game/static_state.h"

#include "game/kitchen/coocking_handler.h"
#include "game/kitchen/orders_handler.h"

namespace game {

void ResetStaticState() {
  // Each subsystem resets its statics here, e.g. CoockingHandler::set_coocking = false;
  CoockingHandler::set_coocking = false;
  CoockingHandler::full_dish_num = 0;
  OrdersHandler::set_order = false;
}

}  // namespace game
