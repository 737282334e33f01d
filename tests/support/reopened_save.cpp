#include "support/reopened_save.h"

#include "platform/log/debug_log.h"
#include "platform/prefs/sqlite_preferences_store.h"
#include "platform/storage/data_directory.h"

namespace testing_support {

ReopenedSave ReopenSave(const std::filesystem::path& data_dir) {
  ReopenedSave found;
  platform::DebugLog log(platform::LogLevel::Off);
  log.SetCapture(true);
  platform::DataDirectory files(data_dir, log);
  auto store =
      platform::SqlitePreferencesStore::Open(data_dir / "prefs.sqlite3", log, &found.error);
  if (store) {
    found.opened = true;
    files.UseJournal(store.get());
    found.save = platform::ReadWholeSave(*store, files);
    files.UseJournal(nullptr);
    store.reset();  // closed before the log is read, so what closing logs is in it
  }
  found.log = log.TakeCaptured();
  return found;
}

}  // namespace testing_support
