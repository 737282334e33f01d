// Small helpers around one SQLite connection of the preferences store: a prepared statement
// that finalises itself, and opening a connection set up as every connection to the store is.
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <string>

namespace platform {

class SqliteStatement {
 public:
  SqliteStatement() = default;
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;
  ~SqliteStatement() { sqlite3_finalize(stmt_); }
  bool Prepare(sqlite3* db, const char* sql) {
    return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) == SQLITE_OK;
  }
  sqlite3_stmt* get() const { return stmt_; }
  void Finalize() {
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
  }
  // Runs the statement to its end and makes it ready again; true when it is done.
  bool Run(int& rc) {
    rc = sqlite3_step(stmt_);
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    return rc == SQLITE_DONE;
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

inline bool SqliteExec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// A store on a read-only disk is still read: first as a read-only connection (which needs the
// -wal and -shm files of an unclean close to be there already), then as an immutable file (a
// cleanly closed store has no -wal, so the file alone is the whole store).
enum class SqliteOpenMode { Normal, ReadOnly, Immutable };

// Opens a connection with extended result codes and a busy timeout for the moments when another
// connection holds a lock. The SQLite result code.
int OpenSqliteConnection(const std::filesystem::path& path, sqlite3** db,
                         SqliteOpenMode mode = SqliteOpenMode::Normal);

// The system error a file of the store last met on this connection: errno (0 for none) and the
// suffix of the file that met it ("" for the store itself, "-wal" or "-journal"). SQLite folds a
// read that failed into its answers: an integrity check reports the page it could not get as a
// finding, and an I/O error on a read comes back as "malformed". A file that met a system error
// was not read, so what SQLite says of it is no finding about its content.
struct StoreFileError {
  int error = 0;
  const char* suffix = "";
};
StoreFileError LastStoreFileError(sqlite3* db);

// True for the codes of a lock held by someone else: the file is fine, only busy.
inline bool IsBusy(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

}  // namespace platform
