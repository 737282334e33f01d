// The desktop's save: the SQLite store in the data directory.
#include "platform/prefs/platform_save.h"
#include "platform/prefs/sqlite_preferences_store.h"
#include "platform/save/backup_shelf.h"
#include "platform/storage/data_directory.h"

namespace platform {

// Returns null when the store is refused, with the reason in error if given. Damage alone does not
// refuse: Open can move the file aside and start a new store.
std::unique_ptr<SavedStore> OpenPlatformSave(const DataDirectory& files, DebugLog& log,
                                             std::string* error) {
  return SqlitePreferencesStore::Open(files.PathOf("prefs.sqlite3"), log, error);
}

bool PlatformLocksDataDirectory() { return true; }

// The shelf gets the data directory itself, not the store's file.
std::unique_ptr<BackupShelf> OpenPlatformShelf(const std::filesystem::path& data_dir, DebugLog& log) {
  return std::make_unique<BackupShelf>(data_dir, log);
}

}  // namespace platform
