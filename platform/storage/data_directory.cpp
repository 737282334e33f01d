#include "platform/storage/data_directory.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>
#include <system_error>

#include "platform/log/debug_log.h"

namespace fs = std::filesystem;

namespace platform {

namespace {

std::string ErrnoText(int err) { return std::strerror(err); }

// Writes all of `data` to `fd`, riding out short writes and signals.
bool WriteAll(int fd, std::string_view data) {
  const char* p = data.data();
  std::size_t left = data.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

bool FsyncDirectory(const fs::path& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  int rc = ::fsync(fd);
  ::close(fd);
  return rc == 0;
}

// A name for a temporary file that no other writer (thread or process) picks at the same time.
std::string TempName(std::string_view name) {
  static std::atomic<uint64_t> counter{0};
  thread_local std::mt19937_64 rng{std::random_device{}()};
  return "." + std::string(name) + ".tmp." + std::to_string(::getpid()) + "." +
         std::to_string(counter.fetch_add(1)) + "." + std::to_string(rng() & 0xffffff);
}

}  // namespace

DataDirectory::DataDirectory(fs::path root, DebugLog& log) : root_(std::move(root)), log_(log) {}

fs::path DataDirectory::PathOf(std::string_view name) const { return root_ / fs::path(name); }

bool DataDirectory::IsPlainName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name)
    if (c == '/' || c == '\0' || c == '\\') return false;
  return true;
}

bool DataDirectory::Prepare(std::string* error) const {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  std::error_code ec;
  fs::create_directories(root_, ec);
  if (ec) return fail("cannot create " + root_.string() + ": " + ec.message());
  if (!fs::is_directory(root_, ec)) return fail(root_.string() + " is not a directory");
  // Writable? Make and remove a probe file (access(2) would miss a read-only mount for root).
  const fs::path probe = root_ / TempName("probe");
  int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return fail("cannot write in " + root_.string() + ": " + ErrnoText(errno));
  ::close(fd);
  ::unlink(probe.c_str());
  RemoveStaleTemporaries();
  return true;
}

// A writer that died between creating its temporary file and renaming it leaves the temporary
// behind. Those of processes that are gone are removed; a live writer's are left alone.
void DataDirectory::RemoveStaleTemporaries() const {
  std::error_code ec;
  for (fs::directory_iterator it(root_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() < 2 || name[0] != '.') continue;
    const std::size_t tmp = name.find(".tmp.");
    if (tmp == std::string::npos) continue;
    const long pid = std::strtol(name.c_str() + tmp + 5, nullptr, 10);
    if (pid <= 0 || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)) {
      std::error_code rm;
      fs::remove(it->path(), rm);
    }
  }
}

bool DataDirectory::Exists(std::string_view name) const {
  if (!IsPlainName(name)) return false;
  std::error_code ec;
  return fs::is_regular_file(PathOf(name), ec);
}

std::optional<std::string> DataDirectory::Read(std::string_view name, std::size_t max_bytes) const {
  if (!IsPlainName(name)) {
    log_.Warn("DataDirectory: refused file name \"" + std::string(name) + "\"");
    return std::nullopt;
  }
  const fs::path path = PathOf(name);
  // O_NONBLOCK: opening a FIFO put there in the file's place must not wait for a writer. It
  // changes nothing for a regular file, the only kind read.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno != ENOENT) log_.Warn("DataDirectory: cannot open " + path.string() + ": " + ErrnoText(errno));
    return std::nullopt;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    log_.Warn("DataDirectory: " + path.string() + " is not a regular file");
    return std::nullopt;
  }
  if (static_cast<uint64_t>(st.st_size) > max_bytes) {
    ::close(fd);
    log_.Warn("DataDirectory: " + path.string() + " is larger than " + std::to_string(max_bytes) +
              " bytes");
    return std::nullopt;
  }
  std::string out;
  out.reserve(static_cast<std::size_t>(st.st_size));
  char buf[65536];
  while (true) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      log_.Warn("DataDirectory: cannot read " + path.string() + ": " + ErrnoText(err));
      return std::nullopt;
    }
    if (n == 0) break;
    // The file may grow while it is read: the cap holds for what is read, not only for stat.
    if (out.size() + static_cast<std::size_t>(n) > max_bytes) {
      ::close(fd);
      log_.Warn("DataDirectory: " + path.string() + " is larger than " +
                std::to_string(max_bytes) + " bytes");
      return std::nullopt;
    }
    out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return out;
}

bool DataDirectory::ReplaceAtomically(std::string_view name, std::string_view content) const {
  if (!IsPlainName(name)) {
    log_.Warn("DataDirectory: refused file name \"" + std::string(name) + "\"");
    return false;
  }
  const fs::path target = PathOf(name);
  const fs::path temp = root_ / TempName(name);
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    log_.Warn("DataDirectory: cannot create " + temp.string() + ": " + ErrnoText(errno));
    return false;
  }
  auto fail = [&](const char* what, int err) {
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
    log_.Warn("DataDirectory: cannot " + std::string(what) + " " + target.string() + ": " +
              ErrnoText(err));
    return false;
  };
  if (!WriteAll(fd, content)) return fail("write", errno);
  if (::fsync(fd) != 0) return fail("sync", errno);
  if (::close(fd) != 0) {
    fd = -1;
    return fail("close", errno);
  }
  fd = -1;
  if (::rename(temp.c_str(), target.c_str()) != 0) return fail("replace", errno);
  // The rename is durable once the directory entry is on disk.
  if (!FsyncDirectory(root_))
    log_.Warn("DataDirectory: cannot sync directory " + root_.string() + ": " + ErrnoText(errno));
  return true;
}

bool DataDirectory::MoveAside(std::string_view name, std::string_view suffix) const {
  const std::string aside = std::string(name) + std::string(suffix);
  if (!IsPlainName(name) || !IsPlainName(aside)) {
    log_.Warn("DataDirectory: refused file name \"" + aside + "\"");
    return false;
  }
  if (::rename(PathOf(name).c_str(), PathOf(aside).c_str()) != 0) {
    log_.Warn("DataDirectory: cannot move " + PathOf(name).string() + " aside: " + ErrnoText(errno));
    return false;
  }
  FsyncDirectory(root_);
  return true;
}

bool DataDirectory::Remove(std::string_view name) const {
  if (!IsPlainName(name)) {
    log_.Warn("DataDirectory: refused file name \"" + std::string(name) + "\"");
    return false;
  }
  if (::unlink(PathOf(name).c_str()) != 0) {
    if (errno == ENOENT) return true;
    log_.Warn("DataDirectory: cannot remove " + PathOf(name).string() + ": " + ErrnoText(errno));
    return false;
  }
  FsyncDirectory(root_);
  return true;
}

fs::path DataDirectory::DefaultRoot() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // The XDG rules ignore a relative $XDG_DATA_HOME.
  if (xdg && *xdg == '/') return fs::path(xdg) / "tapkitchen";
  const char* home = std::getenv("HOME");
  if (home && *home) return fs::path(home) / ".local" / "share" / "tapkitchen";
  return fs::path(".local") / "share" / "tapkitchen";
}

}  // namespace platform
