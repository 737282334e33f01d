// The save as a text code, for the settings panel: the base64 of the export file, to copy, and a
// code pasted back to replace the save. A pasted code is checked whole at once; a good one is put
// in place at a scene reload (after a backup of the save it replaces), so no component of the old
// scene writes its stale values over it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {
class Component;
}

namespace game {

struct KitchenState;

// The code of the save as it is now; empty where nothing keeps backups (most tests).
std::string SaveCodeOf(const platform::Component& from);
// nullopt when `code` holds a save the game can play: the scene then reloads on it at the end of
// this frame, on a new kitchen state in `state` (as a new process of that save would start).
// Otherwise the reason, one line, and nothing changes.
std::optional<std::string> ImportSaveCode(platform::Component& from, KitchenState& state,
                                          std::string_view code);

}  // namespace game
