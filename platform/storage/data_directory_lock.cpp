/*
 * Opens or creates the lock file, takes an exclusive flock on it without waiting, and ties the
 * lock to the returned object's lifetime.
 */
#include "platform/storage/data_directory_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

std::unique_ptr<DataDirectoryLock> DataDirectoryLock::Acquire(const std::filesystem::path& root,
                                                              std::string* error) {
  const std::filesystem::path file = root / kFileName;
  // O_NOFOLLOW: a symlink planted as the lock file must not make the game create files elsewhere.
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) {
    if (error) *error = "cannot make the lock file " + file.string() + ": " + std::strerror(errno);
    return nullptr;
  }
  // Only an interrupting signal repeats the call; a lock held elsewhere fails at once with
  // EWOULDBLOCK.
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    // Saved first because close may overwrite errno, which the message still needs.
    const int err = errno;
    ::close(fd);
    if (error)
      *error = err == EWOULDBLOCK ? "the game is already running on " + root.string()
                                  : "cannot lock " + file.string() + ": " + std::strerror(err);
    return nullptr;
  }
  return std::unique_ptr<DataDirectoryLock>(new DataDirectoryLock(root, fd));
}

DataDirectoryLock::~DataDirectoryLock() {
  // Closing drops the lock; the file stays, since unlinking it could let two processes lock
  // different files under one name.
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace platform
