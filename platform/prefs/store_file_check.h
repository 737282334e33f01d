// What stands at the store's path before SQLite is let near it: nothing (a new store), a file
// that may be a store, something to set aside (a directory, FIFO or device, or a file without
// the SQLite header), or something to refuse (a symbolic link, a file the game may not read).
#pragma once

#include <filesystem>
#include <string>

namespace platform {

enum class StoreFileShape { Missing, Candidate, SetAside, Refuse };

// `why` gets the reason for SetAside and Refuse ("is a directory", "is a symbolic link ...").
StoreFileShape CheckStoreFile(const std::filesystem::path& path, std::string* why);

}  // namespace platform
