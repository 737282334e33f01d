// DataDirectory: the game's files, addressed by plain file names inside one directory. Every
// write replaces the whole file atomically (temporary file in the same directory, fsync, rename,
// fsync of the directory), so a crash or power cut leaves the old or the new file, never a torn
// one. Failures never throw: they return false / nullopt and log one line.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class DebugLog;

class DataDirectory {
 public:
  DataDirectory(std::filesystem::path root, DebugLog& log);

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path PathOf(std::string_view name) const;

  // A plain name: not empty, no path separator, not "." or "..", no NUL.
  static bool IsPlainName(std::string_view name);

  // Creates the directory when missing and checks that it can be written; false with a reason.
  // Also removes the temporary files of writers that died before they could rename them.
  bool Prepare(std::string* error = nullptr) const;

  bool Exists(std::string_view name) const;
  // The whole file; nullopt when missing, not a regular file, unreadable or above `max_bytes`.
  std::optional<std::string> Read(std::string_view name, std::size_t max_bytes = 16u << 20) const;
  // Replace the file's content atomically. False (and one log line) on failure.
  bool ReplaceAtomically(std::string_view name, std::string_view content) const;
  // Move a damaged file aside as name + suffix (replacing an older one) so it can be looked at.
  bool MoveAside(std::string_view name, std::string_view suffix = ".corrupt") const;
  bool Remove(std::string_view name) const;

  // Default location: $XDG_DATA_HOME/tapkitchen, else ~/.local/share/tapkitchen.
  static std::filesystem::path DefaultRoot();

 private:
  void RemoveStaleTemporaries() const;

  std::filesystem::path root_;
  DebugLog& log_;
};

}  // namespace platform
