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
  // The file format's versions: 1 (rollback journal) and 2 (WAL) are the ones this SQLite reads
  // and writes. A higher one is a store of a newer game, whole and not ours to change (SQLite
  // would open it read-only at best, and every change would be lost): refused. A zero is never
  // written by anyone: a damaged header.
  if (n >= 20) {
    const auto write = static_cast<unsigned char>(head[18]), read = static_cast<unsigned char>(head[19]);
    const std::string versions = std::to_string(write) + "/" + std::to_string(read);
    if (write == 0 || read == 0) {
      *why = "has a damaged header (file format versions " + versions + "), so it cannot be saved to";
      return StoreFileShape::SetAside;
    }
    if (write > 2 || read > 2) {
      *why = "was written by a newer game (file format versions " + versions +
             "; this one knows 1 and 2): start that game, or move the file away to start anew";
      return StoreFileShape::Newer;
    }
  }
  return StoreFileShape::Candidate;
}

}  // namespace platform
