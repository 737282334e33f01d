// The yardstick for a whole headless run on an existing save: a process that does only what any
// start of such a save must, opening the SQLite store and reading every row of it, and reading
// every data file of the save into memory, then exits without writing. bench/report.py runs it
// in turn with `tapkitchen --headless` on the same save and compares spawn-to-exit times.
//
//   bare_headless DATA_DIR
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bare_headless DATA_DIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  sqlite3* db = nullptr;
  const std::string store = (dir / "prefs.sqlite3").string();
  if (sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "bare_headless: %s: %s\n", store.c_str(), sqlite3_errmsg(db));
    sqlite3_close(db);
    return 1;
  }
  std::size_t cells = 0;
  sqlite3_stmt* tables = nullptr;
  sqlite3_prepare_v2(db, "SELECT name FROM sqlite_schema WHERE type = 'table'", -1, &tables, nullptr);
  while (tables && sqlite3_step(tables) == SQLITE_ROW) {
    std::string sql = "SELECT * FROM \"";
    sql += reinterpret_cast<const char*>(sqlite3_column_text(tables, 0));
    sql += "\"";
    sqlite3_stmt* rows = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &rows, nullptr) != SQLITE_OK) continue;
    while (sqlite3_step(rows) == SQLITE_ROW)
      for (int c = 0; c < sqlite3_column_count(rows); ++c) cells += sqlite3_column_bytes(rows, c) > 0;
    sqlite3_finalize(rows);
  }
  sqlite3_finalize(tables);
  sqlite3_close(db);

  std::size_t bytes = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    bytes += text.size();
  }
  std::printf("bare_headless: %zu cells, %zu bytes of files\n", cells, bytes);
  return 0;
}
