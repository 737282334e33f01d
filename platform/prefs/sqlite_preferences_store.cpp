// Opening the desktop's store: the checks and decisions around SqliteSaveSink (damage, set-aside,
// busy, read-only) that make a file of the disk the save of the game, or refuse it.
#include "platform/prefs/sqlite_preferences_store.h"

#include <sqlite3.h>

#include <chrono>
#include <system_error>
#include <thread>

#include "platform/log/debug_log.h"
#include "platform/prefs/sqlite_save_sink.h"
#include "platform/prefs/store_file_check.h"
#include "platform/storage/set_aside.h"

namespace fs = std::filesystem;

namespace platform {

namespace {

// How long Open waits for a store that another program holds locked.
constexpr auto kBusyWait = std::chrono::seconds(5);

bool IsGarbage(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_ERROR;
}

using SinkPtr = std::unique_ptr<SqliteSaveSink>;

// Sets up a store, waiting while another program holds it locked.
int SetupWaiting(SinkPtr& impl, const fs::path& path, DebugLog& log) {
  const auto deadline = std::chrono::steady_clock::now() + kBusyWait;
  while (true) {
    impl = std::make_unique<SqliteSaveSink>(path, log, SqliteOpenMode::Normal);
    int rc = impl->Setup();
    if (rc == SQLITE_OK) rc = impl->CheckIntact();
    if (rc == SQLITE_OK && impl->ShrinkPages()) {
      // Rewriting a file whose header is damaged can lose a table or the text encoding: then
      // what was read before the rewrite is salvaged into a new store.
      rc = impl->CheckIntact();
      if (rc != SQLITE_OK && !IsBusy(rc)) rc = SQLITE_CORRUPT;
    }
    if (!IsBusy(rc) || std::chrono::steady_clock::now() >= deadline) return rc;
    impl.reset();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

// The store file, its WAL and its shared memory moved out of the way: the file under a numbered
// set-aside name, the WAL beside it. False with the reason when the file cannot be moved.
bool SetAsideStore(const fs::path& path, std::string* error) {
  std::string why;
  auto aside = SetAside(path, &why);
  if (!aside && !why.empty()) {
    *error = "cannot move " + path.string() + " aside: " + why;
    return false;
  }
  std::error_code ec;
  fs::path wal = path, shm = path;
  wal += "-wal";
  shm += "-shm";
  if (aside && fs::exists(fs::symlink_status(wal, ec))) {
    fs::path wal_aside = *aside;
    wal_aside += "-wal";
    fs::rename(wal, wal_aside, ec);
  }
  fs::remove(shm, ec);
  if (aside) *error = aside->filename().string();
  return true;
}

// SQLite's own files beside the store: a directory, FIFO or device there holds nothing of the
// save, and would make SQLite fail or wait for ever, so it is moved aside and the store kept; a
// symbolic link is refused. False with the line naming the file when the store must not open.
bool MoveOddCompanionsAside(const fs::path& path, DebugLog& log, std::string* error) {
  for (const char* suffix : kStoreCompanionSuffixes) {
    fs::path companion = path;
    companion += suffix;
    std::string why;
    switch (CheckStoreCompanion(companion, &why)) {
      case StoreFileShape::Refuse:
        *error = companion.string() + " " + why;
        return false;
      case StoreFileShape::SetAside: {
        std::string problem;
        const auto aside = SetAside(companion, &problem);
        if (!aside) {
          *error = "cannot move " + companion.string() + " aside: " + problem;
          return false;
        }
        log.Warn("Prefs: " + companion.string() + " " + why + "; moved aside as " +
                 aside->filename().string());
        break;
      }
      case StoreFileShape::Missing:
      case StoreFileShape::Candidate:
        break;
    }
  }
  return true;
}

}  // namespace

std::unique_ptr<SqlitePreferencesStore> SqlitePreferencesStore::Open(const fs::path& path,
                                                                     DebugLog& log,
                                                                     std::string* error) {
  auto refuse = [&](const std::string& why) -> std::unique_ptr<SqlitePreferencesStore> {
    log.Error("Prefs: " + why);
    if (error) *error = why;
    return nullptr;
  };
  // Keeps the damaged file for inspection and starts a new store in its place.
  auto set_aside = [&](const std::string& reason) {
    std::string aside;
    if (!SetAsideStore(path, &aside)) {
      refuse(aside);
      return false;
    }
    log.Warn("Prefs: " + path.string() + " " + reason + "; moved aside as " + aside +
             ", starting a new one");
    return true;
  };

  std::string why;
  const StoreFileShape shape = CheckStoreFile(path, &why);
  if (shape == StoreFileShape::Refuse) return refuse(path.string() + " " + why);
  if (!MoveOddCompanionsAside(path, log, &why)) return refuse(why);
  if (shape == StoreFileShape::SetAside && !set_aside(why)) return nullptr;

  SinkPtr impl;
  std::vector<std::pair<std::string, SavedValue>> salvaged;
  int rc = SetupWaiting(impl, path, log);
  if (IsBusy(rc))
    return refuse(path.string() + " is locked by another program (" + sqlite3_errstr(rc) +
                  "); close it and start the game again");
  auto start_over = [&](const std::string& reason) {
    impl->Close();
    if (!set_aside(reason)) return false;
    rc = SetupWaiting(impl, path, log);
    return true;
  };
  if (rc != SQLITE_OK && IsGarbage(rc) && (rc & 0xff) != SQLITE_CORRUPT) {
    if (!start_over(std::string("is not a preferences store (") + sqlite3_errstr(rc) + ")"))
      return nullptr;
  } else if ((rc & 0xff) == SQLITE_NOMEM || (rc & 0xff) == SQLITE_CORRUPT) {
    // A damaged file can read well and still refuse every write ("malformed"): the game would
    // then play from memory for ever. A damaged row can also claim a size that cannot be
    // allocated, which SQLite reports as out of memory (the store itself needs a few KiB). Keep
    // what could be read and write it into a new store, with the files of its journal.
    impl->WriteUnwritten();
    auto read = impl->TakeLoadedKeys();
    if (!start_over("is damaged (integrity check failed)")) return nullptr;
    if (rc == SQLITE_OK) salvaged = std::move(read);
  }
  std::error_code exists_ec;
  const int primary = rc & 0xff;
  if ((primary == SQLITE_CANTOPEN || primary == SQLITE_READONLY || primary == SQLITE_PERM) &&
      fs::is_regular_file(path, exists_ec)) {
    // The file is there and readable (checked above) but cannot be opened for writing (a
    // read-only disk or file): read it, and keep the game's changes in memory; writes report
    // write_failing().
    for (SqliteOpenMode mode : {SqliteOpenMode::ReadOnly, SqliteOpenMode::Immutable}) {
      auto read_only = std::make_unique<SqliteSaveSink>(path, log, mode);
      if (read_only->Setup() == SQLITE_OK) {
        log.Warn("Prefs: " + path.string() + " can only be read (" + sqlite3_errstr(rc) +
                 "); changes are kept in memory");
        impl = std::move(read_only);
        rc = SQLITE_OK;
        break;
      }
    }
  }
  if (rc != SQLITE_OK && !IsBusy(rc) && fs::is_regular_file(path, exists_ec)) {
    // Readable, not busy, and still of no use (a damaged header can claim a newer format):
    // damage, set aside like garbage, so the game still gets a store where the disk allows one.
    if (!start_over(std::string("cannot be used (") + sqlite3_errstr(rc) + ")")) return nullptr;
  }
  if (rc != SQLITE_OK) {
    std::string reason = "cannot open " + path.string() + ": " + sqlite3_errstr(rc);
    if (impl && impl->db() && sqlite3_errmsg(impl->db()))
      reason += std::string(" (") + sqlite3_errmsg(impl->db()) + ")";
    return refuse(reason);
  }
  auto keys = impl->TakeLoadedKeys();
  auto files = impl->LoadedFiles();
  SqliteSaveSink& sink = *impl;
  auto store = std::make_unique<SqlitePreferencesStore>(log, std::move(impl));
  for (auto& [key, value] : keys) store->Load(std::move(key), std::move(value));
  for (auto& [name, change] : files) store->LoadHeld(std::move(name), std::move(change));
  // The files of commits a crash left unwritten are written before anything reads them.
  if (sink.mode() == SqliteOpenMode::Normal) sink.WriteUnwritten();
  sink.Start();
  if (!salvaged.empty()) {
    // What could be read of the damaged store, written into the new one at once.
    for (auto& [key, value] : salvaged) store->Restore(std::move(key), std::move(value));
  }
  store->WaitForDisk();  // the first unit, and the lines of the writing above
  return store;
}

}  // namespace platform
