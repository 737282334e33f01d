// FileJournal: where a DataDirectory hands its file changes when they must reach the disk in one
// unit with the rest of the save (the preferences store's keys). The journal keeps each change
// until it commits them all together, then writes them to the files; until a file is written,
// the journal holds its content, and the directory's reads see that content instead of the disk.
// The game's save is its journal (platform/prefs/saved_store.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class FileJournal {
 public:
  virtual ~FileJournal() = default;

  // Holds a new content for file `name` (nullopt: the file is to be removed) for the next commit.
  virtual void StageFile(std::string_view name, std::optional<std::string> content) = 0;
  // What the journal holds for `name` and has not yet written to the disk: nullopt when nothing
  // (the file on disk is current); a held removal is an inner nullopt.
  virtual std::optional<std::optional<std::string>> HeldFile(std::string_view name) const = 0;
  // Every name the journal holds something for.
  virtual std::vector<std::string> HeldNames() const = 0;
  // What the file holds, as far as the journal knows: the content last read from the disk
  // (NoteRead) or handed over since; nullopt when it knows nothing. Reads take it instead of the
  // disk, and a write of the same content is no change.
  virtual std::optional<std::string> KnownFile(std::string_view) const { return std::nullopt; }
  // The directory read `content` from the disk for `name` (the journal held nothing for it).
  virtual void NoteRead(std::string_view /*name*/, const std::string& /*content*/) {}
  // The file was changed outside the journal (moved aside, written directly): nothing is known.
  virtual void Forget(std::string_view /*name*/) {}
  // Whether a file set aside (set_aside.h) must reach the save through the journal too: true
  // where the save's files are kept by the journal's sink rather than the folder (the browser's
  // folder is only a copy made at the start, gone at the next); on the desktop the rename in the
  // folder is the set-aside.
  virtual bool TakesSetAsides() const { return false; }
  // File `name`, found damaged and holding `content`, was renamed to `aside` in the folder: the
  // next commit removes it and keeps `content` under `aside`, in one unit.
  virtual void SetAside(std::string_view /*name*/, std::string_view /*aside*/,
                        std::string /*content*/) {}
  // Commits what is staged and waits until every held change is written to the files; false
  // when one could not be (full or read-only disk: the change stays held and is tried again).
  virtual bool FlushFiles() = 0;
  // True while a held change cannot be committed or written.
  virtual bool files_failing() const = 0;
};

}  // namespace platform
