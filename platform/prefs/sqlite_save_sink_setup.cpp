// The opening side of SqliteSaveSink: the connection set up, the keys and the journal read,
// the checks that tell a damaged file from a good one.
#include <algorithm>
#include <cstring>

#include "platform/log/debug_log.h"
#include "platform/prefs/sqlite_save_sink.h"
#include "platform/storage/data_directory.h"
#include "platform/storage/data_directory_lock.h"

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

float BitsFloat(uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// Names a journal row may write: a plain name beside the store that is not one of its own files.
bool IsJournalName(std::string_view name, std::string_view store_name) {
  return DataDirectory::IsPlainName(name) && name[0] != '.' &&
         name.substr(0, store_name.size()) != store_name &&
         name != DataDirectoryLock::kFileName;
}

}  // namespace

// Creates the tables, prepares the statements, loads every key and the journal.
int SqliteSaveSink::Setup() {
  int rc = OpenSqliteConnection(path_, &db_, mode_);
  if (rc != SQLITE_OK) return rc;
  if (mode_ != SqliteOpenMode::Normal) {
    // Nothing to set up on a file that cannot be written: prepare and read.
    rc = PrepareStatements();
    if (rc == SQLITE_OK) rc = LoadKeys();
    return rc == SQLITE_OK ? LoadJournal() : rc;
  }
  SqliteExec(db_, ("PRAGMA page_size=" + std::to_string(kPageSize)).c_str());  // new files only
  // journal_mode is the first statement that reads the file: garbage shows up here.
  sqlite3_stmt* st = nullptr;
  rc = sqlite3_prepare_v2(db_, "PRAGMA journal_mode=WAL", -1, &st, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
      const unsigned char* journal = sqlite3_column_text(st, 0);
      if (!journal || std::strcmp(reinterpret_cast<const char*>(journal), "wal") != 0)
        log_.Warn("Prefs: " + path_.string() + " is not in WAL mode (read-only?)");
      rc = SQLITE_OK;
    }
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_OK) return rc;
  // The write-ahead log and its shared memory stay beside the store when it closes (empty after
  // the quit's checkpoint): making both files again at every start costs two new inodes, a
  // directory sync and a synced header, several times what the rest of opening does.
  int persist = 1;
  sqlite3_file_control(db_, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
  SqliteExec(db_, "PRAGMA synchronous=NORMAL");
  SqliteExec(db_, "PRAGMA wal_autocheckpoint=0");
  // After the pragma, which sets a hook of its own: every commit, by any path, is seen here.
  sqlite3_wal_hook(
      db_,
      [](void* self, sqlite3*, const char*, int) {
        static_cast<SqliteSaveSink*>(self)->wal_empty_ = false;
        return SQLITE_OK;
      },
      this);
  // Once checkpointed, a WAL that grew large (a burst of writes) is cut back to this size.
  SqliteExec(db_, "PRAGMA journal_size_limit=4194304");
  rc = sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK && rc != SQLITE_READONLY) return rc;
  rc = PrepareStatements();
  if (rc != SQLITE_OK) return rc;
  rc = LoadKeys();
  return rc == SQLITE_OK ? LoadJournal() : rc;
}

int SqliteSaveSink::PrepareStatements() {
  if (!upsert_.Prepare(db_, "INSERT OR REPLACE INTO prefs(key, type, ivalue, fvalue, tvalue) "
                          "VALUES(?1, ?2, ?3, ?4, ?5)") ||
      !remove_.Prepare(db_, "DELETE FROM prefs WHERE key = ?1") ||
      !remove_all_.Prepare(db_, "DELETE FROM prefs") ||
      !begin_.Prepare(db_, "BEGIN IMMEDIATE") || !commit_.Prepare(db_, "COMMIT") ||
      !rollback_.Prepare(db_, "ROLLBACK"))
    return sqlite3_errcode(db_) == SQLITE_OK ? SQLITE_ERROR : sqlite3_errcode(db_);
  // A store made before the journal existed and opened read-only has no save_files table:
  // it then simply has no journal.
  file_put_.Prepare(db_, "INSERT OR REPLACE INTO save_files(name, gen, content) VALUES(?1, ?2, ?3)");
  file_delete_.Prepare(db_, "DELETE FROM save_files WHERE name = ?1 AND gen = ?2");
  return SQLITE_OK;
}

int SqliteSaveSink::LoadKeys() {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db_, "SELECT key, type, ivalue, fvalue, tvalue FROM prefs", -1, &st,
                              nullptr);
  if (rc != SQLITE_OK) return rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    const unsigned char* k = sqlite3_column_text(st, 0);
    if (!k) continue;
    SavedValue e;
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
        if (t) e.text.assign(reinterpret_cast<const char*>(t),
                          static_cast<std::size_t>(sqlite3_column_bytes(st, 4)));
        break;
      }
      default:
        log_.Warn(std::string("Prefs: key \"") + reinterpret_cast<const char*>(k) +
                 "\" has an unknown type and is ignored");
        continue;
    }
    loaded_keys_.emplace_back(std::string(reinterpret_cast<const char*>(k),
                                          static_cast<std::size_t>(sqlite3_column_bytes(st, 0))),
                              std::move(e));
  }
  sqlite3_finalize(st);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// What a crash left in the journal: committed file contents that may not be in their files.
// They are held (reads see them) and written before the store is handed out.
int SqliteSaveSink::LoadJournal() {
  if (!file_put_.get()) return SQLITE_OK;
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db_, "SELECT name, gen, content FROM save_files", -1, &st, nullptr);
  if (rc != SQLITE_OK) return rc;
  const std::string store_name = path_.filename().string();
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    const unsigned char* n = sqlite3_column_text(st, 0);
    const std::string name = n ? std::string(reinterpret_cast<const char*>(n),
                                             static_cast<std::size_t>(sqlite3_column_bytes(st, 0)))
                               : std::string();
    const auto gen = static_cast<uint64_t>(sqlite3_column_int64(st, 1));
    if (!IsJournalName(name, store_name)) {
      log_.Warn("Prefs: the journal names \"" + name + "\", not a data file; ignored");
      continue;
    }
    HeldFileChange change;
    change.gen = gen;
    if (sqlite3_column_type(st, 2) != SQLITE_NULL) {
      const void* blob = sqlite3_column_blob(st, 2);
      change.content.emplace(static_cast<const char*>(blob),
                             static_cast<std::size_t>(sqlite3_column_bytes(st, 2)));
    }
    unwritten_[name] = std::move(change);
  }
  sqlite3_finalize(st);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// A quick structural check of the whole file (a few milliseconds for the game's store):
// SQLITE_OK, SQLITE_CORRUPT when it finds damage, or the code that stopped it (busy).
int SqliteSaveSink::CheckIntact() {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check(1)", -1, &st, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
      const unsigned char* t = sqlite3_column_text(st, 0);
      rc = t && std::strcmp(reinterpret_cast<const char*>(t), "ok") == 0 ? SQLITE_OK
                                                                        : SQLITE_CORRUPT;
    }
  }
  sqlite3_finalize(st);
  if (rc == SQLITE_OK && mode_ == SqliteOpenMode::Normal) rc = ProbeWrite();
  return rc;
}

// A file can pass the check and still refuse every write: a table made with other columns or
// constraints, a trigger that aborts, a damaged page only a write reaches. One trial row in
// each table, undone at once (nothing reaches the disk), tells before the game relies on it.
// SQLITE_CORRUPT when the store cannot take a write; a busy or read-only file says so; a
// disk or memory error is not the file's fault and is left to the game's retries.
int SqliteSaveSink::ProbeWrite() {
  int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return IsBusy(rc) || (rc & 0xff) == SQLITE_READONLY ? rc : SQLITE_OK;
  rc = sqlite3_exec(db_,
                    "INSERT OR REPLACE INTO prefs(key, type, ivalue, fvalue, tvalue) "
                    "VALUES(' write probe', 2, 0, 0.0, ' write probe');"
                    "INSERT OR REPLACE INTO save_files(name, gen, content) "
                    "VALUES(' write probe', 0, x'00')",
                    nullptr, nullptr, nullptr);
  sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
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
// ones. VACUUM cannot change the page size of a WAL file, so it runs under a rollback_ journal
// (crash-safe as any transaction); nothing else has the file open yet.
// True when the file was rewritten.
bool SqliteSaveSink::ShrinkPages() {
  sqlite3_stmt* st = nullptr;
  int page = kPageSize;
  if (sqlite3_prepare_v2(db_, "PRAGMA page_size", -1, &st, nullptr) == SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW)
    page = sqlite3_column_int(st, 0);
  sqlite3_finalize(st);
  if (page == kPageSize) return false;
  const bool ok = SqliteExec(db_, "PRAGMA journal_mode=DELETE") &&
                  SqliteExec(db_, ("PRAGMA page_size=" + std::to_string(kPageSize)).c_str()) &&
                  SqliteExec(db_, "VACUUM");
  SqliteExec(db_, "PRAGMA journal_mode=WAL");
  if (!ok)
    log_.Warn("Prefs: " + path_.string() + " keeps its " + std::to_string(page) +
             "-byte pages (" + sqlite3_errmsg(db_) + ")");
  return true;
}

void SqliteSaveSink::Close() {
  for (SqliteStatement* st : {&upsert_, &remove_, &remove_all_, &begin_, &commit_, &rollback_,
                              &file_put_, &file_delete_})
    st->Finalize();
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
  loaded_keys_.clear();
}

std::vector<std::pair<std::string, HeldFileChange>> SqliteSaveSink::LoadedFiles() const {
  return {unwritten_.begin(), unwritten_.end()};
}

bool SqliteSaveSink::TakesFileName(std::string_view name) const {
  return IsJournalName(name, path_.filename().string());
}

}  // namespace platform
