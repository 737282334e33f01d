#include "platform/prefs/sqlite_connection.h"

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

}  // namespace platform
