// SetAside: moves a damaged save file (or whatever stands in its place: a directory, a FIFO) out
// of the way under a numbered name, so that the player's data can still be looked at and a second
// set-aside never overwrites the first: NAME.corrupt, then NAME.corrupt.1, NAME.corrupt.2, ...
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// Renames `file` to the first free set-aside name beside it and syncs the directory. The new
// path, or nullopt with the reason in `error` (a missing file is not set aside: nullopt, no error).
std::optional<std::filesystem::path> SetAside(const std::filesystem::path& file,
                                              std::string* error = nullptr);

// The set-aside name with number `n` (0: NAME.corrupt, n: NAME.corrupt.n).
std::filesystem::path SetAsideName(const std::filesystem::path& file, int n);

}  // namespace platform
