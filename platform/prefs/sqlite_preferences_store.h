// SqlitePreferencesStore: the desktop's save, the in-memory save (saved_store.h) over the SQLite
// sink (sqlite_save_sink.h): one file, prefs.sqlite3, in the data directory, which is also the
// journal of the directory's data files. A unit (a frame's changes, handed over at CommitChanges)
// is committed by the sink's writer thread with its files; Checkpoint (pause, quit) and
// WaitForDisk wait for it.
//
// Opening: a missing file makes a new store; a file SQLite reports as damaged, one without the
// SQLite header, or a directory, FIFO or device in its place is set aside (NAME.corrupt, .1, ...;
// set_aside.h) and a new store made, with what could be read of a damaged one. A directory, FIFO
// or device where SQLite keeps its own files (NAME-wal, -shm, -journal) is set aside the same
// way and the store kept; a symbolic link there is refused. A store another program holds
// locked is waited for a few seconds, then refused; a symbolic link, a file that cannot be read
// (permissions) and a store whose set-aside fails are refused: Open returns nullptr with one
// line naming the file. A store that can only be read is read, and changes are kept in memory
// (write_failing()).
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/prefs/saved_store.h"

namespace platform {

class DebugLog;

class SqlitePreferencesStore final : public SavedStore {
 public:
  // Opens (or creates) the store at `path`; the files of its journal are those of the directory
  // it lies in (links above it followed). nullptr when it must not or cannot be used, with the
  // reason in `error` and nothing logged: the caller says it, once. Only a store found damaged is
  // set aside; every other failure leaves every file where it is.
  static std::unique_ptr<SqlitePreferencesStore> Open(const std::filesystem::path& path,
                                                      DebugLog& log, std::string* error = nullptr);

  using SavedStore::SavedStore;
};

}  // namespace platform
