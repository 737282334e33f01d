#include "platform/prefs/sqlite_preferences_store.h"

#include "platform/text/plural.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "platform/log/debug_log.h"
#include "platform/prefs/sqlite_connection.h"
#include "platform/prefs/store_file_check.h"
#include "platform/prefs/wrong_type_log.h"
#include "platform/prefs/whole_save.h"
#include "platform/storage/data_directory.h"
#include "platform/storage/data_directory_lock.h"
#include "platform/storage/set_aside.h"

namespace fs = std::filesystem;

namespace platform {

namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " type INTEGER NOT NULL,"   // 0 int, 1 float, 2 text
    " ivalue INTEGER,"          // the int, or the float's bit pattern (exact, NaN included)
    " fvalue REAL,"             // the float, readable by people looking at the file
    " tvalue TEXT"
    ") WITHOUT ROWID;"
    // File contents committed with the keys and not yet written to their files; a row goes at
    // the commit after its file is written. NULL content: the file is to be removed.
    "CREATE TABLE IF NOT EXISTS save_files ("
    " name TEXT PRIMARY KEY NOT NULL,"
    " gen INTEGER NOT NULL,"
    " content BLOB"
    ") WITHOUT ROWID";

// New stores use small pages: a commit writes every page it touches, and most commits change
// a key or two (a helper's hit), so a 1 KiB page writes a quarter of a 4 KiB one.
constexpr int kPageSize = 1024;

// Immediate mode: a checkpointer thread runs passive checkpoints this often, or sooner after
// this many writes.
constexpr auto kCheckpointInterval = std::chrono::seconds(2);
constexpr uint64_t kWritesPerCheckpoint = 1000;
// Background mode: the writer checkpoints passively after this many commits, or after a minute
// with any; the WAL then holds a few hundred small commits, and each page is copied once.
constexpr uint64_t kBackgroundCommitsPerCheckpoint = 500;
constexpr auto kBackgroundCheckpointInterval = std::chrono::seconds(60);
// A failing commit or file write is tried again this often.
constexpr auto kRetryInterval = std::chrono::seconds(1);
// A value written lazily commits on its own at most this often.
constexpr auto kLazyInterval = std::chrono::seconds(1);
// How long Open waits for a store that another program holds locked.
constexpr auto kBusyWait = std::chrono::seconds(5);

struct StringHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept {
    return std::hash<std::string_view>{}(s);
  }
};

struct Entry {
  PrefType type = PrefType::Int;
  bool present = true;  // false: deleted, the deletion not yet handed to a commit
  bool dirty = false;   // changed since the last unit was taken
  bool lazy = false;    // dirty only by SetFloatLazily: it need not make a unit by itself
  int32_t i = 0;
  float f = 0;
  std::string s;
};

uint32_t FloatBits(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

float BitsFloat(uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

using Cache = std::unordered_map<std::string, Entry, StringHash, std::equal_to<>>;

// A file change with the generation that tells a newer content of the same name from an older.
struct HeldChange {
  std::optional<std::string> content;
  uint64_t gen = 0;
};
using HeldMap = std::map<std::string, HeldChange, std::less<>>;

// A unit of changes on its way to the disk. Units merge (the later wins) while one waits.
struct Batch {
  bool delete_all = false;
  std::map<std::string, Entry, std::less<>> keys;  // present false: delete the key
  HeldMap files;
  bool empty() const { return !delete_all && keys.empty() && files.empty(); }
  void Merge(Batch&& later) {
    if (later.delete_all) {
      keys.clear();
      delete_all = true;
    }
    for (auto& [k, e] : later.keys) keys.insert_or_assign(k, std::move(e));
    for (auto& [n, f] : later.files) files.insert_or_assign(n, std::move(f));
  }
};

// Names a journal row may write: a plain name beside the store that is not one of its own files.
bool IsJournalName(std::string_view name, std::string_view store_name) {
  return DataDirectory::IsPlainName(name) && name[0] != '.' &&
         name.substr(0, store_name.size()) != store_name &&
         name != DataDirectoryLock::kFileName;
}

}  // namespace

struct SqlitePreferencesStore::Impl {
  Impl(fs::path p, DebugLog& l) : path(std::move(p)), dir(path.parent_path()), log(l) {
    if (dir.empty()) dir = ".";
  }
  ~Impl() {
    StopCheckpointer();
    StopWriter();
    Close();
  }

  fs::path path, dir;
  DebugLog& log;
  SqliteOpenMode mode = SqliteOpenMode::Normal;
  sqlite3* db = nullptr;
  SqliteStatement upsert, remove, remove_all, begin, commit, rollback, file_put, file_delete;

  // --- the owner's side (the thread that reads and writes keys) ---------------------------
  Cache cache;
  mutable WrongTypeLog wrong_types;
  std::size_t dirty_count = 0;
  std::size_t lazy_count = 0;  // dirty entries with lazy set
  std::chrono::steady_clock::time_point last_unit = std::chrono::steady_clock::now();
  bool delete_all_pending = false;
  std::map<std::string, std::optional<std::string>, std::less<>> staged;  // since the last unit
  bool background = false;
  UnitObserver observer;

  // --- the committing side (the owner in immediate mode, the writer thread in background) --
  Batch carry;  // taken units not yet committed (a failed commit keeps them here)
  HeldMap unwritten;  // committed, not yet written to the file
  std::vector<std::pair<std::string, uint64_t>> written;  // rows to delete at the next commit
  bool keys_failed = false, files_failed = false;  // for the log lines on a change
  uint64_t commits_since_checkpoint = 0;
  std::chrono::steady_clock::time_point last_checkpoint = std::chrono::steady_clock::now();
  std::atomic<uint64_t> commits{0};

  // --- shared between the two ---------------------------------------------------------------
  mutable std::mutex held_mu;
  HeldMap held;  // handed over, not yet written to the file (what reads see)
  uint64_t next_gen = 1;
  std::atomic<bool> keys_failing{false}, files_failing{false};

  std::mutex wmu;  // the writer's queue
  std::condition_variable wake, done;
  Batch queued;
  uint64_t requested = 0, served = 0;
  bool full_requested = false, writer_stop = false;
  std::vector<std::string> problems;  // log lines for the owner (DebugLog is not shared)
  std::thread writer;
  std::mutex db_mu;  // held by whoever uses the connection once the writer runs

  // Immediate mode's background passive checkpoints, on a connection of their own.
  std::thread checkpointer;
  std::mutex mu;
  // Held around every checkpoint. SQLite refuses a second checkpoint while one runs (SQLITE_BUSY
  // at once, no busy handler), so the full one at pause and quit waits here for a passive one.
  std::mutex checkpoint_mu;
  std::condition_variable cv;
  bool stop = false;
  bool checkpoint_soon = false;
  uint64_t writes = 0;

  // --- opening ---------------------------------------------------------------------------

  // Creates the tables, prepares the statements, loads every key and the journal. The sqlite
  // result code of the first failure, SQLITE_OK when the store is ready.
  int Setup() {
    int rc = OpenSqliteConnection(path, &db, mode);
    if (rc != SQLITE_OK) return rc;
    if (mode != SqliteOpenMode::Normal) {
      // Nothing to set up on a file that cannot be written: prepare and read.
      rc = PrepareStatements();
      if (rc == SQLITE_OK) rc = Load();
      return rc == SQLITE_OK ? LoadJournal() : rc;
    }
    SqliteExec(db, ("PRAGMA page_size=" + std::to_string(kPageSize)).c_str());  // new files only
    // journal_mode is the first statement that reads the file: garbage shows up here.
    sqlite3_stmt* st = nullptr;
    rc = sqlite3_prepare_v2(db, "PRAGMA journal_mode=WAL", -1, &st, nullptr);
    if (rc == SQLITE_OK) {
      rc = sqlite3_step(st);
      if (rc == SQLITE_ROW) {
        const unsigned char* journal = sqlite3_column_text(st, 0);
        if (!journal || std::strcmp(reinterpret_cast<const char*>(journal), "wal") != 0)
          log.Warn("Prefs: " + path.string() + " is not in WAL mode (read-only?)");
        rc = SQLITE_OK;
      }
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_OK) return rc;
    SqliteExec(db, "PRAGMA synchronous=NORMAL");
    SqliteExec(db, "PRAGMA wal_autocheckpoint=0");
    // Once checkpointed, a WAL that grew large (a burst of writes) is cut back to this size.
    SqliteExec(db, "PRAGMA journal_size_limit=4194304");
    rc = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK && rc != SQLITE_READONLY) return rc;
    rc = PrepareStatements();
    if (rc != SQLITE_OK) return rc;
    rc = Load();
    return rc == SQLITE_OK ? LoadJournal() : rc;
  }

  int PrepareStatements() {
    if (!upsert.Prepare(db, "INSERT OR REPLACE INTO prefs(key, type, ivalue, fvalue, tvalue) "
                            "VALUES(?1, ?2, ?3, ?4, ?5)") ||
        !remove.Prepare(db, "DELETE FROM prefs WHERE key = ?1") ||
        !remove_all.Prepare(db, "DELETE FROM prefs") ||
        !begin.Prepare(db, "BEGIN IMMEDIATE") || !commit.Prepare(db, "COMMIT") ||
        !rollback.Prepare(db, "ROLLBACK"))
      return sqlite3_errcode(db) == SQLITE_OK ? SQLITE_ERROR : sqlite3_errcode(db);
    // A store made before the journal existed and opened read-only has no save_files table:
    // it then simply has no journal.
    file_put.Prepare(db, "INSERT OR REPLACE INTO save_files(name, gen, content) VALUES(?1, ?2, ?3)");
    file_delete.Prepare(db, "DELETE FROM save_files WHERE name = ?1 AND gen = ?2");
    return SQLITE_OK;
  }

  int Load() {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT key, type, ivalue, fvalue, tvalue FROM prefs", -1, &st,
                                nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      const unsigned char* k = sqlite3_column_text(st, 0);
      if (!k) continue;
      Entry e;
      // Values are loaded as they are stored; the game checks what it reads.
      switch (sqlite3_column_int(st, 1)) {
        case 0: {
          e.type = PrefType::Int;
          sqlite3_int64 v = sqlite3_column_int64(st, 2);
          e.i = static_cast<int32_t>(std::clamp<sqlite3_int64>(v, INT32_MIN, INT32_MAX));
          break;
        }
        case 1:
          e.type = PrefType::Float;
          if (sqlite3_column_type(st, 2) == SQLITE_INTEGER)
            e.f = BitsFloat(static_cast<uint32_t>(sqlite3_column_int64(st, 2)));
          else
            e.f = static_cast<float>(sqlite3_column_double(st, 3));
          break;
        case 2: {
          e.type = PrefType::Text;
          const unsigned char* t = sqlite3_column_text(st, 4);
          if (t) e.s.assign(reinterpret_cast<const char*>(t),
                            static_cast<std::size_t>(sqlite3_column_bytes(st, 4)));
          break;
        }
        default:
          log.Warn(std::string("Prefs: key \"") + reinterpret_cast<const char*>(k) +
                   "\" has an unknown type and is ignored");
          continue;
      }
      cache.emplace(std::string(reinterpret_cast<const char*>(k),
                                static_cast<std::size_t>(sqlite3_column_bytes(st, 0))),
                    std::move(e));
    }
    sqlite3_finalize(st);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  }

  // What a crash left in the journal: committed file contents that may not be in their files.
  // They are held (reads see them) and written before the store is handed out.
  int LoadJournal() {
    if (!file_put.get()) return SQLITE_OK;
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT name, gen, content FROM save_files", -1, &st, nullptr);
    if (rc != SQLITE_OK) return rc;
    const std::string store_name = path.filename().string();
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      const unsigned char* n = sqlite3_column_text(st, 0);
      const std::string name = n ? std::string(reinterpret_cast<const char*>(n),
                                               static_cast<std::size_t>(sqlite3_column_bytes(st, 0)))
                                 : std::string();
      const auto gen = static_cast<uint64_t>(sqlite3_column_int64(st, 1));
      if (!IsJournalName(name, store_name)) {
        log.Warn("Prefs: the journal names \"" + name + "\", not a data file; ignored");
        continue;
      }
      HeldChange change;
      change.gen = gen;
      if (sqlite3_column_type(st, 2) != SQLITE_NULL) {
        const void* blob = sqlite3_column_blob(st, 2);
        change.content.emplace(static_cast<const char*>(blob),
                               static_cast<std::size_t>(sqlite3_column_bytes(st, 2)));
      }
      next_gen = std::max(next_gen, gen + 1);
      held[name] = change;
      unwritten[name] = std::move(change);
    }
    sqlite3_finalize(st);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  }

  // A quick structural check of the whole file (a few milliseconds for the game's store):
  // SQLITE_OK, SQLITE_CORRUPT when it finds damage, or the code that stopped it (busy).
  int CheckIntact() {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &st, nullptr);
    if (rc == SQLITE_OK) {
      rc = sqlite3_step(st);
      if (rc == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(st, 0);
        rc = t && std::strcmp(reinterpret_cast<const char*>(t), "ok") == 0 ? SQLITE_OK
                                                                          : SQLITE_CORRUPT;
      }
    }
    sqlite3_finalize(st);
    if (rc == SQLITE_OK && mode == SqliteOpenMode::Normal) rc = ProbeWrite();
    return rc;
  }

  // A file can pass the check and still refuse every write: a table made with other columns or
  // constraints, a trigger that aborts, a damaged page only a write reaches. One trial row in
  // each table, undone at once (nothing reaches the disk), tells before the game relies on it.
  // SQLITE_CORRUPT when the store cannot take a write; a busy or read-only file says so; a
  // disk or memory error is not the file's fault and is left to the game's retries.
  int ProbeWrite() {
    int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return IsBusy(rc) || (rc & 0xff) == SQLITE_READONLY ? rc : SQLITE_OK;
    rc = sqlite3_exec(db,
                      "INSERT OR REPLACE INTO prefs(key, type, ivalue, fvalue, tvalue) "
                      "VALUES(' write probe', 2, 0, 0.0, ' write probe');"
                      "INSERT OR REPLACE INTO save_files(name, gen, content) "
                      "VALUES(' write probe', 0, x'00')",
                      nullptr, nullptr, nullptr);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    switch (rc & 0xff) {
      case SQLITE_OK:
      case SQLITE_BUSY:
      case SQLITE_LOCKED:
      case SQLITE_READONLY:
        return rc;
      case SQLITE_CORRUPT:
      case SQLITE_NOTADB:
      case SQLITE_ERROR:
      case SQLITE_CONSTRAINT:
      case SQLITE_MISMATCH:
      case SQLITE_TOOBIG:
      case SQLITE_RANGE:
      case SQLITE_SCHEMA:
        return SQLITE_CORRUPT;
      default:
        return SQLITE_OK;
    }
  }

  // A store made with larger pages (older versions made 4 KiB) is rewritten once with the small
  // ones. VACUUM cannot change the page size of a WAL file, so it runs under a rollback journal
  // (crash-safe as any transaction); nothing else has the file open yet.
  // True when the file was rewritten.
  bool ShrinkPages() {
    sqlite3_stmt* st = nullptr;
    int page = kPageSize;
    if (sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      page = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    if (page == kPageSize) return false;
    const bool ok = SqliteExec(db, "PRAGMA journal_mode=DELETE") &&
                    SqliteExec(db, ("PRAGMA page_size=" + std::to_string(kPageSize)).c_str()) &&
                    SqliteExec(db, "VACUUM");
    SqliteExec(db, "PRAGMA journal_mode=WAL");
    if (!ok)
      log.Warn("Prefs: " + path.string() + " keeps its " + std::to_string(page) +
               "-byte pages (" + sqlite3_errmsg(db) + ")");
    return true;
  }

  // Puts keys read from a damaged file into this (new) store and writes them in one transaction.
  void Restore(Cache entries) {
    for (auto& [key, e] : entries) {
      if (!e.present) continue;
      e.dirty = false;
      Entry& slot = Slot(key);
      slot = std::move(e);
      MarkDirty(slot);
    }
    CommitNow();
  }

  void Close() {
    for (SqliteStatement* st :
         {&upsert, &remove, &remove_all, &begin, &commit, &rollback, &file_put, &file_delete})
      st->Finalize();
    if (db) sqlite3_close_v2(db);
    db = nullptr;
    cache.clear();
  }

  // --- reading ---------------------------------------------------------------------------

  const Entry* Find(std::string_view key) const {
    auto it = cache.find(key);
    if (it == cache.end() || !it->second.present) return nullptr;
    return &it->second;
  }

  void WrongType(std::string_view key, PrefType stored, PrefType asked) const {
    wrong_types.Report(log, key, stored, asked);
  }

  // --- writing (the owner's side) ----------------------------------------------------------

  Entry& Slot(std::string_view key) {
    wrong_types.Forget(key);
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.emplace(std::string(key), Entry{}).first;
    return it->second;
  }

  void MarkDirty(Entry& e, bool lazily = false) {
    if (!e.dirty) {
      e.dirty = true;
      ++dirty_count;
      e.lazy = lazily;
      if (lazily) ++lazy_count;
    } else if (e.lazy && !lazily) {
      e.lazy = false;
      --lazy_count;
    }
  }

  // Sets a key; a write of the value already there changes nothing and commits nothing.
  template <class Assign>
  void Write(std::string_view key, PrefType type, Assign assign, bool same, bool lazily = false) {
    if (same) return;
    Entry& e = Slot(key);
    e.present = true;
    e.type = type;
    e.s.clear();
    assign(e);
    MarkDirty(e, lazily);
    if (!background) CommitNow();
  }

  // Everything changed since the last unit, as one unit; the cache keeps the values.
  // Lazy changes alone wait for a second to pass since the last unit (`force`: they go now).
  Batch TakeUnit(bool force = true) {
    Batch b;
    const auto now = std::chrono::steady_clock::now();
    const bool lazy_too = force || dirty_count > lazy_count || delete_all_pending ||
                          !staged.empty() || now - last_unit >= kLazyInterval;
    if (dirty_count > 0 && !lazy_too && dirty_count == lazy_count) return b;
    b.delete_all = delete_all_pending;
    delete_all_pending = false;
    if (dirty_count > 0) {
      for (auto it = cache.begin(); it != cache.end();) {
        auto next = std::next(it);
        if (it->second.dirty) {
          it->second.dirty = false;
          it->second.lazy = false;
          b.keys.emplace(it->first, it->second);
          if (!it->second.present) cache.erase(it);
        }
        it = next;
      }
      dirty_count = 0;
      lazy_count = 0;
    }
    if (!b.empty() || !staged.empty()) last_unit = now;
    if (!staged.empty()) {
      std::lock_guard lock(held_mu);
      for (auto& [name, content] : staged) {
        HeldChange change{std::move(content), next_gen++};
        held.insert_or_assign(name, change);
        b.files.emplace(name, std::move(change));
      }
      staged.clear();
    }
    return b;
  }

  // The unit handed to the writer; the crash tests' observer looks at its outcome first.
  Batch TakeObservedUnit(bool force = true) {
    if (observer) observer();
    return TakeUnit(force);
  }

  // Immediate mode: the unit committed on this thread.
  void CommitNow() {
    Batch unit = TakeUnit();
    if (unit.empty() && carry.empty()) return;
    carry.Merge(std::move(unit));
    CommitCarry();
  }

  // --- committing (the committing side) ------------------------------------------------------

  bool WriteEntry(const std::string& key, const Entry& e, int& rc) {
    if (!e.present) {
      sqlite3_stmt* st = remove.get();
      sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      return remove.Run(rc);
    }
    sqlite3_stmt* st = upsert.get();
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    switch (e.type) {
      case PrefType::Int:
        sqlite3_bind_int(st, 2, 0);
        sqlite3_bind_int(st, 3, e.i);
        break;
      case PrefType::Float:
        sqlite3_bind_int(st, 2, 1);
        sqlite3_bind_int64(st, 3, FloatBits(e.f));
        sqlite3_bind_double(st, 4, e.f);
        break;
      case PrefType::Text:
        sqlite3_bind_int(st, 2, 2);
        sqlite3_bind_text(st, 5, e.s.data(), static_cast<int>(e.s.size()), SQLITE_STATIC);
        break;
    }
    return upsert.Run(rc);
  }

  bool WriteFileRow(const std::string& name, const HeldChange& change, int& rc) {
    sqlite3_stmt* st = file_put.get();
    if (!st) {
      rc = SQLITE_READONLY;
      return false;
    }
    sqlite3_bind_text(st, 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
    sqlite3_bind_int64(st, 2, static_cast<sqlite3_int64>(change.gen));
    if (change.content)
      sqlite3_bind_blob(st, 3, change.content->data(), static_cast<int>(change.content->size()),
                        SQLITE_STATIC);
    else
      sqlite3_bind_null(st, 3);
    return file_put.Run(rc);
  }

  bool DeleteFileRow(const std::string& name, uint64_t gen, int& rc) {
    sqlite3_stmt* st = file_delete.get();
    if (!st) return true;
    sqlite3_bind_text(st, 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
    sqlite3_bind_int64(st, 2, static_cast<sqlite3_int64>(gen));
    return file_delete.Run(rc);
  }

  // One transaction: the rows of files written since the last commit go, then the batch. One
  // key alone (and nothing else) is one autocommitted statement. SQLITE_OK, or the code of the
  // failure with nothing changed.
  int CommitBatch(const Batch& b) {
    if (!db) return SQLITE_CANTOPEN;
    int rc = SQLITE_OK;
    if (!b.delete_all && b.files.empty() && written.empty() && b.keys.size() == 1) {
      const auto& [key, e] = *b.keys.begin();
      if (!WriteEntry(key, e, rc)) return rc;
      Committed();
      return SQLITE_OK;
    }
    if (!begin.Run(rc)) return rc;
    auto fail = [&](int code) {
      int ignored;
      rollback.Run(ignored);
      return code;
    };
    for (const auto& [name, gen] : written)
      if (!DeleteFileRow(name, gen, rc)) return fail(rc);
    if (b.delete_all && !remove_all.Run(rc)) return fail(rc);
    for (const auto& [key, e] : b.keys)
      if (!WriteEntry(key, e, rc)) return fail(rc);
    for (const auto& [name, change] : b.files)
      if (!WriteFileRow(name, change, rc)) return fail(rc);
    if (!commit.Run(rc)) return fail(rc);
    written.clear();
    Committed();
    return SQLITE_OK;
  }

  void Committed() {
    commits.fetch_add(1, std::memory_order_relaxed);
    ++commits_since_checkpoint;
    if (!background && ++writes % kWritesPerCheckpoint == 0) {
      std::lock_guard<std::mutex> lock(mu);
      checkpoint_soon = true;
      cv.notify_one();
    }
  }

  // Commits what was taken (and left over); on success the files are written.
  void CommitCarry() {
    if (carry.empty()) {
      WriteUnwritten();
      return;
    }
    const int rc = CommitBatch(carry);
    if (rc != SQLITE_OK) return KeysFailed(rc);
    for (auto& [name, change] : carry.files) unwritten.insert_or_assign(name, std::move(change));
    carry = Batch{};
    KeysWork();
    WriteUnwritten();
  }

  // Writes the committed file contents to their files; each one written leaves the held set
  // (unless a newer content came meanwhile) and its row is deleted at the next commit. Their
  // rows keep them until then, so the files are overwritten in place and synced together
  // rather than replaced one by one: a crash that tears one leaves its row to write it again.
  void WriteUnwritten() {
    if (unwritten.empty()) return;
    std::vector<FileChange> changes;
    std::vector<uint64_t> gens;
    changes.reserve(unwritten.size());
    for (const auto& [name, change] : unwritten) {
      changes.push_back({name, change.content});
      gens.push_back(change.gen);
    }
    std::vector<std::string> why;
    const std::vector<bool> ok = DataDirectory::WriteJournaled(dir, changes, why);
    std::size_t failed = 0;
    {
      std::lock_guard lock(held_mu);
      for (std::size_t i = 0; i < changes.size(); ++i) {
        if (!ok[i]) {
          ++failed;
          continue;
        }
        unwritten.erase(changes[i].name);
        written.emplace_back(changes[i].name, gens[i]);
        auto it = held.find(changes[i].name);
        if (it != held.end() && it->second.gen == gens[i]) held.erase(it);
      }
    }
    // A full disk fails every pass until there is room: one line when the files start to
    // fail (the first reason) and one when they are written again, not one per save.
    if (failed > 0 && !files_failed && !why.empty())
      Report(why.front() + "; " + Counted(static_cast<uint64_t>(failed), "file", "files") +
             " kept in the store's journal and written again later");
    if (failed == 0 && files_failed)
      Report("DataDirectory: writing works again; the unsaved files are written");
    files_failed = failed > 0;
    files_failing = files_failed;
  }

  void KeysFailed(int rc) {
    if (!keys_failed)
      Report("Prefs: cannot write " + path.string() + " (" + sqlite3_errstr(rc) +
             "); changes are kept in memory and written at the next change");
    keys_failed = true;
    keys_failing = true;
  }

  void KeysWork() {
    if (keys_failed) Report("Prefs: writing " + path.string() + " works again; unsaved changes written");
    keys_failed = false;
    keys_failing = false;
  }

  // A line for the log: at once in immediate mode, through the owner's thread in background.
  void Report(std::string line) {
    if (!background) return log.Warn(line);
    std::lock_guard lock(wmu);
    if (problems.size() < 100) problems.push_back(std::move(line));
  }

  void DrainProblems() {
    if (!background) return;
    std::vector<std::string> lines;
    {
      std::lock_guard lock(wmu);
      lines.swap(problems);
    }
    for (const std::string& line : lines) log.Warn(line);
  }

  // The full checkpoint of pause and quit: the rows of written files deleted, the WAL copied
  // into the store and truncated.
  void FullCheckpoint() {
    if (!db || mode != SqliteOpenMode::Normal) return;
    if (carry.empty() && !written.empty()) {
      const int rc = CommitBatch(Batch{});
      if (rc != SQLITE_OK) return KeysFailed(rc);
    }
    std::lock_guard<std::mutex> ckpt(checkpoint_mu);
    // A full checkpoint needs every reader gone; on a loaded machine a reader can outlast the
    // busy timeout, so try a few times before leaving the changes in the write-ahead log.
    int rc = SQLITE_OK;
    for (int attempt = 0; attempt < 5; ++attempt) {
      rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
      if (!IsBusy(rc)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    commits_since_checkpoint = 0;
    last_checkpoint = std::chrono::steady_clock::now();
    if (rc != SQLITE_OK)
      Report("Prefs: full checkpoint of " + path.string() + " failed (" + sqlite3_errstr(rc) +
             "); the write-ahead log keeps the changes");
  }

  // --- the background writer -----------------------------------------------------------------

  void StartWriter() {
    background = true;
    writer = std::thread([this] { RunWriter(); });
  }

  void StopWriter() {
    if (!writer.joinable()) return;
    {
      std::lock_guard lock(wmu);
      writer_stop = true;
    }
    wake.notify_all();
    writer.join();
  }

  // Hands over what is taken and waits for a pass that covers it (`full`: with the full
  // checkpoint).
  void HandOverAndWait(bool full) {
    Batch unit = TakeObservedUnit();
    std::unique_lock lock(wmu);
    queued.Merge(std::move(unit));
    const uint64_t ticket = ++requested;
    full_requested = full_requested || full;
    wake.notify_all();
    done.wait(lock, [&] { return served >= ticket; });
  }

  void RunWriter() {
    std::unique_lock lock(wmu);
    while (true) {
      const bool retrying = keys_failed || files_failed;
      const bool woken = wake.wait_for(
          lock, retrying ? kRetryInterval : kBackgroundCheckpointInterval,
          [&] { return writer_stop || requested > served; });
      if (writer_stop && requested == served) break;
      const uint64_t target = requested;
      const bool full = full_requested;
      full_requested = false;
      Batch unit = std::move(queued);
      queued = Batch{};
      lock.unlock();
      {
        std::lock_guard db_lock(db_mu);
        carry.Merge(std::move(unit));
        CommitCarry();
        if (full) {
          FullCheckpoint();
        } else if (commits_since_checkpoint >= kBackgroundCommitsPerCheckpoint ||
                   (!woken && commits_since_checkpoint > 0)) {
          // Passive: copies what it can without waiting for anyone.
          sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
          commits_since_checkpoint = 0;
        }
      }
      lock.lock();
      served = target;
      done.notify_all();
    }
  }

  // --- immediate mode's checkpointer ---------------------------------------------------------

  void StartCheckpointer() {
    checkpointer = std::thread([this] { RunCheckpointer(); });
  }

  void StopCheckpointer() {
    if (!checkpointer.joinable()) return;
    {
      std::lock_guard<std::mutex> lock(mu);
      stop = true;
    }
    cv.notify_one();
    checkpointer.join();
  }

  void RunCheckpointer() {
    sqlite3* conn = nullptr;
    if (OpenSqliteConnection(path, &conn) != SQLITE_OK) {
      sqlite3_close_v2(conn);
      return;
    }
    SqliteExec(conn, "PRAGMA wal_autocheckpoint=0");
    // A connection opens its file lazily; until it has read once it does not know the file is
    // in WAL mode, and its checkpoints do nothing at all.
    SqliteExec(conn, "SELECT count(*) FROM sqlite_master");
    std::unique_lock<std::mutex> lock(mu);
    while (!stop) {
      cv.wait_for(lock, kCheckpointInterval, [this] { return stop || checkpoint_soon; });
      if (stop) break;
      checkpoint_soon = false;
      lock.unlock();
      // Passive: copies what it can without waiting for the writer, never blocks a write.
      {
        std::lock_guard<std::mutex> ckpt(checkpoint_mu);
        sqlite3_wal_checkpoint_v2(conn, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
      }
      lock.lock();
    }
    lock.unlock();
    sqlite3_close_v2(conn);
  }
};

namespace {

bool IsGarbage(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_ERROR;
}

using ImplPtr = std::unique_ptr<SqlitePreferencesStore::Impl>;

// Sets up a store, waiting while another program holds it locked.
int SetupWaiting(ImplPtr& impl, const fs::path& path, DebugLog& log) {
  const auto deadline = std::chrono::steady_clock::now() + kBusyWait;
  while (true) {
    impl = std::make_unique<SqlitePreferencesStore::Impl>(path, log);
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

  ImplPtr impl;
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
    auto salvaged = std::move(impl->cache);
    if (!start_over("is damaged (integrity check failed)")) return nullptr;
    if (rc == SQLITE_OK) impl->Restore(std::move(salvaged));
  }
  std::error_code exists_ec;
  const int primary = rc & 0xff;
  if ((primary == SQLITE_CANTOPEN || primary == SQLITE_READONLY || primary == SQLITE_PERM) &&
      fs::is_regular_file(path, exists_ec)) {
    // The file is there and readable (checked above) but cannot be opened for writing (a
    // read-only disk or file): read it, and keep the game's changes in memory; writes report
    // write_failing().
    for (SqliteOpenMode mode : {SqliteOpenMode::ReadOnly, SqliteOpenMode::Immutable}) {
      auto read_only = std::make_unique<Impl>(path, log);
      read_only->mode = mode;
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
    if (impl && impl->db && sqlite3_errmsg(impl->db))
      reason += std::string(" (") + sqlite3_errmsg(impl->db) + ")";
    return refuse(reason);
  }
  if (impl->mode == SqliteOpenMode::Normal) {
    // The files of commits a crash left unwritten are written before anything reads them.
    impl->WriteUnwritten();
    impl->StartCheckpointer();
  }
  return std::unique_ptr<SqlitePreferencesStore>(new SqlitePreferencesStore(std::move(impl)));
}

SqlitePreferencesStore::SqlitePreferencesStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

SqlitePreferencesStore::~SqlitePreferencesStore() {
  // Nothing handed over is left behind, and no journal row outlives its written file. (The
  // observer may reach this store through its owner, which is already letting go of it.)
  impl_->observer = nullptr;
  Checkpoint();
  if (impl_->background) {
    impl_->StopWriter();
    impl_->background = false;
    impl_->DrainProblems();
  }
}

bool SqlitePreferencesStore::HasKey(std::string_view key) const { return impl_->Find(key) != nullptr; }

std::optional<PrefType> SqlitePreferencesStore::TypeOf(std::string_view key) const {
  const Entry* e = impl_->Find(key);
  if (!e) return std::nullopt;
  return e->type;
}

int32_t SqlitePreferencesStore::GetInt(std::string_view key) const {
  const Entry* e = impl_->Find(key);
  if (!e) return 0;
  if (e->type != PrefType::Int) {
    impl_->WrongType(key, e->type, PrefType::Int);
    return 0;
  }
  return e->i;
}

float SqlitePreferencesStore::GetFloat(std::string_view key) const {
  const Entry* e = impl_->Find(key);
  if (!e) return 0.0f;
  if (e->type != PrefType::Float) {
    impl_->WrongType(key, e->type, PrefType::Float);
    return 0.0f;
  }
  return e->f;
}

std::string SqlitePreferencesStore::GetString(std::string_view key) const {
  const Entry* e = impl_->Find(key);
  if (!e) return {};
  if (e->type != PrefType::Text) {
    impl_->WrongType(key, e->type, PrefType::Text);
    return {};
  }
  return e->s;
}

void SqlitePreferencesStore::SetInt(std::string_view key, int32_t value) {
  const Entry* old = impl_->Find(key);
  impl_->Write(key, PrefType::Int, [&](Entry& e) { e.i = value; },
               old && old->type == PrefType::Int && old->i == value);
}

void SqlitePreferencesStore::SetFloat(std::string_view key, float value) {
  const Entry* old = impl_->Find(key);
  impl_->Write(key, PrefType::Float, [&](Entry& e) { e.f = value; },
               old && old->type == PrefType::Float && FloatBits(old->f) == FloatBits(value));
}

void SqlitePreferencesStore::SetString(std::string_view key, std::string_view value) {
  const Entry* old = impl_->Find(key);
  impl_->Write(key, PrefType::Text, [&](Entry& e) { e.s.assign(value); },
               old && old->type == PrefType::Text && old->s == value);
}

void SqlitePreferencesStore::SetFloatLazily(std::string_view key, float value) {
  const Entry* old = impl_->Find(key);
  impl_->Write(key, PrefType::Float, [&](Entry& e) { e.f = value; },
               old && old->type == PrefType::Float && FloatBits(old->f) == FloatBits(value),
               /*lazily=*/true);
}

void SqlitePreferencesStore::DeleteKey(std::string_view key) {
  auto it = impl_->cache.find(key);
  if (it == impl_->cache.end() || !it->second.present) return;
  it->second.present = false;
  it->second.s.clear();
  impl_->MarkDirty(it->second);
  if (!impl_->background) impl_->CommitNow();
}

void SqlitePreferencesStore::DeleteAll() {
  impl_->cache.clear();
  impl_->dirty_count = 0;
  impl_->delete_all_pending = true;
  if (!impl_->background) impl_->CommitNow();
}

std::vector<std::string> SqlitePreferencesStore::Keys() const {
  std::vector<std::string> keys;
  keys.reserve(impl_->cache.size());
  for (const auto& [key, e] : impl_->cache)
    if (e.present) keys.push_back(key);
  std::sort(keys.begin(), keys.end());
  return keys;
}

bool SqlitePreferencesStore::write_failing() const {
  impl_->DrainProblems();
  return impl_->keys_failing;
}

void SqlitePreferencesStore::CommitChanges() {
  Impl& m = *impl_;
  if (!m.background) return m.CommitNow();
  m.DrainProblems();
  Batch unit = m.TakeObservedUnit(/*force=*/false);
  if (unit.empty()) return;
  {
    std::lock_guard lock(m.wmu);
    m.queued.Merge(std::move(unit));
    ++m.requested;
  }
  m.wake.notify_all();
}

void SqlitePreferencesStore::Checkpoint() {
  Impl& m = *impl_;
  if (!m.db) return;
  if (m.background) {
    m.HandOverAndWait(/*full=*/true);
    m.DrainProblems();
    return;
  }
  // Retry whatever a failed write left behind before making the file complete.
  m.CommitNow();
  m.WriteUnwritten();
  m.FullCheckpoint();
}

void SqlitePreferencesStore::StartBackgroundCommits() {
  Impl& m = *impl_;
  if (m.background || m.mode != SqliteOpenMode::Normal) return;
  m.CommitNow();
  m.StopCheckpointer();  // the writer checkpoints on its own connection
  m.StartWriter();
}

bool SqlitePreferencesStore::background_commits() const { return impl_->background; }

bool SqlitePreferencesStore::WaitForDisk() {
  Impl& m = *impl_;
  if (m.background) {
    m.HandOverAndWait(/*full=*/false);
    m.DrainProblems();
  } else {
    m.CommitNow();
    m.WriteUnwritten();
  }
  return !m.keys_failing && !m.files_failing;
}

bool SqlitePreferencesStore::ReplaceAll(
    const std::map<std::string, SavedValue>& keys,
    const std::map<std::string, std::optional<std::string>>& files, std::string* error) {
  Impl& m = *impl_;
  const std::string store_name = m.path.filename().string();
  for (const auto& [name, content] : files) {
    if (!IsJournalName(name, store_name)) {
      if (error) *error = "\"" + name + "\" is not a data file name";
      return false;
    }
  }
  // What the game has not saved yet goes first, so that a failure below leaves a whole save.
  if (!WaitForDisk()) {
    if (error) *error = "the current save cannot be written to " + m.dir.string();
    return false;
  }
  std::unique_lock<std::mutex> db_lock(m.db_mu, std::defer_lock);
  if (m.background) db_lock.lock();
  Batch unit;
  unit.delete_all = true;
  for (const auto& [key, v] : keys) {
    Entry e;
    e.type = v.type;
    e.i = v.i;
    e.f = v.f;
    e.s = v.text;
    unit.keys.emplace(key, std::move(e));
  }
  {
    std::lock_guard lock(m.held_mu);
    for (const auto& [name, content] : files) {
      HeldChange change{content, m.next_gen++};
      m.held.insert_or_assign(name, change);
      unit.files.emplace(name, std::move(change));
    }
  }
  const int rc = m.CommitBatch(unit);
  if (rc != SQLITE_OK) {
    std::lock_guard lock(m.held_mu);
    for (const auto& [name, change] : unit.files) {
      auto it = m.held.find(name);
      if (it != m.held.end() && it->second.gen == change.gen) m.held.erase(it);
    }
    if (error) *error = "cannot write " + m.path.string() + ": " + sqlite3_errstr(rc);
    return false;
  }
  m.cache.clear();
  m.dirty_count = 0;
  m.wrong_types.Clear();
  for (auto& [key, e] : unit.keys) m.cache.emplace(key, e);
  for (auto& [name, change] : unit.files) m.unwritten.insert_or_assign(name, std::move(change));
  m.WriteUnwritten();
  if (db_lock.owns_lock()) db_lock.unlock();
  m.DrainProblems();
  return true;
}

void SqlitePreferencesStore::StageFile(std::string_view name, std::optional<std::string> content) {
  impl_->staged.insert_or_assign(std::string(name), std::move(content));
  if (!impl_->background) impl_->CommitNow();
}

std::optional<std::optional<std::string>> SqlitePreferencesStore::HeldFile(
    std::string_view name) const {
  if (auto it = impl_->staged.find(name); it != impl_->staged.end()) return it->second;
  std::lock_guard lock(impl_->held_mu);
  if (auto it = impl_->held.find(name); it != impl_->held.end()) return it->second.content;
  return std::nullopt;
}

std::vector<std::string> SqlitePreferencesStore::HeldNames() const {
  std::set<std::string> names;
  for (const auto& [name, content] : impl_->staged) names.insert(name);
  {
    std::lock_guard lock(impl_->held_mu);
    for (const auto& [name, change] : impl_->held) names.insert(name);
  }
  return {names.begin(), names.end()};
}

bool SqlitePreferencesStore::FlushFiles() { return WaitForDisk(); }

bool SqlitePreferencesStore::files_failing() const {
  impl_->DrainProblems();
  return impl_->files_failing;
}

uint64_t SqlitePreferencesStore::commits() const { return impl_->commits.load(); }

void SqlitePreferencesStore::SetUnitObserver(UnitObserver observer) {
  impl_->observer = std::move(observer);
}

}  // namespace platform
