// DataDirectoryLock: one copy of the game per save. The game, its scripts and the `save` commands
// hold an exclusive flock(2) on DIR/tapkitchen.lock while they use the data directory DIR; a second
// process on the same directory is refused instead of overwriting the first one's progress with
// its stale memory. The kernel drops the lock when the process ends, however it ends.
//
//   std::string error;
//   auto lock = platform::DataDirectoryLock::Acquire(dir, &error);
//   if (!lock) { std::cerr << "tapkitchen: " << error << "\n"; return 2; }
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace platform {

class DataDirectoryLock {
 public:
  static constexpr const char* kFileName = "tapkitchen.lock";

  // Takes the lock on `root` (which must exist). nullptr with the reason in `error`: "the game is
  // already running on DIR" when another process holds it, else why the lock file cannot be made.
  static std::unique_ptr<DataDirectoryLock> Acquire(const std::filesystem::path& root,
                                                    std::string* error);
  ~DataDirectoryLock();
  DataDirectoryLock(const DataDirectoryLock&) = delete;
  DataDirectoryLock& operator=(const DataDirectoryLock&) = delete;

  const std::filesystem::path& root() const { return root_; }

 private:
  DataDirectoryLock(std::filesystem::path root, int fd) : root_(std::move(root)), fd_(fd) {}
  std::filesystem::path root_;
  int fd_ = -1;
};

}  // namespace platform
