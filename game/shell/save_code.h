// The save as a text code, for the settings panel: the base64 of the export file, to copy, and a
// code pasted back to replace the save; likewise a save file picked in the page, and a backup. A pasted code is checked whole at once; a good one is put
// in place at a scene reload (after a backup of the save it replaces), so no component of the old
// scene writes its stale values over it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/save/save_archive.h"

namespace platform {
class Component;
}

namespace game {

struct KitchenState;

// Why a code was refused: the kind the player is told, and the details for the log.
struct SaveCodeRefusal {
  platform::SaveProblem problem = platform::SaveProblem::kNotASave;
  std::string detail;  // one line: "the code is truncated (...)"
};

// The code of the save as it is now; empty where nothing keeps backups (most tests).
std::string SaveCodeOf(const platform::Component& from);
// nullopt when `code` holds a save the game can play; nothing changes either way.
std::optional<SaveCodeRefusal> CheckSaveCode(const platform::Component& from, std::string_view code);
// nullopt when `code` holds a save the game can play: the scene then reloads on it at the end of
// this frame, on a new kitchen state in `state` (as a new process of that save would start), and
// the settings panel opens on that start to say so. Otherwise why not, and nothing changes.
std::optional<SaveCodeRefusal> ImportSaveCode(platform::Component& from, KitchenState& state,
                                              std::string_view code);
// What the player reads for a refused code, in their language ("The code is incomplete: copy it
// again" / "Код неполный: скопируйте его ещё раз").
std::string RefusalText(platform::SaveProblem problem, bool english);
// The same for the bytes of a save file (the page's file picker) and for backup `id` of the
// shelf (the settings panel's list of backups; a restore ends the keeping of the one kept from
// before a set-aside, as `tapkitchen save restore` does).
std::optional<std::string> ImportSaveFile(platform::Component& from, KitchenState& state,
                                          std::string_view bytes);
std::optional<std::string> RestoreBackup(platform::Component& from, KitchenState& state,
                                         int64_t id);

}  // namespace game
