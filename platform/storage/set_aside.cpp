#include "platform/storage/set_aside.h"

#include <fcntl.h>
#if defined(__linux__)
#include <linux/fs.h>
#endif
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace fs = std::filesystem;

namespace platform {

namespace {

// rename(2) that refuses to replace an existing entry; where the file system cannot do that
// atomically, a check just before the rename (the data directory is locked to one game).
int RenameNoReplace(const fs::path& from, const fs::path& to) {
#if defined(__linux__)
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
#endif  // elsewhere (the browser's in-memory files) only the check below
  struct stat st {};
  if (::lstat(to.c_str(), &st) == 0) return EEXIST;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

void SyncDirectory(const fs::path& dir) {
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

fs::path SetAsideName(const fs::path& file, int n) {
  fs::path aside = file;
  aside += ".corrupt";
  if (n > 0) aside += "." + std::to_string(n);
  return aside;
}

std::optional<fs::path> SetAside(const fs::path& file, std::string* error) {
  for (int n = 0; n < 10000; ++n) {
    const fs::path aside = SetAsideName(file, n);
    const int err = RenameNoReplace(file, aside);
    if (err == 0) {
      SyncDirectory(file.parent_path());
      return aside;
    }
    if (err == EEXIST || err == ENOTEMPTY) continue;
    if (error) *error = err == ENOENT ? std::string() : std::strerror(err);
    return std::nullopt;
  }
  if (error) *error = "too many set-aside copies already";
  return std::nullopt;
}

}  // namespace platform
