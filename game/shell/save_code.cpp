#include "game/shell/save_code.h"

#include "game/kitchen_state.h"
#include "platform/engine/component.h"
#include "platform/engine/engine.h"
#include "platform/log/debug_log.h"
#include "platform/save/save_keeper.h"

namespace game {

std::string SaveCodeOf(const platform::Component& from) {
  platform::SaveKeeper* keeper = from.engine().services().saves;
  return keeper ? keeper->ExportCode() : std::string();
}

std::optional<std::string> ImportSaveCode(platform::Component& from, KitchenState& state,
                                          std::string_view code) {
  platform::SaveKeeper* keeper = from.engine().services().saves;
  if (!keeper) return std::string("this game keeps no backups, so it takes no save code");
  std::string error;
  std::optional<platform::SaveSnapshot> incoming = keeper->CheckCode(code, &error);
  if (!incoming) return "the code " + error;
  platform::DebugLog& log = from.log();
  from.engine().ReloadScene([keeper, &log, &state, save = std::move(*incoming)] {
    std::string why;
    if (!keeper->Replace(save, "import", &why)) log.Warn("save code: not put in place: " + why);
    // As for a new process: a new state, read again from the new save.
    state = KitchenState{};
  });
  return std::nullopt;
}

}  // namespace game
