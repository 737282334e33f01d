// What stands at the store's path before SQLite is let near it: nothing (a new store), a file
// that may be a store, something to set aside (a directory, FIFO or device, or a file without
// the SQLite header), or something to refuse (a symbolic link, a file the game may not read, a
// store whose header names file format versions of a newer SQLite).
#pragma once

#include <filesystem>
#include <string>

namespace platform {

// Newer: a store whose header names file format versions above the ones this SQLite knows (a
// newer game's), to be refused when it reads well (or cannot be read at all here), and set aside
// only when what it claims to be does not read.
enum class StoreFileShape { Missing, Candidate, SetAside, Refuse, Newer };

// `why` gets the reason for SetAside and Refuse ("is a directory", "is a symbolic link ...").
StoreFileShape CheckStoreFile(const std::filesystem::path& path, std::string* why);

// The same for a file SQLite keeps beside the store (NAME-wal, NAME-shm, NAME-journal), whose
// content is SQLite's own: Missing or Candidate (a regular file), SetAside for a directory, FIFO
// or device (SQLite would fail on it, or wait for ever reading a FIFO; none can hold a byte of
// the save), Refuse for a symbolic link (SQLite would write through it).
StoreFileShape CheckStoreCompanion(const std::filesystem::path& path, std::string* why);

// The suffixes of those files.
inline constexpr const char* kStoreCompanionSuffixes[] = {"-wal", "-shm", "-journal"};

}  // namespace platform
