/*
 * Clears statics that outlive a scene reload, three fields by direct assignment and the rest
 * through reset functions beside their owners.
 */
#include "game/static_state.h"

#include "game/data/stats_saver.h"
#include "game/kitchen/coocking_handler.h"
#include "game/kitchen/orders_handler.h"
#include "game/target/combat_stats.h"
#include "game/shell/backup_schedule.h"
#include "game/shell/lang_changer.h"
#include "game/shell/save_warning.h"
#include "game/shell/settings_handler.h"

namespace game {

void ResetStaticState() {
  // Each subsystem resets its statics here, e.g. CoockingHandler::set_coocking = false;
  CoockingHandler::set_coocking = false;
  CoockingHandler::full_dish_num = 0;
  OrdersHandler::set_order = false;
  StatsSaver::ResetStatics();
  // Leaves helpers_strength out: it is an instance field, so a new component starts it at 0.
  ResetCombatStatStatics();
  LangChanger::ResetStatics();
  SaveWarning::ResetStatics();
  SettingsHandler::ResetStatics();
  BackupSchedule::ResetStatics();
}

}  // namespace game
