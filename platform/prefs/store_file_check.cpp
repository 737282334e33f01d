#include "platform/prefs/store_file_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace platform {

namespace {

// `not_it`: what the thing should have been (", not a store").
std::string KindOf(mode_t mode, const std::string& not_it) {
  if (S_ISDIR(mode)) return "is a directory" + not_it;
  if (S_ISFIFO(mode)) return "is a FIFO" + not_it;
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device" + not_it;
  if (S_ISSOCK(mode)) return "is a socket" + not_it;
  return "is not a regular file";
}

// What kind of thing stands at `path`, without following a link: Candidate for a regular file.
// `link`: the reason a symbolic link is refused.
StoreFileShape CheckKind(const std::filesystem::path& path, const std::string& not_it,
                         const char* link, std::string* why) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return StoreFileShape::Missing;
    *why = "cannot be examined: " + std::string(std::strerror(errno));
    return StoreFileShape::Refuse;
  }
  if (S_ISLNK(st.st_mode)) {
    *why = link;
    return StoreFileShape::Refuse;
  }
  if (!S_ISREG(st.st_mode)) {
    *why = KindOf(st.st_mode, not_it);
    return StoreFileShape::SetAside;
  }
  return StoreFileShape::Candidate;
}

}  // namespace

StoreFileShape CheckStoreCompanion(const std::filesystem::path& path, std::string* why) {
  return CheckKind(path, ", not one of the store's files",
                   "is a symbolic link; the store's files are kept only in regular files there", why);
}

StoreFileShape CheckStoreFile(const std::filesystem::path& path, std::string* why) {
  // Following a link would make the game write its table into whatever the link names.
  const StoreFileShape kind = CheckKind(
      path, ", not a store", "is a symbolic link; the game keeps its store only in a regular file there", why);
  if (kind != StoreFileShape::Candidate) return kind;
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    // Permissions (or a file system error) are not damage: the save is probably fine.
    *why = "cannot be read: " + std::string(std::strerror(errno));
    return StoreFileShape::Refuse;
  }
  static constexpr char kHeader[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                       'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
  // The header, then (bytes 18 and 19) the file format's write and read versions.
  char head[20] = {};
  ssize_t n;
  do {
    n = ::pread(fd, head, sizeof head, 0);
  } while (n < 0 && errno == EINTR);
  const int err = errno;
  ::close(fd);
  if (n < 0) {
    *why = "cannot be read: " + std::string(std::strerror(err));
    return StoreFileShape::Refuse;
  }
  if (n == 0) return StoreFileShape::Candidate;  // an empty file: SQLite makes a store in it
  if (static_cast<std::size_t>(n) < sizeof kHeader || std::memcmp(head, kHeader, sizeof kHeader) != 0) {
    *why = "has no SQLite header, so it is not a store";
    return StoreFileShape::SetAside;
  }
  // Versions other than 1 (rollback journal) and 2 (WAL) open read-only at best: a store the
  // game could read but never save to, which is damage, not a save.
  if (n >= 20 && ((head[18] != 1 && head[18] != 2) || (head[19] != 1 && head[19] != 2))) {
    *why = "has a damaged header (file format versions " + std::to_string(static_cast<unsigned char>(head[18])) + "/" +
           std::to_string(static_cast<unsigned char>(head[19])) + "), so it cannot be saved to";
    return StoreFileShape::SetAside;
  }
  return StoreFileShape::Candidate;
}

}  // namespace platform
