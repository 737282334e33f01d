// The browser page's save: the keys and data files live in a MemoryPreferencesStore (the data
// files' journal as well), and the page's script keeps them in IndexedDB. Before the game starts
// the script writes the stored files into the save directory and the stored keys into a JSON
// object ({"key": "encoded value"}) that LoadKeys reads; after that, every committed unit (the
// keys and files of one frame) goes to the script as one change set, which it writes in one
// IndexedDB transaction: a save is the state after a frame, never half of one.
#pragma once

#include <string>

#include "platform/prefs/memory_preferences_store.h"

namespace platform {
class DebugLog;
}

namespace platform::web {

// Loads the stored keys; a document that is not a JSON object is ignored with one line (the game
// then starts from the defaults), a damaged or foreign value gives its key's default and a line.
void LoadKeys(const std::string& json, MemoryPreferencesStore& store, DebugLog& log);

// A unit as the script reads it: {"keys":{"k":"i:1","gone":null},"files":{"order.json":"...",
// "old.json":null}}.
std::string UnitJson(const MemoryPreferencesStore::Unit& unit);

}  // namespace platform::web
