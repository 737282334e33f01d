// A fault injector for tests, loaded into the game with LD_PRELOAD; never linked into it. It
// stands in front of the C library's file-system calls and makes exactly one of them fail, so a
// test can ask what the game does when the disk refuses any single step of its saving: the
// game's own file code and SQLite's I/O go through the same calls, so both are covered.
//
//   TK_FAULT_DIR=DIR      only calls on DIR, files below it and descriptors opened there count
//                         (the script, standard output and the system's own files do not)
//   TK_FAULT_AT=N         the Nth counted call (from 1) fails; 0 or unset: none fails
//   TK_FAULT_CALL=NAME    only calls of that name count ("pwrite64", "fdatasync", "rename", ...)
//   TK_FAULT_START=NAME   only calls after the first open of DIR/NAME count: a script that asks
//                         for that file (`file NAME`) once its save is read starts the count
//   TK_FAULT_ERRNO=NAME   the error it fails with: ENOSPC, EIO, EMFILE, EACCES or EROFS
//   TK_FAULT_NAME=END     only calls on a file whose path ends with END count ("-wal")
//   TK_FAULT_LASTING=1    the Nth counted call and every counted call after it fail (a disk
//                         that keeps refusing, not one passing error)
//   TK_FAULT_REPORT=FILE  appended to (one write a line): "X N CALL NAME" when the fault is
//                         injected, and "C N" with the number of counted calls at exit
//
// Without TK_FAULT_START the count starts with the process: the first counted call is the first
// one on DIR, when the game begins to open its save. Calls from every thread count in the order
// they happen.
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>

namespace {

constexpr int kMaxFd = 1 << 16;

struct Config {
  char dir[4096] = {};
  size_t dir_len = 0;
  char call[32] = {};  // empty: every call counts
  char start[4096] = {};  // the marker's path; empty: counting from the start
  char name_end[256] = {};  // empty: every path counts
  bool lasting = false;
  long fail_at = 0;
  int error = EIO;
  int report = -1;
};

Config config;
std::atomic<long> counted{0};
std::atomic<bool> ready{false};
std::atomic<bool> started{true};
std::atomic<bool> tracked[kMaxFd];

template <typename F>
F Next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

int ErrorNamed(const char* name) {
  static const struct {
    const char* name;
    int value;
  } kErrors[] = {{"ENOSPC", ENOSPC}, {"EIO", EIO}, {"EMFILE", EMFILE}, {"EACCES", EACCES},
                 {"EROFS", EROFS}};
  for (const auto& e : kErrors)
    if (name && strcmp(name, e.name) == 0) return e.value;
  return EIO;
}

void Report(const char* what, long n, const char* call, const char* name) {
  if (config.report < 0) return;
  char line[512];
  const int len = snprintf(line, sizeof line, "%s %ld%s%s%s%s\n", what, n, call ? " " : "",
                           call ? call : "", name ? " " : "", name ? name : "");
  if (len > 0) {
    static const auto write_fn = Next<ssize_t (*)(int, const void*, size_t)>("write");
    (void)!write_fn(config.report, line, static_cast<size_t>(len) < sizeof line
                                             ? static_cast<size_t>(len)
                                             : sizeof line - 1);
  }
}

__attribute__((constructor)) void Setup() {
  const char* dir = getenv("TK_FAULT_DIR");
  if (!dir || !*dir) return;
  config.dir_len = strlen(dir);
  if (config.dir_len >= sizeof config.dir) return;
  memcpy(config.dir, dir, config.dir_len);
  while (config.dir_len > 1 && config.dir[config.dir_len - 1] == '/') config.dir[--config.dir_len] = 0;
  if (const char* at = getenv("TK_FAULT_AT")) config.fail_at = strtol(at, nullptr, 10);
  config.error = ErrorNamed(getenv("TK_FAULT_ERRNO"));
  if (const char* call = getenv("TK_FAULT_CALL"); call && strlen(call) < sizeof config.call)
    strcpy(config.call, call);
  if (const char* start = getenv("TK_FAULT_START");
      start && *start && config.dir_len + 1 + strlen(start) < sizeof config.start) {
    memcpy(config.start, config.dir, config.dir_len);
    config.start[config.dir_len] = '/';
    strcpy(config.start + config.dir_len + 1, start);
    started = false;
  }
  if (const char* end = getenv("TK_FAULT_NAME"); end && strlen(end) < sizeof config.name_end)
    strcpy(config.name_end, end);
  if (const char* lasting = getenv("TK_FAULT_LASTING")) config.lasting = strcmp(lasting, "1") == 0;
  if (const char* report = getenv("TK_FAULT_REPORT"); report && *report) {
    static const auto open_fn = Next<int (*)(const char*, int, ...)>("open");
    config.report = open_fn(report, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  }
  ready = true;
}

__attribute__((destructor)) void Finish() {
  if (ready) Report("C", counted.load(), nullptr, nullptr);
}

// True for DIR itself and every name below it; a relative name is taken from the working
// directory, as the call would take it.
bool Inside(const char* path) {
  if (!ready || !path) return false;
  char buffer[4096];
  if (path[0] != '/') {
    if (!getcwd(buffer, sizeof buffer)) return false;
    const size_t cwd = strlen(buffer);
    if (cwd + 1 + strlen(path) >= sizeof buffer) return false;
    buffer[cwd] = '/';
    strcpy(buffer + cwd + 1, path);
    path = buffer;
  }
  return strncmp(path, config.dir, config.dir_len) == 0 &&
         (path[config.dir_len] == 0 || path[config.dir_len] == '/');
}

bool InsideAt(int dirfd, const char* path) {
  if (path && path[0] != '/' && dirfd != AT_FDCWD)
    return dirfd >= 0 && dirfd < kMaxFd && tracked[dirfd].load();
  return Inside(path);
}

bool Tracked(int fd) { return ready && fd >= 0 && fd < kMaxFd && tracked[fd].load(); }

void Track(int fd, bool on) {
  if (fd >= 0 && fd < kMaxFd) tracked[fd] = on;
}

bool NameCounts(const char* name) {
  if (!config.name_end[0]) return true;
  const size_t len = name ? strlen(name) : 0, end = strlen(config.name_end);
  return len >= end && strcmp(name + len - end, config.name_end) == 0;
}

// Counts one call on the save; true when it is the one to fail (errno is then set).
bool Fails(bool counts, const char* call, const char* name) {
  if (!counts || !started || (config.call[0] && strcmp(call, config.call) != 0)) return false;
  if (!NameCounts(name)) return false;
  const long n = ++counted;
  if (config.fail_at <= 0 || (config.lasting ? n < config.fail_at : n != config.fail_at))
    return false;
  if (n == config.fail_at) Report("X", n, call, name);
  errno = config.error;
  return true;
}

char* FdName(int fd, char* buffer, size_t size) {
  char link[64];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  static const auto readlink_fn = Next<ssize_t (*)(const char*, char*, size_t)>("readlink");
  const ssize_t n = readlink_fn(link, buffer, size - 1);
  buffer[n > 0 ? n : 0] = 0;
  return buffer;
}

bool FdFails(int fd, const char* call) {
  if (!Tracked(fd)) return false;
  char name[4096];
  if (config.name_end[0]) return Fails(true, call, FdName(fd, name, sizeof name));
  const long next = counted.load() + 1;
  return Fails(true, call, next == config.fail_at ? FdName(fd, name, sizeof name) : nullptr);
}

mode_t ModeArgument(int flags, va_list args) {
  return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(args, mode_t) : 0;
}

int Opened(bool inside, int fd) {
  if (inside) Track(fd, true);
  return fd;
}

}  // namespace

extern "C" {

#define TK_OPEN_LIKE(NAME)                                                         \
  int NAME(const char* path, int flags, ...) {                                     \
    va_list args;                                                                  \
    va_start(args, flags);                                                         \
    const mode_t mode = ModeArgument(flags, args);                                 \
    va_end(args);                                                                  \
    static const auto real = Next<int (*)(const char*, int, ...)>(#NAME);          \
    const bool inside = Inside(path);                                              \
    if (inside && !started && strcmp(path, config.start) == 0) started = true;     \
    if (Fails(inside, #NAME, path)) return -1;                                     \
    return Opened(inside, real(path, flags, mode));              \
  }
TK_OPEN_LIKE(open)
TK_OPEN_LIKE(open64)

#define TK_OPENAT_LIKE(NAME)                                                       \
  int NAME(int dirfd, const char* path, int flags, ...) {                          \
    va_list args;                                                                  \
    va_start(args, flags);                                                         \
    const mode_t mode = ModeArgument(flags, args);                                 \
    va_end(args);                                                                  \
    static const auto real = Next<int (*)(int, const char*, int, ...)>(#NAME);     \
    const bool inside = InsideAt(dirfd, path);                                     \
    if (Fails(inside, #NAME, path)) return -1;                                     \
    return Opened(inside, real(dirfd, path, flags, mode));       \
  }
TK_OPENAT_LIKE(openat)
TK_OPENAT_LIKE(openat64)

int creat(const char* path, mode_t mode) { return open(path, O_WRONLY | O_CREAT | O_TRUNC, mode); }

int close(int fd) {
  static const auto real = Next<int (*)(int)>("close");
  Track(fd, false);
  return real(fd);
}

DIR* opendir(const char* path) {
  static const auto real = Next<DIR* (*)(const char*)>("opendir");
  if (Fails(Inside(path), "opendir", path)) return nullptr;
  return real(path);
}

#define TK_FD_CALL(RET, NAME, PARAMS, ARGS)                                        \
  RET NAME PARAMS {                                                                \
    static const auto real = Next<RET(*) PARAMS>(#NAME);                           \
    if (FdFails(fd, #NAME)) return -1;                                             \
    return real ARGS;                                                              \
  }
TK_FD_CALL(ssize_t, read, (int fd, void* buf, size_t n), (fd, buf, n))
TK_FD_CALL(ssize_t, pread, (int fd, void* buf, size_t n, off_t at), (fd, buf, n, at))
TK_FD_CALL(ssize_t, pread64, (int fd, void* buf, size_t n, off64_t at), (fd, buf, n, at))
TK_FD_CALL(ssize_t, write, (int fd, const void* buf, size_t n), (fd, buf, n))
TK_FD_CALL(ssize_t, pwrite, (int fd, const void* buf, size_t n, off_t at), (fd, buf, n, at))
TK_FD_CALL(ssize_t, pwrite64, (int fd, const void* buf, size_t n, off64_t at), (fd, buf, n, at))
TK_FD_CALL(ssize_t, writev, (int fd, const struct iovec* v, int n), (fd, v, n))
TK_FD_CALL(int, fsync, (int fd), (fd))
TK_FD_CALL(int, fdatasync, (int fd), (fd))
TK_FD_CALL(int, ftruncate, (int fd, off_t size), (fd, size))
TK_FD_CALL(int, ftruncate64, (int fd, off64_t size), (fd, size))
TK_FD_CALL(int, fallocate, (int fd, int mode, off_t at, off_t size), (fd, mode, at, size))
TK_FD_CALL(int, fallocate64, (int fd, int mode, off64_t at, off64_t size), (fd, mode, at, size))

#define TK_PATH_CALL(NAME, PARAMS, ARGS, INSIDE, PATH)                             \
  int NAME PARAMS {                                                                \
    static const auto real = Next<int(*) PARAMS>(#NAME);                           \
    if (Fails(INSIDE, #NAME, PATH)) return -1;                                     \
    return real ARGS;                                                              \
  }
TK_PATH_CALL(rename, (const char* from, const char* to), (from, to),
             Inside(from) || Inside(to), to)
TK_PATH_CALL(renameat, (int fd1, const char* from, int fd2, const char* to),
             (fd1, from, fd2, to), InsideAt(fd1, from) || InsideAt(fd2, to), to)
TK_PATH_CALL(renameat2, (int fd1, const char* from, int fd2, const char* to, unsigned flags),
             (fd1, from, fd2, to, flags), InsideAt(fd1, from) || InsideAt(fd2, to), to)
TK_PATH_CALL(unlink, (const char* path), (path), Inside(path), path)
TK_PATH_CALL(unlinkat, (int fd, const char* path, int flags), (fd, path, flags),
             InsideAt(fd, path), path)
TK_PATH_CALL(remove, (const char* path), (path), Inside(path), path)
TK_PATH_CALL(rmdir, (const char* path), (path), Inside(path), path)
TK_PATH_CALL(mkdir, (const char* path, mode_t mode), (path, mode), Inside(path), path)
TK_PATH_CALL(mkdirat, (int fd, const char* path, mode_t mode), (fd, path, mode),
             InsideAt(fd, path), path)
TK_PATH_CALL(truncate, (const char* path, off_t size), (path, size), Inside(path), path)

}  // extern "C"
