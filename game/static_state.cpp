#include "game/static_state.h"

namespace game {

void ResetStaticState() {
  // Each subsystem resets its statics here, e.g. CoockingHandler::set_coocking = false;
}

}  // namespace game
