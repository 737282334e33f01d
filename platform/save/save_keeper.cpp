/*
 * Moves whole saves between the live game, the backup shelf and the outside. Backups and exports
 * start from Archive, which stamps a fresh snapshot with its time and reason. Imports and restores
 * turn bytes, a code or a backup into a snapshot and end in Replace, the one place that applies
 * it. The CheckFile, CheckCode and CheckBackup calls stop before that step and hand the snapshot
 * to the caller, who can pass it to Replace later; the game's check then runs again.
 */
#include "platform/save/save_keeper.h"

#include <algorithm>

#include "platform/text/base64.h"
#include "platform/time/clock.h"

namespace platform {

namespace {

// The nullopt_t result converts to an optional of whatever type the caller returns, so one helper
// ends them all. A null `error` drops the text.
std::nullopt_t Fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return std::nullopt;
}

// Why a backup that did not read is refused: damaged, or only unreadable now (the system
// refused the read; the file is left as it is for a later try).
std::string NotReadText(const BackupEntry& entry) {
  return "backup " + std::to_string(entry.id) +
         (entry.unreadable ? " cannot be read now: " : " is damaged: ") + entry.problem;
}

}  // namespace

// The save, shelf and clock are held by reference and must outlive the keeper. `check` may be
// empty; each use tests it first, because calling an empty std::function throws.
SaveKeeper::SaveKeeper(SaveAccess& save, BackupShelf& shelf, const Clock& clock, Check check)
    : save_(save), shelf_(shelf), clock_(clock), check_(std::move(check)) {}

SaveArchive SaveKeeper::Archive(std::string_view reason) const {
  SaveArchive archive;
  archive.save = save_.Take();
  archive.created = FormatLocalTime(clock_.Now());
  archive.reason = std::string(reason);
  return archive;
}

void SaveKeeper::BackUp(std::string_view reason, BackupShelf::Repeats repeats) {
  shelf_.Submit(Archive(reason), std::move(repeats));
}

std::optional<int64_t> SaveKeeper::BackUpNow(std::string_view reason, std::string* error) {
  return shelf_.WriteNow(Archive(reason), error);
}

std::string SaveKeeper::ExportFile() const { return EncodeSaveArchive(Archive("export")); }

std::string SaveKeeper::ExportCode() const { return Base64Encode(ExportFile()); }

std::optional<int64_t> SaveKeeper::Replace(const SaveSnapshot& incoming,
                                           std::string_view backup_reason, std::string* error) {
  // Runs before anything is written, so a save the game refuses leaves no backup behind either.
  if (check_) {
    if (std::optional<std::string> problem = check_(incoming)) return Fail(error, *problem);
  }
  std::string why;
  SaveArchive current = Archive(backup_reason);
  // A data directory that holds no save yet has nothing to undo to.
  if (current.save.keys.empty() && current.save.files.empty()) {
    if (!save_.Apply(incoming, &why)) return Fail(error, why);
    // Zero is still an engaged optional: callers must test whether there is a value, not whether
    // the number is nonzero.
    return 0;
  }
  // WriteNow rather than Submit: the backup has to be written before Apply overwrites the only
  // other copy.
  std::optional<int64_t> backup = shelf_.WriteNow(current, &why);
  if (!backup)
    return Fail(error, "the current save could not be backed up first (" + why + "); nothing changed");
  if (!save_.Apply(incoming, &why)) return Fail(error, why);
  return backup;
}

std::optional<SaveSnapshot> SaveKeeper::CheckFile(std::string_view bytes, std::string* error,
                                                   SaveProblem* problem) const {
  std::string why;
  std::optional<SaveArchive> archive = DecodeSaveArchive(bytes, &why, problem);
  if (!archive) return Fail(error, why);
  if (check_) {
    if (std::optional<std::string> wrong = check_(archive->save)) {
      // Replaces whatever kind the decoder left: the archive itself was sound, only the game's
      // check refused it.
      if (problem) *problem = SaveProblem::kDoesNotFit;
      return Fail(error, *wrong);
    }
  }
  return std::move(archive->save);
}

std::optional<SaveSnapshot> SaveKeeper::CheckCode(std::string_view code, std::string* error,
                                                  SaveProblem* problem) const {
  std::optional<std::string> bytes = Base64Decode(code);
  if (!bytes) {
    // Every code starts with the same letters (the save's first bytes); one that starts so but
    // does not decode was cut or broken on its way.
    static const std::string start = Base64Encode(kSaveMagic);
    // The magic is 15 bytes, a multiple of three, so it encodes to 20 characters without padding,
    // whatever follows it. A code of 8 to 19 characters is compared over its own length, a longer
    // one over those 20; below 8 there is too little to tell.
    const bool ours = code.size() >= 8 && start.compare(0, std::min(start.size(), code.size()),
                                                        code.substr(0, std::min(start.size(), code.size()))) == 0;
    if (problem) *problem = ours ? SaveProblem::kIncomplete : SaveProblem::kNotASave;
    return Fail(error, "is not a save code (not base64)");
  }
  return CheckFile(*bytes, error, problem);
}

// Only decodes here; the game's check is left to Replace, so it runs once per import.
std::optional<int64_t> SaveKeeper::ImportFile(std::string_view bytes, std::string* error) {
  std::string why;
  std::optional<SaveArchive> archive = DecodeSaveArchive(bytes, &why);
  if (!archive) return Fail(error, why);
  return Replace(archive->save, "import", error);  // checks it
}

std::optional<int64_t> SaveKeeper::ImportCode(std::string_view code, std::string* error) {
  std::optional<std::string> bytes = Base64Decode(code);
  if (!bytes) return Fail(error, "is not a save code (not base64)");
  return ImportFile(*bytes, error);
}

std::optional<SaveSnapshot> SaveKeeper::CheckBackup(int64_t id, std::string* error) const {
  std::optional<BackupEntry> entry = shelf_.Find(id);
  if (!entry) return Fail(error, "there is no backup " + std::to_string(id));
  if (!entry->archive) return Fail(error, NotReadText(*entry));
  if (check_) {
    if (std::optional<std::string> problem = check_(entry->archive->save))
      return Fail(error, "backup " + std::to_string(id) + ": " + *problem);
  }
  return std::move(entry->archive->save);
}

std::optional<int64_t> SaveKeeper::Restore(int64_t id, std::string* error) {
  std::optional<BackupEntry> entry = shelf_.Find(id);
  if (!entry) return Fail(error, "there is no backup " + std::to_string(id));
  if (!entry->archive) return Fail(error, NotReadText(*entry));
  std::string why;
  // The text goes to a local first, so the backup's number can be put in front of it.
  std::optional<int64_t> backup = Replace(entry->archive->save, "restore", &why);
  if (!backup) return Fail(error, "backup " + std::to_string(id) + ": " + why);
  // Reached only once the backup's save has been applied; a failed restore does not tell the
  // shelf.
  shelf_.Restored();
  return backup;
}

}  // namespace platform
