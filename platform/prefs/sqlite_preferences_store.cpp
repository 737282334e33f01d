#include "platform/prefs/sqlite_preferences_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_set>

#include "platform/log/debug_log.h"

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
    ") WITHOUT ROWID";

// Passive checkpoints run this often, or sooner after this many writes.
constexpr auto kCheckpointInterval = std::chrono::seconds(2);
constexpr uint64_t kWritesPerCheckpoint = 1000;

const char* TypeName(PrefType t) {
  switch (t) {
    case PrefType::Int: return "int";
    case PrefType::Float: return "float";
    case PrefType::Text: return "text";
  }
  return "?";
}

struct StringHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept {
    return std::hash<std::string_view>{}(s);
  }
};

struct Entry {
  PrefType type = PrefType::Int;
  bool present = true;  // false: deleted, the deletion not yet on disk
  bool dirty = false;   // the value in memory is not yet on disk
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

class Statement {
 public:
  Statement() = default;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement() { sqlite3_finalize(stmt_); }
  bool Prepare(sqlite3* db, const char* sql) {
    return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) == SQLITE_OK;
  }
  sqlite3_stmt* get() const { return stmt_; }
  void Finalize() {
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

bool Exec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Opens a connection and sets it up as every connection to the store is: WAL, NORMAL sync, no
// automatic checkpoints, a busy timeout for the moments when the other connection holds a lock.
//
// A store on a read-only disk is still read: first as a read-only connection (which needs the
// -wal and -shm files of an unclean close to be there already), then as an immutable file (a
// cleanly closed store has no -wal, so the file alone is the whole store).
enum class OpenMode { Normal, ReadOnly, Immutable };

std::string FileUri(const fs::path& path, const char* query) {
  std::string uri = "file:";
  for (char c : path.string()) {
    if (c == '%' || c == '?' || c == '#') {
      static const char* hex = "0123456789ABCDEF";
      uri += '%';
      uri += hex[(static_cast<unsigned char>(c) >> 4) & 0xf];
      uri += hex[static_cast<unsigned char>(c) & 0xf];
    } else {
      uri += c;
    }
  }
  return uri + query;
}

int OpenConnection(const fs::path& path, sqlite3** db, OpenMode mode = OpenMode::Normal) {
  int rc;
  if (mode == OpenMode::Normal)
    rc = sqlite3_open_v2(path.c_str(), db,
                         SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  else
    rc = sqlite3_open_v2(FileUri(path, mode == OpenMode::Immutable ? "?immutable=1" : "").c_str(),
                         db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) return rc;
  sqlite3_extended_result_codes(*db, 1);
  sqlite3_busy_timeout(*db, 2000);
  return SQLITE_OK;
}

}  // namespace

struct SqlitePreferencesStore::Impl {
  Impl(fs::path p, DebugLog& l) : path(std::move(p)), log(l) {}
  ~Impl() {
    StopCheckpointer();
    Close();
  }

  fs::path path;
  DebugLog& log;
  OpenMode mode = OpenMode::Normal;
  sqlite3* db = nullptr;
  Statement upsert, remove, remove_all, begin, commit, rollback;

  std::unordered_map<std::string, Entry, StringHash, std::equal_to<>> cache;
  mutable std::unordered_set<std::string> wrong_type_logged;  // key + '\0' + type asked
  std::size_t dirty_count = 0;    // entries with dirty set
  bool delete_all_pending = false;
  bool failing = false;
  uint64_t writes = 0;

  // Background passive checkpoints on a connection of their own.
  std::thread checkpointer;
  std::mutex mu;
  // Held around every checkpoint. SQLite refuses a second checkpoint while one runs (SQLITE_BUSY
  // at once, no busy handler), so the full one at pause and quit waits here for a passive one.
  std::mutex checkpoint_mu;
  std::condition_variable cv;
  bool stop = false;
  bool checkpoint_soon = false;

  // --- opening ---------------------------------------------------------------------------

  // Creates the table, prepares the statements and loads every key. The sqlite result code of
  // the first failure, SQLITE_OK when the store is ready.
  int Setup() {
    int rc = OpenConnection(path, &db, mode);
    if (rc != SQLITE_OK) return rc;
    if (mode != OpenMode::Normal) {
      // Nothing to set up on a file that cannot be written: prepare and read.
      rc = PrepareStatements();
      return rc == SQLITE_OK ? Load() : rc;
    }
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
    Exec(db, "PRAGMA synchronous=NORMAL");
    Exec(db, "PRAGMA wal_autocheckpoint=0");
    // Once checkpointed, a WAL that grew large (a burst of writes) is cut back to this size.
    Exec(db, "PRAGMA journal_size_limit=4194304");
    rc = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK && rc != SQLITE_READONLY) return rc;
    rc = PrepareStatements();
    if (rc != SQLITE_OK) return rc;
    return Load();
  }

  int PrepareStatements() {
    if (!upsert.Prepare(db, "INSERT OR REPLACE INTO prefs(key, type, ivalue, fvalue, tvalue) "
                            "VALUES(?1, ?2, ?3, ?4, ?5)") ||
        !remove.Prepare(db, "DELETE FROM prefs WHERE key = ?1") ||
        !remove_all.Prepare(db, "DELETE FROM prefs") ||
        !begin.Prepare(db, "BEGIN IMMEDIATE") || !commit.Prepare(db, "COMMIT") ||
        !rollback.Prepare(db, "ROLLBACK"))
      return sqlite3_errcode(db) == SQLITE_OK ? SQLITE_ERROR : sqlite3_errcode(db);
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

  // A quick structural check of the whole file (a few milliseconds for the game's store).
  bool Intact() {
    sqlite3_stmt* st = nullptr;
    bool ok = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &st, nullptr) == SQLITE_OK &&
              sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0) &&
              std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok") == 0;
    sqlite3_finalize(st);
    return ok;
  }

  // Puts keys read from a damaged file into this (new) store and writes them in one transaction.
  void Restore(std::unordered_map<std::string, Entry, StringHash, std::equal_to<>> entries) {
    for (auto& [key, e] : entries) {
      if (!e.present) continue;
      e.dirty = false;
      Entry& slot = Slot(key);
      slot = std::move(e);
      MarkDirty(slot);
    }
    Flush({});
  }

  void Close() {
    for (Statement* st : {&upsert, &remove, &remove_all, &begin, &commit, &rollback}) st->Finalize();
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

  // Once per key and type asked until the key is written again: a component that reads a key
  // every frame must not repeat the line.
  void WrongType(std::string_view key, PrefType stored, PrefType asked) const {
    if (!wrong_type_logged.insert(std::string(key) + '\0' + TypeName(asked)).second) return;
    log.Warn("Prefs: key \"" + std::string(key) + "\" holds " + TypeName(stored) +
             ", read as " + TypeName(asked) + "; gave " + TypeName(asked) + " zero");
  }

  // --- writing ---------------------------------------------------------------------------

  Entry& Slot(std::string_view key) {
    if (!wrong_type_logged.empty()) {
      for (PrefType t : {PrefType::Int, PrefType::Float, PrefType::Text})
        wrong_type_logged.erase(std::string(key) + '\0' + TypeName(t));
    }
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.emplace(std::string(key), Entry{}).first;
    return it->second;
  }

  void MarkDirty(Entry& e) {
    if (!e.dirty) {
      e.dirty = true;
      ++dirty_count;
    }
  }

  bool StepReset(sqlite3_stmt* st, int& rc) {
    rc = sqlite3_step(st);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return rc == SQLITE_DONE;
  }

  bool WriteEntry(const std::string& key, const Entry& e, int& rc) {
    if (!e.present) {
      sqlite3_stmt* st = remove.get();
      sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      return StepReset(st, rc);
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
    return StepReset(st, rc);
  }

  void Clean(std::unordered_map<std::string, Entry, StringHash, std::equal_to<>>::iterator it) {
    if (!it->second.dirty) return;
    it->second.dirty = false;
    --dirty_count;
    if (!it->second.present) cache.erase(it);
  }

  // Puts every unsaved change on disk. With one change and nothing left over from a failure
  // this is one autocommitted statement; otherwise one transaction carries all of them.
  void Flush(std::string_view just_written) {
    if (!db) return Failed(SQLITE_CANTOPEN);
    int rc = SQLITE_OK;
    if (dirty_count == 1 && !delete_all_pending) {
      auto it = cache.find(just_written);
      if (it != cache.end() && it->second.dirty) {
        if (!WriteEntry(it->first, it->second, rc)) return Failed(rc);
        Clean(it);
        Succeeded();
        return;
      }
    }
    if (dirty_count == 0 && !delete_all_pending) return;
    int ignored;
    if (!StepReset(begin.get(), rc)) return Failed(rc);
    if (delete_all_pending && !StepReset(remove_all.get(), rc)) {
      StepReset(rollback.get(), ignored);
      return Failed(rc);
    }
    for (auto& [key, e] : cache) {
      if (!e.dirty) continue;
      if (!WriteEntry(key, e, rc)) {
        StepReset(rollback.get(), ignored);
        return Failed(rc);
      }
    }
    if (!StepReset(commit.get(), rc)) {
      StepReset(rollback.get(), ignored);
      return Failed(rc);
    }
    delete_all_pending = false;
    for (auto it = cache.begin(); it != cache.end();) {
      auto next = std::next(it);
      Clean(it);
      it = next;
    }
    Succeeded();
  }

  void Failed(int rc) {
    if (!failing) {
      log.Warn("Prefs: cannot write " + path.string() + " (" + sqlite3_errstr(rc) +
               "); changes are kept in memory and written at the next change");
    }
    failing = true;
  }

  void Succeeded() {
    if (failing) log.Warn("Prefs: writing " + path.string() + " works again; unsaved changes written");
    failing = false;
    if (++writes % kWritesPerCheckpoint == 0) {
      std::lock_guard<std::mutex> lock(mu);
      checkpoint_soon = true;
      cv.notify_one();
    }
  }

  // --- checkpoints -----------------------------------------------------------------------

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
    if (OpenConnection(path, &conn) != SQLITE_OK) {
      sqlite3_close_v2(conn);
      return;
    }
    Exec(conn, "PRAGMA wal_autocheckpoint=0");
    // A connection opens its file lazily; until it has read once it does not know the file is
    // in WAL mode, and its checkpoints do nothing at all.
    Exec(conn, "SELECT count(*) FROM sqlite_master");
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

void MoveAsideFile(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  if (fs::exists(from, ec)) fs::rename(from, to, ec);
}

}  // namespace

std::unique_ptr<SqlitePreferencesStore> SqlitePreferencesStore::Open(const fs::path& path,
                                                                     DebugLog& log,
                                                                     std::string* error) {
  auto impl = std::make_unique<Impl>(path, log);
  int rc = impl->Setup();
  // Keeps the damaged file for inspection and starts a new store in its place.
  auto start_over = [&](const std::string& reason) {
    impl->Close();
    fs::path aside = path;
    aside += ".corrupt";
    MoveAsideFile(path, aside);
    fs::path wal = path, wal_aside = path;
    wal += "-wal";
    wal_aside += ".corrupt-wal";
    MoveAsideFile(wal, wal_aside);
    fs::path shm = path;
    shm += "-shm";
    std::error_code ec;
    fs::remove(shm, ec);
    log.Warn("Prefs: " + path.string() + " " + reason + "; moved aside as " +
             aside.filename().string() + ", starting a new one");
    impl = std::make_unique<Impl>(path, log);
    rc = impl->Setup();
  };
  if (rc != SQLITE_OK && IsGarbage(rc)) {
    start_over(std::string("is not a preferences store (") + sqlite3_errstr(rc) + ")");
  } else if ((rc & 0xff) == SQLITE_NOMEM || (rc == SQLITE_OK && !impl->Intact())) {
    // A damaged file can read well and still refuse every write ("malformed"): the game would
    // then play from memory for ever. A damaged row can also claim a size that cannot be
    // allocated, which SQLite reports as out of memory (the store itself needs a few KiB). Keep
    // what could be read and write it into a new store.
    auto salvaged = std::move(impl->cache);
    start_over("is damaged (integrity check failed)");
    if (rc == SQLITE_OK) impl->Restore(std::move(salvaged));
  }
  std::error_code exists_ec;
  const int primary = rc & 0xff;
  if ((primary == SQLITE_CANTOPEN || primary == SQLITE_READONLY || primary == SQLITE_PERM) &&
      fs::is_regular_file(path, exists_ec)) {
    // The file is there but cannot be opened for writing (a read-only disk): read it, and keep
    // the game's changes in memory; writes report write_failing().
    for (OpenMode mode : {OpenMode::ReadOnly, OpenMode::Immutable}) {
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
  if (rc != SQLITE_OK && fs::is_regular_file(path, exists_ec)) {
    // Neither writable nor readable (a damaged header can claim a newer format): a file of no
    // use is set aside like garbage, so the game still gets a store where the disk allows one.
    start_over(std::string("cannot be used (") + sqlite3_errstr(rc) + ")");
  }
  if (rc != SQLITE_OK) {
    std::string why = "cannot open " + path.string() + ": " + sqlite3_errstr(rc);
    if (impl->db && sqlite3_errmsg(impl->db)) why += std::string(" (") + sqlite3_errmsg(impl->db) + ")";
    log.Error("Prefs: " + why);
    if (error) *error = why;
    return nullptr;
  }
  if (impl->mode == OpenMode::Normal) impl->StartCheckpointer();
  return std::unique_ptr<SqlitePreferencesStore>(new SqlitePreferencesStore(std::move(impl)));
}

SqlitePreferencesStore::SqlitePreferencesStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

SqlitePreferencesStore::~SqlitePreferencesStore() = default;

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
  Entry& e = impl_->Slot(key);
  e.present = true;
  e.type = PrefType::Int;
  e.i = value;
  e.s.clear();
  impl_->MarkDirty(e);
  impl_->Flush(key);
}

void SqlitePreferencesStore::SetFloat(std::string_view key, float value) {
  Entry& e = impl_->Slot(key);
  e.present = true;
  e.type = PrefType::Float;
  e.f = value;
  e.s.clear();
  impl_->MarkDirty(e);
  impl_->Flush(key);
}

void SqlitePreferencesStore::SetString(std::string_view key, std::string_view value) {
  Entry& e = impl_->Slot(key);
  e.present = true;
  e.type = PrefType::Text;
  e.s.assign(value);
  impl_->MarkDirty(e);
  impl_->Flush(key);
}

void SqlitePreferencesStore::DeleteKey(std::string_view key) {
  auto it = impl_->cache.find(key);
  if (it == impl_->cache.end() || !it->second.present) return;
  it->second.present = false;
  it->second.s.clear();
  impl_->MarkDirty(it->second);
  impl_->Flush(key);
}

void SqlitePreferencesStore::DeleteAll() {
  impl_->cache.clear();
  impl_->dirty_count = 0;
  impl_->delete_all_pending = true;
  impl_->Flush({});
}

std::vector<std::string> SqlitePreferencesStore::Keys() const {
  std::vector<std::string> keys;
  keys.reserve(impl_->cache.size());
  for (const auto& [key, e] : impl_->cache)
    if (e.present) keys.push_back(key);
  std::sort(keys.begin(), keys.end());
  return keys;
}

bool SqlitePreferencesStore::write_failing() const { return impl_->failing; }

void SqlitePreferencesStore::Checkpoint() {
  if (!impl_->db) return;
  if (impl_->mode != OpenMode::Normal) {
    // Still try the unsaved changes: they fail until the disk takes writes, and say so.
    if (impl_->dirty_count > 0 || impl_->delete_all_pending) impl_->Flush({});
    return;
  }
  // Retry whatever a failed write left behind before making the file complete.
  if (impl_->dirty_count > 0 || impl_->delete_all_pending) impl_->Flush({});
  std::lock_guard<std::mutex> ckpt(impl_->checkpoint_mu);
  // A full checkpoint needs every reader gone; on a loaded machine a reader can outlast the busy
  // timeout, so try a few times before leaving the changes in the write-ahead log.
  int rc = SQLITE_OK;
  for (int attempt = 0; attempt < 5; ++attempt) {
    rc = sqlite3_wal_checkpoint_v2(impl_->db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    const int primary = rc & 0xff;
    if (primary != SQLITE_BUSY && primary != SQLITE_LOCKED) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (rc != SQLITE_OK)
    impl_->log.Warn("Prefs: full checkpoint of " + impl_->path.string() + " failed (" +
                    sqlite3_errstr(rc) + "); the write-ahead log keeps the changes");
}

}  // namespace platform
