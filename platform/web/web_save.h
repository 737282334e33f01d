// The browser page's save: the in-memory save (platform/prefs/saved_store.h) over the IndexedDB
// sink (indexed_db_sink.h). Before the game starts the page's script writes the stored files
// into the save directory and the stored keys into a JSON object ({"key": "encoded value"}) at
// /boot/keys.json, which opening the save reads (OpenPlatformSave, platform/prefs/platform_save.h).
#pragma once

#include <string>

#include "platform/prefs/saved_store.h"

namespace platform {
class DebugLog;
}

namespace platform::web {

// Loads the stored keys; a document that is not a JSON object is ignored with one line (the game
// then starts from the defaults), a damaged or foreign value gives its key's default and a line.
void LoadKeys(const std::string& json, SavedStore& store, DebugLog& log);

}  // namespace platform::web
