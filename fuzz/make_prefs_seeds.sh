#!/usr/bin/env bash
# Makes the seed files of fuzz_prefs_store (corpus/fuzz_prefs_store/) with the sqlite3 shell:
# stores as the game writes them, and stores holding values the game never writes. Run it again
# only when the store's table changes; the seeds are committed.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/corpus/fuzz_prefs_store"
schema="CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL,
  ivalue INTEGER, fvalue REAL, tvalue TEXT) WITHOUT ROWID;"
make() {  # make NAME SQL: a small WAL-mode store, checkpointed into the one file
  rm -f "$1" "$1-wal" "$1-shm"
  sqlite3 "$1" "PRAGMA page_size=512; PRAGMA journal_mode=WAL; $schema $2" >/dev/null
}
make game "INSERT INTO prefs VALUES
  ('Lang', 2, NULL, NULL, 'en'), ('Money', 1, 1120403456, 100.0, NULL),
  ('HatLevel', 0, 3, NULL, NULL), ('ProdHp', 1, 1092616192, 10.0, NULL),
  ('Weapon0Lvl', 0, 2, NULL, NULL), ('LastSession', 2, NULL, NULL, '2026-06-01 12:00:00 +0300');"
make odd "INSERT INTO prefs VALUES
  ('Lang', 2, NULL, NULL, 'de'), ('Money', 1, 2143289344, NULL, NULL),
  ('ClickStrength', 1, 2139095040, NULL, NULL), ('ProdHp', 1, NULL, 1e300, NULL),
  ('HatLevel', 0, 99999999999, NULL, NULL), ('ProdToShow', 0, -7, NULL, NULL),
  ('Weapon0Lvl', 0, 'x', NULL, NULL), ('Helper0Lvl', 7, 1, 1.0, '1'),
  ('', 2, NULL, NULL, NULL), ('HatLevelExp', 2, NULL, NULL, 'NaN');"
rm -f empty; sqlite3 empty "PRAGMA page_size=512; PRAGMA journal_mode=WAL; CREATE TABLE t(x);" >/dev/null
rm -f other; sqlite3 other "PRAGMA page_size=512; CREATE TABLE prefs(key TEXT, value);
  INSERT INTO prefs VALUES ('Money', 5);" >/dev/null
printf 'not a store at all' > text
