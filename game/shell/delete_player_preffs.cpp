/*
 * Empties the preference store first and reloads the scene after, so components that start again
 * read the emptied store.
 */
#include "game/shell/delete_player_preffs.h"

#include "platform/engine/engine.h"
#include "platform/engine/operations.h"
#include "platform/prefs/preferences_store.h"

namespace game {

void DeletePlayerPreffs::DescribeOperations(platform::OperationTable& ops) {
  ops.Add("DeletePlP", [this] { DeletePlP(); });
}

void DeletePlayerPreffs::DeletePlP() {
  prefs().DeleteAll();
  engine().ReloadScene();
}

}  // namespace game
