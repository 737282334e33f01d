// SaveKeeper: what the game and the save commands do with whole saves: rolling backups, export
// and import (as a file or as a text code to copy and paste), restoring a backup. Nothing of the
// live save changes before the incoming save has passed every check (the file's header and
// checksum, then the game's own check of every key and record, given at construction), and the
// live save is backed up first, so every import and restore can be undone.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/save/backup_shelf.h"
#include "platform/save/save_archive.h"
#include "platform/save/save_snapshot.h"

namespace platform {

class Clock;

class SaveKeeper {
 public:
  // The game's check of a whole save: nullopt when it can be played, else the problem.
  using Check = std::function<std::optional<std::string>(const SaveSnapshot&)>;

  SaveKeeper(SaveAccess& save, BackupShelf& shelf, const Clock& clock, Check check);

  BackupShelf& shelf() const { return shelf_; }
  // A backup of the live save: taken now, written by the shelf's writer thread (not at all when
  // `repeats` says the newest backup already stands for it: BackupShelf::Submit).
  void BackUp(std::string_view reason, BackupShelf::Repeats repeats = nullptr);
  // A backup of the live save, written before this returns; its number, or nullopt and why.
  std::optional<int64_t> BackUpNow(std::string_view reason, std::string* error);

  // The live save as one save file, and as its text code (base64 of the same file).
  std::string ExportFile() const;
  std::string ExportCode() const;
  // Puts the save of `bytes` (a save file) or `code` (its text code) in place of the live one,
  // after every check and a backup of the live save; the number of that backup (0 when there was
  // no save to back up: a new data directory). nullopt with one
  // line in `error` (what is wrong with the incoming save), the live save untouched.
  std::optional<int64_t> ImportFile(std::string_view bytes, std::string* error);
  std::optional<int64_t> ImportCode(std::string_view code, std::string* error);
  // Puts backup `id` back, after the same checks and a backup of the live save.
  std::optional<int64_t> Restore(int64_t id, std::string* error);

  // For a running game, which must put a new save in place between two scenes: every check of
  // the code now (so the player hears at once what is wrong), the save it holds or nullopt, with
  // the kind of problem in `problem`.
  std::optional<SaveSnapshot> CheckCode(std::string_view code, std::string* error,
                                        SaveProblem* problem = nullptr) const;
  // The same for the bytes of a save file, and for backup `id` of the shelf.
  std::optional<SaveSnapshot> CheckFile(std::string_view bytes, std::string* error,
                                        SaveProblem* problem = nullptr) const;
  std::optional<SaveSnapshot> CheckBackup(int64_t id, std::string* error) const;
  // The checked save in place of the live one, after a backup of the live one (`backup_reason`);
  // what ImportFile and Restore end with.
  std::optional<int64_t> Replace(const SaveSnapshot& incoming, std::string_view backup_reason,
                                 std::string* error);

 private:
  SaveArchive Archive(std::string_view reason) const;

  SaveAccess& save_;
  BackupShelf& shelf_;
  const Clock& clock_;
  Check check_;
};

}  // namespace platform
