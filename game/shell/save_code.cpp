/*
 * Hands out the save as a code and takes one in from a code, a file or a backup. Each import asks
 * the save keeper to check the data first and returns the reason if it is refused, with nothing
 * changed. A snapshot that passes moves into a callback given to ReloadScene, which puts it in
 * place and starts a new KitchenState. A nullopt from an import therefore means accepted; a
 * failure to put the save in place comes later and goes to the log.
 */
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

namespace {

// Shared by CheckSaveCode and ImportSaveCode. `refusal` is written only when the result is
// nullopt.
std::optional<platform::SaveSnapshot> Check(const platform::Component& from, std::string_view code,
                                            SaveCodeRefusal* refusal) {
  platform::SaveKeeper* keeper = from.engine().services().saves;
  if (!keeper) {
    *refusal = {platform::SaveProblem::kNotASave,
                "this game keeps no backups, so it takes no save code"};
    return std::nullopt;
  }
  std::string error;
  // Starts as kNotASave, so a refusal has a kind even if CheckCode names none.
  platform::SaveProblem problem = platform::SaveProblem::kNotASave;
  std::optional<platform::SaveSnapshot> incoming = keeper->CheckCode(code, &error, &problem);
  // The keeper's error continues a sentence, as in "the code is truncated".
  if (!incoming) *refusal = {problem, "the code " + error};
  return incoming;
}

}  // namespace

std::optional<SaveCodeRefusal> CheckSaveCode(const platform::Component& from, std::string_view code) {
  SaveCodeRefusal refusal;
  // The snapshot is dropped: only whether the check passed matters here.
  if (Check(from, code, &refusal)) return std::nullopt;
  return refusal;
}

std::optional<SaveCodeRefusal> ImportSaveCode(platform::Component& from, KitchenState& state,
                                              std::string_view code) {
  SaveCodeRefusal refusal;
  std::optional<platform::SaveSnapshot> incoming = Check(from, code, &refusal);
  if (!incoming) return refusal;
  // Needs no null test, since Check gives a snapshot only when there is a keeper.
  platform::SaveKeeper* keeper = from.engine().services().saves;
  platform::DebugLog& log = from.log();
  // The callback holds the keeper, the log and the state but not `from`, a component of the scene
  // being replaced. It owns the snapshot, because the local one is gone by then; `state` must
  // outlive the reload.
  from.engine().ReloadScene([keeper, &log, &state, save = std::move(*incoming)] {
    std::string why;
    const bool placed = keeper->Replace(save, "import", &why).has_value();
    // A failed Replace does not stop the restart: the state is still made new, and pasted_code
    // carries the outcome to the next scene.
    if (!placed) log.Warn("save code: not put in place: " + why);
    // As for a new process: a new state, read again from the new save.
    state = KitchenState{};
    // Set after the new state is assigned, which would wipe both fields.
    state.run.reopen_settings_panel = true;
    state.run.pasted_code = placed ? PastedCode::kLoaded : PastedCode::kNotPlaced;
  });
  return std::nullopt;
}

std::string RefusalText(platform::SaveProblem problem, bool english) {
  using platform::SaveProblem;
  switch (problem) {
    case SaveProblem::kIncomplete:
      return english ? "The code is incomplete: copy it again" : "Код неполный: скопируйте его ещё раз";
    case SaveProblem::kDamaged:
      return english ? "The code is damaged" : "Код повреждён";
    case SaveProblem::kNewer:
      return english ? "The code is from a newer version of the game: update the game first"
                     : "Код из более новой версии игры: сначала обновите игру";
    case SaveProblem::kDoesNotFit:
      return english ? "The code does not fit this game" : "Код не подходит к этой игре";
    case SaveProblem::kNotASave:
    case SaveProblem::kNone:
      break;
  }
  // Reached for kNotASave and kNone, and for any kind the switch does not name, so the player
  // always gets a sentence.
  return english ? "This is not a save code" : "Это не код сохранения";
}

namespace {

// A checked save in place of the live one at the scene's reload, after a backup of the live one.
void PutInPlace(platform::Component& from, KitchenState& state, platform::SaveKeeper& keeper,
                platform::SaveSnapshot save, const char* reason, bool restored) {
  platform::DebugLog& log = from.log();
  // `reason` is captured as a bare pointer, so it must still be valid at the reload; both callers
  // pass string literals.
  from.engine().ReloadScene([&keeper, &log, &state, save = std::move(save), reason, restored] {
    std::string why;
    // The shelf hears of a restore only after Replace succeeded, and only for a backup, not for an
    // imported file.
    if (!keeper.Replace(save, reason, &why))
      log.Warn(std::string(reason) + ": the save was not put in place: " + why);
    else if (restored)
      keeper.shelf().Restored();
    // As for a new process: a new state, read again from the new save.
    state = KitchenState{};
  });
}

}  // namespace

std::optional<std::string> ImportSaveFile(platform::Component& from, KitchenState& state,
                                          std::string_view bytes) {
  platform::SaveKeeper* keeper = from.engine().services().saves;
  if (!keeper) return std::string("this game keeps no backups, so it takes no save file");
  std::string error;
  std::optional<platform::SaveSnapshot> incoming = keeper->CheckFile(bytes, &error);
  if (!incoming) return "the file " + error;
  // Unlike a pasted code, a file leaves no outcome in the new state, so a failed Replace shows
  // only in the log.
  PutInPlace(from, state, *keeper, std::move(*incoming), "import", false);
  return std::nullopt;
}

std::optional<std::string> RestoreBackup(platform::Component& from, KitchenState& state,
                                         int64_t id) {
  platform::SaveKeeper* keeper = from.engine().services().saves;
  if (!keeper) return std::string("this game keeps no backups");
  std::string error;
  std::optional<platform::SaveSnapshot> incoming = keeper->CheckBackup(id, &error);
  // Passed on as it is, without the prefix that codes and files get.
  if (!incoming) return error;
  PutInPlace(from, state, *keeper, std::move(*incoming), "restore", true);
  return std::nullopt;
}

}  // namespace game
