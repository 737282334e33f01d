// Opening the desktop's store: the checks and decisions around SqliteSaveSink (damage, set-aside,
// busy, read-only) that make a file of the disk the save of the game, or refuse it.
#include "platform/prefs/sqlite_preferences_store.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/log/debug_log.h"
#include "platform/prefs/sqlite_save_sink.h"
#include "platform/prefs/store_file_check.h"
#include "platform/storage/set_aside.h"

namespace fs = std::filesystem;

namespace platform {

namespace {

// How long Open waits for a store that another program holds locked.
constexpr auto kBusyWait = std::chrono::seconds(5);

// The save's rule for the store (set_aside.h): it is set aside only when SQLite read it and found
// it damaged: not a database, a failed integrity check, a schema or row it cannot use (a generic
// error from reading the schema, a row claiming more memory than a store of keys could need).
// Every other failure (no space, an I/O error, no file handles, permissions, a name too long, a
// read-only disk, busy) says nothing about the file and leaves it where it is.
bool IsDamage(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_ERROR ||
         primary == SQLITE_NOMEM;
}

// A code that reads as damage, made an I/O error when a file of the store met a system error on
// the way: SQLite answers a read that failed (EIO above all) as "malformed", and its integrity
// check lists a page it could not get as a finding, though nothing of the file was read. The
// error is kept in `unread` for the line that names it.
int DamageOnlyIfRead(int rc, sqlite3* db, StoreFileError* unread) {
  if (rc == SQLITE_OK || !IsDamage(rc)) return rc;
  const StoreFileError e = LastStoreFileError(db);
  if (e.error == 0) return rc;
  if (unread) *unread = e;
  return SQLITE_IOERR_READ;
}

// The store, its journal and its WAL are opened by SQLite under names of at most this many bytes
// (the VFS's limit less the longest suffix, "-journal").
std::size_t MaxStorePathBytes() {
  const sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
  const int limit = vfs ? vfs->mxPathname : 512;
  return static_cast<std::size_t>(limit) - std::strlen("-journal");
}

// The store's path with every symbolic link above it followed: SQLite, told not to follow a link
// to the store itself, refuses any link on its path, while links above the data directory (a
// home folder that is a link) are the player's own business. Empty with the reason on failure.
fs::path ResolvedStorePath(const fs::path& path, std::string* why) {
  const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  char* real = ::realpath(folder.c_str(), nullptr);
  if (!real) {
    *why = "cannot open " + path.string() + ": its folder cannot be resolved (" +
           std::strerror(errno) + ")";
    return {};
  }
  fs::path resolved = fs::path(real) / path.filename();
  std::free(real);
  if (resolved.string().size() > MaxStorePathBytes()) {
    *why = "cannot open " + path.string() + ": its path is " +
           std::to_string(resolved.string().size()) + " bytes long and SQLite opens a store of at most " +
           std::to_string(MaxStorePathBytes()) + " bytes; give a --data-dir with a shorter path";
    return {};
  }
  return resolved;
}

// Whether the reason SQLite could not open the file for writing is that it may only be read (a
// read-only disk or file): then the game plays from memory. Anything else (no space, no file
// handles, an I/O error) refuses the start. SQLite's own answer cannot tell: a store whose
// opening for writing failed once for any reason is opened read-only all the same ("attempt to
// write a readonly database"), and its last system error is that of the failed call. So the
// folder, the file and its companions are asked themselves; a session played from memory on a
// store that could have been written would be lost whole at the next start.
bool MayOnlyBeRead(int rc, const fs::path& path) {
  const int primary = rc & 0xff;
  if (primary != SQLITE_READONLY && primary != SQLITE_CANTOPEN && primary != SQLITE_PERM)
    return false;
  auto read_only = [](int err) { return err == EROFS || err == EACCES || err == EPERM; };
  std::vector<fs::path> asked = {path.parent_path(), path};
  for (const char* suffix : kStoreCompanionSuffixes) {
    fs::path companion = path;
    companion += suffix;
    std::error_code ec;
    if (fs::exists(fs::symlink_status(companion, ec))) asked.push_back(companion);
  }
  for (const fs::path& p : asked)
    if (::access(p.c_str(), W_OK) != 0 && read_only(errno)) return true;
  return false;
}

using SinkPtr = std::unique_ptr<SqliteSaveSink>;

// Sets up a store, waiting while another program holds it locked. A system error met on the
// way is kept in `unread`.
int SetupWaiting(SinkPtr& impl, const fs::path& path, DebugLog& log, StoreFileError* unread) {
  const auto deadline = std::chrono::steady_clock::now() + kBusyWait;
  while (true) {
    *unread = {};
    impl = std::make_unique<SqliteSaveSink>(path, log, SqliteOpenMode::Normal);
    int rc = impl->Setup();
    if (rc == SQLITE_OK) rc = impl->CheckIntact();
    rc = DamageOnlyIfRead(rc, impl->db(), unread);
    if (rc == SQLITE_OK && impl->ShrinkPages()) {
      // Rewriting a file whose header is damaged can lose a table or the text encoding: then
      // what was read before the rewrite is salvaged into a new store.
      rc = DamageOnlyIfRead(impl->CheckIntact(), impl->db(), unread);
      if (rc != SQLITE_OK && !IsBusy(rc) && unread->error == 0) rc = SQLITE_CORRUPT;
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
      case StoreFileShape::Newer:  // only the store's own header names versions
        break;
    }
  }
  return true;
}

// A store whose header names a newer file format: whether SQLite, which reads write version 3
// and above read-only, opens it read-only and finds it damaged. One it cannot read at all (a read
// version above 2) cannot be judged here, and is not damaged by that.
bool NewerStoreIsDamaged(const fs::path& path, DebugLog& log) {
  SqliteSaveSink reader(path, log, SqliteOpenMode::ReadOnly);
  int rc = reader.Setup();
  if (rc == SQLITE_OK) rc = reader.CheckIntact();
  rc = DamageOnlyIfRead(rc, reader.db(), nullptr);
  return rc != SQLITE_OK && IsDamage(rc) && (rc & 0xff) != SQLITE_NOTADB;
}

// Whether SQLite's code for a failed opening hides its cause. A store, -wal or -shm it could not
// open for writing is opened read-only instead, and the answer is about that: "attempt to write
// a readonly database", or, for a -wal or -shm it was to make, "unable to open database file (No
// such file or directory)", whatever stopped the first opening.
bool HidesItsCause(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM;
}

// The store and its -wal and -shm opened for writing here, as SQLite opens them: the first that
// refuses, with the system's reason, or "" when all of them open (the failure has passed).
std::string UnwritableFile(const fs::path& path) {
  std::vector<fs::path> files = {path};
  for (const char* suffix : {"-wal", "-shm"}) {
    fs::path companion = path;
    companion += suffix;
    files.push_back(companion);
  }
  for (const fs::path& file : files) {
    const int fd = ::open(file.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) {
      ::close(fd);
      continue;
    }
    const int err = errno;
    if (err != ENOENT) return "cannot open " + file.string() + " for writing: " + std::strerror(err);
    // A -wal or -shm that is not there is made in the store's folder.
    if (file != path && ::access(path.parent_path().c_str(), W_OK | X_OK) != 0)
      return "cannot make " + file.string() + ": " + std::strerror(errno);
  }
  return {};
}

// Why a store that is not damaged cannot be opened: the file that could not be read and the
// system's error, or SQLite's code, its message when it says more, and the system's error.
std::string CannotOpenReason(const fs::path& path, sqlite3* db, int rc, StoreFileError unread) {
  if (unread.error != 0)
    return "cannot read " + path.string() + unread.suffix + ": " + std::strerror(unread.error);
  // The shared memory's codes name the file that failed: the -shm beside the store.
  const bool shm = rc == SQLITE_IOERR_SHMOPEN || rc == SQLITE_IOERR_SHMSIZE ||
                   rc == SQLITE_IOERR_SHMMAP || rc == SQLITE_IOERR_SHMLOCK;
  std::string reason = "cannot open " + path.string() + (shm ? "-shm" : "") + ": " + sqlite3_errstr(rc);
  const int err = db ? sqlite3_system_errno(db) : 0;
  if (db && sqlite3_errmsg(db) && std::strcmp(sqlite3_errmsg(db), sqlite3_errstr(rc)) != 0)
    reason += std::string(" (") + sqlite3_errmsg(db) + ")";
  if (err != 0) reason += std::string(" (") + std::strerror(err) + ")";
  return reason;
}

// The file is there and readable (checked before) but cannot be opened for writing (a read-only
// disk or file): read it, and keep the game's changes in memory; writes report write_failing().
SinkPtr OpenToRead(const fs::path& path, DebugLog& log, int write_refused) {
  for (SqliteOpenMode mode : {SqliteOpenMode::ReadOnly, SqliteOpenMode::Immutable}) {
    auto read_only = std::make_unique<SqliteSaveSink>(path, log, mode);
    if (read_only->Setup() == SQLITE_OK) {
      log.Warn("Prefs: " + path.string() + " can only be read (" + sqlite3_errstr(write_refused) +
               "); changes are kept in memory");
      return read_only;
    }
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<SqlitePreferencesStore> SqlitePreferencesStore::Open(const fs::path& given,
                                                                     DebugLog& log,
                                                                     std::string* error) {
  // A refusal is the caller's one line (the game's exit, the command's answer), not logged here.
  auto refuse = [&](const std::string& why) -> std::unique_ptr<SqlitePreferencesStore> {
    if (error) *error = why;
    return nullptr;
  };
  std::string resolve_why;
  const fs::path path = ResolvedStorePath(given, &resolve_why);
  if (path.empty()) return refuse(resolve_why);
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
  StoreFileShape shape = CheckStoreFile(path, &why);
  if (shape == StoreFileShape::Refuse) return refuse(path.string() + " " + why);
  if (shape == StoreFileShape::Newer) {
    // A newer game's store is whole and not this game's to change. Only when SQLite can read it
    // and finds it damaged is the header a damaged one, and the file set aside.
    if (!NewerStoreIsDamaged(path, log)) return refuse(path.string() + " " + why);
    why = "has a damaged header (it names a newer file format, and does not read as one)";
    shape = StoreFileShape::SetAside;
  }
  if (!MoveOddCompanionsAside(path, log, &why)) return refuse(why);
  if (shape == StoreFileShape::SetAside && !set_aside(why)) return nullptr;

  SinkPtr impl;
  std::vector<std::pair<std::string, SavedValue>> salvaged;
  StoreFileError unread;
  int rc = SetupWaiting(impl, path, log, &unread);
  if (rc != SQLITE_OK && HidesItsCause(rc) && !MayOnlyBeRead(rc, path)) {
    // A store that may be written did not open for writing: the file that refuses now names
    // the cause; when none does, the failure has passed, and the store is opened once more.
    const std::string cause = UnwritableFile(path);
    if (!cause.empty()) return refuse(cause);
    rc = SetupWaiting(impl, path, log, &unread);
  }
  if (IsBusy(rc))
    return refuse(path.string() + " is locked by another program (" + sqlite3_errstr(rc) +
                  "); close it and start the game again");
  auto start_over = [&](const std::string& reason) {
    impl->Close();
    if (!set_aside(reason)) return false;
    rc = SetupWaiting(impl, path, log, &unread);
    return true;
  };
  if (rc != SQLITE_OK && IsDamage(rc) && (rc & 0xff) != SQLITE_CORRUPT && (rc & 0xff) != SQLITE_NOMEM) {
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
  if (rc != SQLITE_OK && MayOnlyBeRead(rc, path) && fs::is_regular_file(path, exists_ec)) {
    if (auto read_only = OpenToRead(path, log, rc)) {
      impl = std::move(read_only);
      rc = SQLITE_OK;
    }
  }
  // Not damage (the disk, the system's limits): every file stays as it is for the next start.
  if (rc != SQLITE_OK) return refuse(CannotOpenReason(path, impl ? impl->db() : nullptr, rc, unread));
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
