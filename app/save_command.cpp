/*
 * Runs one save action of the command line on a data directory: list the backups, export, import
 * or restore. RunSaveCommand prepares the directory, then takes its lock, and only then looks at
 * backups or the store; the lock is held until it returns. Listing needs just the shelf, while the
 * other actions go through a SaveKeeper set up over the store and the files. Success prints to
 * `out` and returns 0; a failure prints one line to `err`, starting with the command itself, and
 * returns 2.
 */
#include "app/save_command.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

#include "game/data/keys.h"
#include "game/data/save_check.h"
#include "platform/log/debug_log.h"
#include "platform/prefs/sqlite_preferences_store.h"
#include "platform/save/backup_shelf.h"
#include "platform/save/directory_save_access.h"
#include "platform/save/save_keeper.h"
#include "platform/storage/data_directory.h"
#include "platform/storage/data_directory_lock.h"
#include "platform/text/number_format.h"
#include "platform/time/clock.h"

namespace app {

namespace {

// One row of the listing: the keys a player recognises a save by.
std::string Describe(const platform::BackupEntry& entry) {
  // snprintf cuts a row that does not fit, so a very long problem text loses its end instead of
  // overrunning the buffer.
  char row[256];
  // An entry without an archive has no save to read, so its row ends with the problem. Everything
  // below relies on this return, because it dereferences the archive.
  if (!entry.archive) {
    std::snprintf(row, sizeof row, "%6lld  %s: %s", static_cast<long long>(entry.id),
                  entry.unreadable ? "unreadable" : "damaged", entry.problem.c_str());
    return row;
  }
  const platform::SaveSnapshot& save = entry.archive->save;
  // A missing key and a key of another type both show as "-", which keeps the columns in place.
  auto int_key = [&](const char* name) {
    const platform::SavedKey* k = save.FindKey(name);
    return k && k->type == platform::PrefType::Int ? std::to_string(k->int_value) : std::string("-");
  };
  auto float_key = [&](const char* name) {
    const platform::SavedKey* k = save.FindKey(name);
    return k && k->type == platform::PrefType::Float
               ? platform::FormatGeneral(platform::RoundHalfEven(k->float_value))
               : std::string("-");
  };
  // The widths are those of the heading in ListBackups; change both together. The strings made by
  // int_key and float_key are temporaries, but they live until this call ends, so their c_str()
  // pointers stay valid for it.
  std::snprintf(row, sizeof row, "%6lld  %-25s  %-10s  %5s  %14s  %8s",
                static_cast<long long>(entry.id), entry.archive->created.c_str(),
                entry.reason.c_str(), int_key(game::kHatLevel).c_str(),
                float_key(game::kMoney).c_str(), float_key(game::kRestartPoints).c_str());
  return std::string(row) + (entry.before_set_aside ? "  kept: the save before a set-aside" : "");
}

int ListBackups(platform::BackupShelf& shelf, std::ostream& out) {
  std::vector<platform::BackupEntry> entries = shelf.List();
  if (entries.empty()) {
    out << "no backups in " << shelf.folder().string() << "\n";
    return 0;
  }
  char head[128];
  std::snprintf(head, sizeof head, "%6s  %-25s  %-10s  %5s  %14s  %8s", "ID", "TIME", "WHY",
                "LEVEL", "MONEY", "POINTS");
  out << head << "\n";
  for (const platform::BackupEntry& e : entries) out << Describe(e) << "\n";
  return 0;
}

// The whole text must be a number of at least 1. "12" gives 12; "12x" is refused because parsing
// stops before the end; an empty text, "0", "-3" and a number too large for int64_t are refused as
// well.
std::optional<int64_t> ParseId(const std::string& text) {
  int64_t id = 0;
  auto res = std::from_chars(text.data(), text.data() + text.size(), id);
  if (res.ec != std::errc() || res.ptr != text.data() + text.size() || id < 1) return std::nullopt;
  return id;
}

// The whole of `path`, at most the largest save and a byte more (so "too large" can be told).
std::optional<std::string> ReadWhole(const std::filesystem::path& path, std::string* error) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    *error = std::filesystem::exists(path, ec) ? "is not a file" : "does not exist";
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot be read";
    return std::nullopt;
  }
  // As much as the file holds (a byte more, to see it end), never the largest save whatever
  // the file's size: the import's memory follows the file.
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  // A file of 1000 bytes gets a buffer of 1001, so the first read runs into the end and the loop
  // stops with 1000 bytes. If the size cannot be told, the buffer starts at one byte and grows in
  // the loop.
  const std::size_t want =
      static_cast<std::size_t>(std::min<std::uintmax_t>(ec ? 0 : size, platform::kMaxSaveFileBytes)) + 1;
  std::string bytes(want, '\0');
  std::size_t got = 0;
  // A file that grows while it is read is read up to the limit and a byte more.
  while (in && got <= platform::kMaxSaveFileBytes) {
    // The buffer is never empty and the loop ends once `got` passes the limit, so this always
    // makes room for at least one more byte.
    if (got == bytes.size()) bytes.resize(std::min(bytes.size() * 2, platform::kMaxSaveFileBytes + 1));
    in.read(bytes.data() + got, static_cast<std::streamsize>(bytes.size() - got));
    // A read that meets the end of the file sets the stream's fail state, which ends the loop, but
    // the bytes it did get still count.
    got += static_cast<std::size_t>(in.gcount());
  }
  bytes.resize(got);
  // Reaching the end also leaves the stream failed, so only bad(), a real read error, counts as a
  // failure here.
  if (in.bad()) {
    *error = "cannot be read";
    return std::nullopt;
  }
  return bytes;
}

// Writes `bytes` to `path` atomically (temporary file beside it, fsync, rename, fsync).
bool WriteWhole(const std::filesystem::path& path, const std::string& bytes, platform::DebugLog& log,
                std::string* error) {
  // Made absolute first because a bare name such as "my.save" has an empty parent path, and the
  // DataDirectory below needs a folder to work in.
  const std::filesystem::path absolute = std::filesystem::absolute(path);
  const std::string name = absolute.filename().string();
  if (!platform::DataDirectory::IsPlainName(name)) {
    *error = "is not a file name";
    return false;
  }
  platform::DataDirectory dir(absolute.parent_path(), log);
  return dir.ReplaceAtomically(name, bytes, error);
}

// The store, opened as the game opens it; a refusal is the command's own line.
std::unique_ptr<platform::SqlitePreferencesStore> OpenStore(const std::filesystem::path& path,
                                                            platform::DebugLog& log,
                                                            std::string* why) {
  return platform::SqlitePreferencesStore::Open(path, log, why);
}

// The end of the success line. Backup 0 means that there was no earlier save; 12 gives "; the save
// before it is backup 12 (save restore 12 undoes this)".
std::string Undo(int64_t backup) {
  if (backup == 0) return " (there was no save before it)";
  return "; the save before it is backup " + std::to_string(backup) + " (save restore " +
         std::to_string(backup) + " undoes this)";
}

}  // namespace

int RunSaveCommand(const AppOptions& options, std::ostream& out, std::ostream& err) {
  const std::string what = "tapkitchen: save " + options.save_action +
                           (options.save_argument.empty() ? "" : " " + options.save_argument);
  platform::DebugLog log(options.log_level_value);
  const std::filesystem::path root =
      options.data_dir.empty() ? platform::DataDirectory::DefaultRoot() : options.data_dir;
  if (root.empty()) {
    err << what << ": " << platform::DataDirectory::kNoDefaultRoot << "\n";
    return 2;
  }
  platform::DataDirectory files(root, log);
  std::string why;
  if (!files.Prepare(&why)) {
    err << what << ": data directory " << root.string() << ": " << why << "\n";
    return 2;
  }
  // One user of a save at a time: a running game (or another command) would write over what
  // this one puts in place, or change the save while it is exported.
  std::unique_ptr<platform::DataDirectoryLock> lock = platform::DataDirectoryLock::Acquire(root, &why);
  if (!lock) {
    err << what << ": " << why << "\n";
    return 2;
  }
  platform::BackupShelf shelf(root, log);
  // Returns before the store is opened, so the backups can be listed even when the store itself is
  // refused.
  if (options.save_action == "backups") return ListBackups(shelf, out);

  auto prefs = OpenStore(files.PathOf("prefs.sqlite3"), log, &why);
  if (!prefs) {
    err << what << ": preferences store in " << root.string() << ": " << why << "\n";
    return 2;
  }
  platform::SystemClock clock;
  platform::DirectorySaveAccess access(*prefs, files);
  platform::SaveKeeper keeper(access, shelf, clock, game::CheckSave);

  if (options.save_action == "export") {
    // The export is complete in memory before WriteWhole starts on the target.
    if (!WriteWhole(options.save_argument, keeper.ExportFile(), log, &why)) {
      err << what << ": " << why << "\n";
      return 2;
    }
    out << "exported the save to " << options.save_argument << "\n";
    return 0;
  }
  // Empty means that the action failed, while 0 is a success without an earlier save. The checks
  // below therefore test whether there is a value, not what it is.
  std::optional<int64_t> backup;
  if (options.save_action == "import") {
    std::optional<std::string> bytes = ReadWhole(options.save_argument, &why);
    // A file that could not be read skips the import and leaves `backup` empty, so both failures
    // share the error line below, with `why` set by whichever step failed.
    if (bytes) backup = keeper.ImportFile(*bytes, &why);
    if (!backup) {
      err << what << ": " << why << "; the save is unchanged\n";
      return 2;
    }
    out << "imported " << options.save_argument << Undo(*backup) << "\n";
    return 0;
  }
  if (options.save_action == "restore") {
    std::optional<int64_t> id = ParseId(options.save_argument);
    if (!id) {
      err << what << ": '" << options.save_argument << "' is not a backup number\n";
      return 2;
    }
    backup = keeper.Restore(*id, &why);
    if (!backup) {
      err << what << ": " << why << "; the save is unchanged\n";
      return 2;
    }
    out << "restored backup " << *id << Undo(*backup) << "\n";
    return 0;
  }
  // Reached only by an action that is none of the four above.
  err << what << ": unknown\n";
  return 2;
}

}  // namespace app
