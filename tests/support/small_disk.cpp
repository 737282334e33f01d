/*
 * Mounts a size-limited tmpfs on a fresh directory and fills, frees or remounts it on request. A
 * failed setup step leaves its reason and an unmounted object instead of throwing. Filler files
 * are numbered by a counter, which Free uses to find them again.
 */
#include "support/small_disk.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <vector>

namespace testing_support {

namespace fs = std::filesystem;

SmallDisk::SmallDisk(std::size_t bytes) : bytes_(bytes) {
  // mkdtemp replaces the X characters in place, so it needs this writable string.
  std::string pattern = (fs::temp_directory_path() / "tapkitchen-disk-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) {
    reason_ = std::string("mkdtemp: ") + std::strerror(errno);
    return;
  }
  path_ = pattern;
  const std::string options = "size=" + std::to_string(bytes_) + ",mode=0755";
  if (::mount("tapkitchen-test", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
    reason_ = std::string("cannot mount a small tmpfs here (") + std::strerror(errno) +
              "); needs root";
    std::error_code ec;
    fs::remove(path_, ec);
    return;
  }
  mounted_ = true;
}

SmallDisk::~SmallDisk() {
  if (mounted_) {
    // A plain unmount fails while a file is still open there; the lazy one detaches the directory
    // at once, so it can be removed below.
    if (::umount2(path_.c_str(), 0) != 0) ::umount2(path_.c_str(), MNT_DETACH);
  }
  std::error_code ec;
  if (!path_.empty()) fs::remove_all(path_, ec);
}

void SmallDisk::Fill() {
  // Big blocks first, then smaller ones, so the last page is taken too.
  const std::string name = (path_ / ("filler_" + std::to_string(fill_count_++))).string();
  int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  std::vector<char> block(64 << 10, 'x');
  // A failed or short write moves on to half the size, from 65536 down to 1 byte; halving 1 gives
  // 0 and ends the loop.
  for (std::size_t size = block.size(); size >= 1; size /= 2) {
    while (::write(fd, block.data(), size) == static_cast<ssize_t>(size)) {
    }
  }
  ::close(fd);
}

void SmallDisk::Free() {
  std::error_code ec;
  for (int i = 0; i < fill_count_; ++i) fs::remove(path_ / ("filler_" + std::to_string(i)), ec);
  fill_count_ = 0;
}

bool SmallDisk::SetReadOnly(bool read_only) {
  const std::string options = "size=" + std::to_string(bytes_);
  unsigned long flags = MS_REMOUNT | MS_NOSUID | MS_NODEV | (read_only ? MS_RDONLY : 0);
  return ::mount("tapkitchen-test", path_.c_str(), "tmpfs", flags, options.c_str()) == 0;
}

std::size_t SmallDisk::FreeBytes() const {
  struct statvfs st {};
  if (::statvfs(path_.c_str(), &st) != 0) return 0;
  // Available blocks times block size: 3 blocks of 4096 give 12288. A result of 0 can also mean
  // the query failed.
  return static_cast<std::size_t>(st.f_bavail) * st.f_frsize;
}

}  // namespace testing_support
