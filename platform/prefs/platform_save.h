// The save of the platform this build runs on: the desktop's SQLite store in the data directory
// (sqlite_platform_save.cpp), or the browser page's save in IndexedDB (platform/web/web_save.cpp).
// Each build links exactly one of the two, so the game's session opens its save the same way
// everywhere.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/prefs/saved_store.h"

namespace platform {

class BackupShelf;
class DataDirectory;
class DebugLog;

// The save of the data directory `files`, which it is also the journal of. nullptr, with one
// line in `error`, when it must not or cannot be opened.
std::unique_ptr<SavedStore> OpenPlatformSave(const DataDirectory& files, DebugLog& log,
                                             std::string* error);

// True where the game itself holds the data directory's lock (the desktop); the browser page
// keeps one copy of the game per save itself.
bool PlatformLocksDataDirectory();

// The backups of the save in `data_dir` (DIR/backups): written by a thread of the shelf's own on
// the desktop; in the browser at once, into the page's memory, and kept in its IndexedDB.
std::unique_ptr<BackupShelf> OpenPlatformShelf(const std::filesystem::path& data_dir, DebugLog& log);

}  // namespace platform
