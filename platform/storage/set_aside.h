// SetAside: moves a damaged save file (or whatever stands in its place: a directory, a FIFO) out
// of the way under a numbered name, so that the player's data can still be looked at and a second
// set-aside never overwrites the first: NAME.corrupt, then NAME.corrupt.1, NAME.corrupt.2, ...
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// The save's one rule: a file is set aside only when its content was read and found damaged (a
// bad header, a failed integrity check, a record that does not parse, the wrong kind of file in
// its place). Every other failure (no space, an I/O error, too many open files, permission, a
// name too long, a link loop, a read-only disk, busy) says nothing about the file: it and every
// file beside it (the store's -wal, -shm and -journal, the data files, the lock, the backups)
// stay where they are, and the game plays on from memory or stops with one line naming the file
// and the cause. A reader that finds no content says which of the two it was.
enum class FileFault {
  Damaged,      // read and found wrong: may be set aside
  Unreachable,  // the system would not let it be read: leave it as it is
};

// Renames `file`, found damaged, to the first free set-aside name beside it and syncs the directory. The new
// path, or nullopt with the reason in `error` (a missing file is not set aside: nullopt, no error).
std::optional<std::filesystem::path> SetAside(const std::filesystem::path& file,
                                              std::string* error = nullptr);

// The set-aside name with number `n` (0: NAME.corrupt, n: NAME.corrupt.n).
std::filesystem::path SetAsideName(const std::filesystem::path& file, int n);

}  // namespace platform
