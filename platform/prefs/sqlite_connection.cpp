#include "platform/prefs/sqlite_connection.h"

#include <string_view>

namespace platform {

namespace {

std::string FileUri(const std::filesystem::path& path, const char* query) {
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

}  // namespace

int OpenSqliteConnection(const std::filesystem::path& path, sqlite3** db, SqliteOpenMode mode) {
  int rc;
  // NOFOLLOW: the store is never reached through a symbolic link (Open refuses one; this keeps
  // a link planted later from redirecting the writes).
  if (mode == SqliteOpenMode::Normal)
    rc = sqlite3_open_v2(path.c_str(), db,
                         SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX |
                             SQLITE_OPEN_NOFOLLOW,
                         nullptr);
  else
    rc = sqlite3_open_v2(
        FileUri(path, mode == SqliteOpenMode::Immutable ? "?immutable=1" : "").c_str(), db,
        SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW,
        nullptr);
  if (rc != SQLITE_OK) return rc;
  sqlite3_extended_result_codes(*db, 1);
  sqlite3_busy_timeout(*db, 2000);
  return SQLITE_OK;
}

StoreFileError LastStoreFileError(sqlite3* db) {
  StoreFileError found;
  if (!db) return found;
  int error = 0;
  if (sqlite3_file_control(db, "main", SQLITE_FCNTL_LAST_ERRNO, &error) == SQLITE_OK && error != 0) {
    found.error = error;
    return found;
  }
  // The write-ahead log (or the rollback journal) is a file of its own, asked directly.
  sqlite3_file* journal = nullptr;
  if (sqlite3_file_control(db, "main", SQLITE_FCNTL_JOURNAL_POINTER, &journal) != SQLITE_OK ||
      !journal || !journal->pMethods || !journal->pMethods->xFileControl)
    return found;
  error = 0;
  if (journal->pMethods->xFileControl(journal, SQLITE_FCNTL_LAST_ERRNO, &error) == SQLITE_OK &&
      error != 0) {
    found.error = error;
    found.suffix = "-journal";
    sqlite3_stmt* st = nullptr;  // the mode as the connection holds it: no read of the file
    if (sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
      const unsigned char* mode = sqlite3_column_text(st, 0);
      if (mode && std::string_view(reinterpret_cast<const char*>(mode)) == "wal") found.suffix = "-wal";
    }
    sqlite3_finalize(st);
  }
  return found;
}

}  // namespace platform
