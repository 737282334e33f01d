#include "platform/storage/durable_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <random>
#include <thread>

namespace fs = std::filesystem;

namespace platform {

namespace {

using Step = DurableFiles::Step;
using StepRecorder = DurableFiles::StepRecorder;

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

void Note(const StepRecorder* record, Step step, const fs::path& path) {
  if (record && *record) (*record)(step, path);
}

// One atomic replace in its three steps, so that a batch can sync its temporary files together
// (the file system then commits them in one go instead of one by one).
struct Replace {
  fs::path target, temp;
  int fd = -1;
  std::string problem;
  const StepRecorder* record = nullptr;

  bool Fail(const char* what, int err) {
    if (fd >= 0) ::close(fd);
    fd = -1;
    ::unlink(temp.c_str());
    problem = "DataDirectory: cannot " + std::string(what) + " " + target.string() + ": " +
              ErrnoText(err);
    return false;
  }
  // Creates the temporary file next to the target and writes the content into it.
  bool Begin(const fs::path& root, std::string_view name, std::string_view content) {
    target = root / fs::path(name);
    temp = root / DurableFiles::TempName(name);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
      problem = "DataDirectory: cannot create " + temp.string() + ": " + ErrnoText(errno);
      return false;
    }
    if (!WriteAll(fd, content)) return Fail("write", errno);
    Note(record, Step::Write, temp);
    return true;
  }
  bool Sync() {
    if (::fsync(fd) != 0) return Fail("sync", errno);
    Note(record, Step::Sync, temp);
    return true;
  }
  // Closes the synced temporary file and renames it over the target.
  bool Finish() {
    int rc = ::close(fd);
    fd = -1;
    if (rc != 0) return Fail("close", errno);
    if (::rename(temp.c_str(), target.c_str()) != 0) return Fail("replace", errno);
    Note(record, Step::Rename, temp);
    return true;
  }
};

// Runs sync(i) for i in [0, n), several at once: syncs whose waits overlap share the file
// system's journal commits instead of paying one each.
template <class Sync>
void SyncInParallel(std::size_t n, Sync sync) {
  const std::size_t helpers = std::min<std::size_t>(n > 0 ? n - 1 : 0, 7);
  auto work = [&](std::size_t first) {
    for (std::size_t j = first; j < n; j += helpers + 1) sync(j);
  };
  std::vector<std::thread> threads;
  for (std::size_t t = 1; t <= helpers; ++t) threads.emplace_back(work, t);
  work(0);
  for (std::thread& t : threads) t.join();
}

// Writes all of `data` at the start of `fd`, riding out short writes and signals.
bool PwriteAll(int fd, std::string_view data) {
  std::size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::pwrite(fd, data.data() + done, data.size() - done, static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::string DurableFiles::TempName(std::string_view name) {
  static std::atomic<uint64_t> counter{0};
  thread_local std::mt19937_64 rng{std::random_device{}()};
  return "." + std::string(name) + ".tmp." + std::to_string(::getpid()) + "." +
         std::to_string(counter.fetch_add(1)) + "." + std::to_string(rng() & 0xffffff);
}

bool DurableFiles::SyncDirectory(const fs::path& dir, const StepRecorder* record) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  int rc = ::fsync(fd);
  ::close(fd);
  if (rc == 0) Note(record, Step::SyncDirectory, dir);
  return rc == 0;
}

std::vector<bool> DurableFiles::WriteBatch(const fs::path& root,
                                           const std::vector<FileChange>& changes,
                                           std::vector<std::string>& problems,
                                           const StepRecorder* record) {
  const std::size_t n = changes.size();
  std::vector<Replace> batch(n);
  std::vector<char> ok(n, 0);  // not vector<bool>: the syncs write it at once
  for (std::size_t i = 0; i < n; ++i) {
    batch[i].record = record;
    if (changes[i].content) ok[i] = batch[i].Begin(root, changes[i].name, *changes[i].content);
  }
  SyncInParallel(n, [&](std::size_t j) {
    if (ok[j]) ok[j] = batch[j].Sync();
  });
  std::vector<bool> done(n, false);
  bool touched = false;
  for (std::size_t i = 0; i < n; ++i) {
    if (!changes[i].content) {
      const fs::path path = root / fs::path(changes[i].name);
      done[i] = ::unlink(path.c_str()) == 0 || errno == ENOENT;
      if (!done[i]) problems.push_back("DataDirectory: cannot remove " + path.string() + ": " +
                                       ErrnoText(errno));
    } else if (ok[i] && batch[i].Finish()) {
      done[i] = true;
    } else {
      problems.push_back(std::move(batch[i].problem));
    }
    touched = touched || done[i];
  }
  // One directory sync makes every rename and removal of the pass durable.
  if (touched && !SyncDirectory(root, record))
    problems.push_back("DataDirectory: cannot sync directory " + root.string() + ": " +
                       ErrnoText(errno));
  return done;
}

bool DurableFiles::ReplaceNow(const fs::path& root, std::string_view name,
                              std::string_view content, bool sync_directory,
                              const StepRecorder* record, std::string* problem) {
  Replace r;
  r.record = record;
  if (!r.Begin(root, name, content) || !r.Sync() || !r.Finish()) {
    *problem = std::move(r.problem);
    return false;
  }
  // The rename is durable once the directory entry is on disk.
  if (sync_directory && !SyncDirectory(root, record))
    *problem = "DataDirectory: cannot sync directory " + root.string() + ": " + ErrnoText(errno);
  return true;
}

std::vector<bool> DurableFiles::WriteJournaled(const fs::path& root,
                                               const std::vector<FileChange>& changes,
                                               std::vector<std::string>& problems,
                                               const StepRecorder* record) {
  const std::size_t n = changes.size();
  std::vector<int> fds(n, -1);
  std::vector<char> ok(n, 0);  // not vector<bool>: the syncs write it at once
  std::vector<std::size_t> atomic;  // changes made the way of WriteBatch
  bool touched_directory = false;
  for (std::size_t i = 0; i < n; ++i) {
    const fs::path path = root / fs::path(changes[i].name);
    if (!changes[i].content) {
      ok[i] = ::unlink(path.c_str()) == 0 || errno == ENOENT;
      if (!ok[i]) problems.push_back("DataDirectory: cannot remove " + path.string() + ": " +
                                     ErrnoText(errno));
      touched_directory = touched_directory || ok[i];
      continue;
    }
    // Only a plain regular file of its own is overwritten: anything else in the file's place (a
    // symbolic link, a hard link to another name, a FIFO, a directory) is replaced, or refused,
    // as an atomic replace does.
    struct stat st {};
    int fd = -1;
    bool created = false;
    if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT) {
      fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
      created = fd >= 0;
    } else if (S_ISREG(st.st_mode) && st.st_nlink == 1) {
      fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    }
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1)) {
      ::close(fd);
      fd = -1;
    }
    if (fd < 0) {
      atomic.push_back(i);
      continue;
    }
    const std::string& content = *changes[i].content;
    if (!PwriteAll(fd, content) || ::ftruncate(fd, static_cast<off_t>(content.size())) != 0) {
      problems.push_back("DataDirectory: cannot write " + path.string() + ": " + ErrnoText(errno));
      ::close(fd);
      continue;
    }
    Note(record, Step::Write, path);
    fds[i] = fd;
    touched_directory = touched_directory || created;
  }
  // The data (and a changed length) reach the disk before the caller lets its copies go.
  std::vector<int> sync_errors(n, 0);
  SyncInParallel(n, [&](std::size_t j) {
    if (fds[j] < 0) return;
    if (::fdatasync(fds[j]) == 0) {
      ok[j] = 1;
      Note(record, Step::Sync, root / fs::path(changes[j].name));
    } else {
      sync_errors[j] = errno;
    }
  });
  for (std::size_t i = 0; i < n; ++i) {
    if (fds[i] < 0) continue;
    ::close(fds[i]);
    if (sync_errors[i] != 0)
      problems.push_back("DataDirectory: cannot sync " +
                         (root / fs::path(changes[i].name)).string() + ": " +
                         ErrnoText(sync_errors[i]));
  }
  // A new file's or a removed one's directory entry is durable once the directory is synced.
  if (touched_directory && !SyncDirectory(root, record))
    problems.push_back("DataDirectory: cannot sync directory " + root.string() + ": " +
                       ErrnoText(errno));
  std::vector<bool> done(ok.begin(), ok.end());
  if (!atomic.empty()) {
    std::vector<FileChange> rest;
    rest.reserve(atomic.size());
    for (std::size_t i : atomic) rest.push_back(changes[i]);
    const std::vector<bool> rest_done = WriteBatch(root, rest, problems, record);
    for (std::size_t k = 0; k < atomic.size(); ++k) done[atomic[k]] = rest_done[k];
  }
  return done;
}

}  // namespace platform
