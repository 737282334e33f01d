#include "platform/storage/data_directory.h"

#include "platform/text/plural.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <random>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/log/debug_log.h"
#include "platform/storage/file_journal.h"
#include "platform/storage/set_aside.h"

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

using Step = DataDirectory::Step;
using StepRecorder = DataDirectory::StepRecorder;

void Note(const StepRecorder* record, Step step, const fs::path& path) {
  if (record && *record) (*record)(step, path);
}

bool FsyncDirectory(const fs::path& dir, const StepRecorder* record = nullptr) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  int rc = ::fsync(fd);
  ::close(fd);
  if (rc == 0) Note(record, Step::SyncDirectory, dir);
  return rc == 0;
}

// A name for a temporary file that no other writer (thread or process) picks at the same time.
std::string TempName(std::string_view name) {
  static std::atomic<uint64_t> counter{0};
  thread_local std::mt19937_64 rng{std::random_device{}()};
  return "." + std::string(name) + ".tmp." + std::to_string(::getpid()) + "." +
         std::to_string(counter.fetch_add(1)) + "." + std::to_string(rng() & 0xffffff);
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
    temp = root / TempName(name);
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

// The background writer: what waits to be written, what is being written, and the passes.
struct DataDirectory::Writer {
  std::mutex mutex;
  std::condition_variable wake;  // to the thread: something to write, a flush, or stop
  std::condition_variable done;  // from the thread: a pass is over
  std::map<std::string, std::string, std::less<>> pending;    // name -> latest content
  std::map<std::string, std::string, std::less<>> in_flight;  // the pass being written
  uint64_t requested = 0;  // requests made (replaces and flushes)
  uint64_t served = 0;     // requests that a finished pass has covered
  bool stop = false;
  bool failing = false;
  std::vector<std::string> problems;  // logged by the owner's thread (DebugLog is not shared)
  std::thread thread;

  void Run(const DataDirectory& dir) {
    std::unique_lock lock(mutex);
    while (true) {
      wake.wait(lock, [&] { return stop || requested > served; });
      if (stop && requested == served) return;
      const uint64_t target = requested;
      in_flight.swap(pending);
      lock.unlock();
      std::vector<FileChange> changes;
      changes.reserve(in_flight.size());
      for (const auto& [name, content] : in_flight) changes.push_back({name, content});
      std::vector<std::string> failed, why;
      const std::vector<bool> ok = WriteBatch(dir.root_, changes, why, &dir.record_);
      for (std::size_t i = 0; i < changes.size(); ++i)
        if (!ok[i]) failed.push_back(changes[i].name);
      lock.lock();
      for (const std::string& name : failed) {
        // Kept for the next pass, unless a newer content is already waiting.
        auto it = in_flight.find(name);
        if (!pending.contains(name)) pending.emplace(name, std::move(it->second));
      }
      in_flight.clear();
      // A full disk fails every pass until there is room: one line when the files start to
      // fail (the first reason) and one when they are written again, not one per save.
      const bool was_failing = failing;
      failing = !failed.empty();
      if (failing && !was_failing && !why.empty()) {
        why.resize(1);
        why[0] += "; " + Counted(pending.size(), "file", "files") +
                  " kept in memory and written at the next save";
      } else if (failing) {
        why.clear();
      } else if (was_failing) {
        why.push_back("DataDirectory: writing works again; the unsaved files are written");
      }
      for (std::string& line : why)
        if (problems.size() < 100) problems.push_back(std::move(line));
      served = target;
      done.notify_all();
    }
  }
};

DataDirectory::DataDirectory(fs::path root, DebugLog& log) : root_(std::move(root)), log_(log) {}

DataDirectory::~DataDirectory() {
  if (!writer_) return;
  bool written = Flush();
  {
    std::lock_guard lock(writer_->mutex);
    writer_->stop = true;
  }
  writer_->wake.notify_all();
  writer_->thread.join();
  if (!written)
    log_.Error("DataDirectory: " + Counted(writer_->pending.size(), "file", "files") + " in " +
               root_.string() + (writer_->pending.size() == 1 ? " could not be written and is lost"
                                                               : " could not be written and are lost"));
}

void DataDirectory::StartBackgroundWrites() {
  if (writer_) return;
  writer_ = std::make_unique<Writer>();
  writer_->thread = std::thread([this] { writer_->Run(*this); });
}

bool DataDirectory::Flush() const {
  if (journal_ && !journal_->FlushFiles()) return false;
  if (!writer_) return true;
  Writer& w = *writer_;
  bool ok;
  {
    std::unique_lock lock(w.mutex);
    const uint64_t ticket = ++w.requested;
    w.wake.notify_one();
    w.done.wait(lock, [&] { return w.served >= ticket; });
    ok = !w.failing;
  }
  LogWriterProblems();
  return ok;
}

bool DataDirectory::write_failing() const {
  if (journal_ && journal_->files_failing()) return true;
  if (!writer_) return false;
  std::lock_guard lock(writer_->mutex);
  return writer_->failing;
}

void DataDirectory::LogWriterProblems() const {
  if (!writer_) return;
  std::vector<std::string> lines;
  {
    std::lock_guard lock(writer_->mutex);
    lines.swap(writer_->problems);
  }
  for (const std::string& line : lines) log_.Warn(line);
}

fs::path DataDirectory::PathOf(std::string_view name) const { return root_ / fs::path(name); }

std::vector<bool> DataDirectory::WriteBatch(const fs::path& root,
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
  if (touched && !FsyncDirectory(root, record))
    problems.push_back("DataDirectory: cannot sync directory " + root.string() + ": " +
                       ErrnoText(errno));
  return done;
}

std::vector<std::string> DataDirectory::Names() const {
  // What the writer or the journal holds is taken before the directory is listed: a listing
  // can miss a file that is renamed into place while it runs (tmpfs does), and every file
  // written during the listing was held when it began, since only the caller's thread hands
  // new changes over.
  std::map<std::string, bool, std::less<>> held;  // name -> present
  if (writer_) {
    std::lock_guard lock(writer_->mutex);
    for (const auto* waiting : {&writer_->in_flight, &writer_->pending})
      for (const auto& entry : *waiting) held[entry.first] = true;
  }
  if (journal_) {
    for (const std::string& name : journal_->HeldNames()) {
      // Written since it was named: the file on disk is current, and the listing below has it.
      // (Only a held removal hides a file.)
      std::optional<std::optional<std::string>> file = journal_->HeldFile(name);
      if (file) held[name] = file->has_value();
    }
  }
  std::map<std::string, bool, std::less<>> names;
  std::error_code ec;
  for (fs::directory_iterator it(root_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::error_code type_ec;
    if (!name.empty() && name[0] != '.' && IsPlainName(name) && it->is_regular_file(type_ec))
      names[name] = true;
  }
  for (const auto& [name, present] : held) names[name] = present;
  std::vector<std::string> out;
  for (const auto& [name, present] : names)
    if (present) out.push_back(name);
  return out;
}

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
  if (journal_) {
    if (auto held = journal_->HeldFile(name)) return held->has_value();
  }
  if (writer_) {
    std::lock_guard lock(writer_->mutex);
    if (writer_->pending.contains(name) || writer_->in_flight.contains(name)) return true;
  }
  std::error_code ec;
  return fs::is_regular_file(PathOf(name), ec);
}

std::optional<std::string> DataDirectory::Read(std::string_view name, std::size_t max_bytes) const {
  return Read(name, max_bytes, nullptr);
}

std::optional<std::string> DataDirectory::Read(std::string_view name, std::size_t max_bytes,
                                               std::string* problem) const {
  if (problem) problem->clear();
  if (!IsPlainName(name)) {
    log_.Warn("DataDirectory: refused file name \"" + std::string(name) + "\"");
    if (problem) *problem = "is not a plain file name";
    return std::nullopt;
  }
  const fs::path path = PathOf(name);
  // What is wrong with the file: to the caller when it asked, else one log line.
  auto report = [&](const std::string& what) {
    if (problem)
      *problem = what;
    else
      log_.Warn("DataDirectory: " + path.string() + " " + what);
  };
  if (journal_) {
    if (auto held = journal_->HeldFile(name)) {
      if (!*held) return std::nullopt;  // removed, not yet on disk
      if ((*held)->size() > max_bytes) {
        report("is larger than " + Counted(max_bytes, "byte", "bytes"));
        return std::nullopt;
      }
      return std::move(**held);
    }
  }
  if (writer_) {
    LogWriterProblems();
    std::lock_guard lock(writer_->mutex);
    const std::string* held = nullptr;
    if (auto it = writer_->pending.find(name); it != writer_->pending.end())
      held = &it->second;
    else if (auto jt = writer_->in_flight.find(name); jt != writer_->in_flight.end())
      held = &jt->second;
    if (held) {
      if (held->size() > max_bytes) {
        report("is larger than " + Counted(max_bytes, "byte", "bytes"));
        return std::nullopt;
      }
      return *held;
    }
  }
  // O_NONBLOCK: opening a FIFO put there in the file's place must not wait for a writer. It
  // changes nothing for a regular file, the only kind read.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno != ENOENT) report(std::string("cannot be opened: ") + ErrnoText(errno));
    return std::nullopt;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    report(S_ISDIR(st.st_mode) ? "is a directory, not a file" : "is not a regular file");
    return std::nullopt;
  }
  if (static_cast<uint64_t>(st.st_size) > max_bytes) {
    ::close(fd);
    report("is larger than " + Counted(max_bytes, "byte", "bytes"));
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
      report(std::string("cannot be read: ") + ErrnoText(err));
      return std::nullopt;
    }
    if (n == 0) break;
    // The file may grow while it is read: the cap holds for what is read, not only for stat.
    if (out.size() + static_cast<std::size_t>(n) > max_bytes) {
      ::close(fd);
      report("is larger than " + Counted(max_bytes, "byte", "bytes"));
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
  if (journal_) {
    journal_->StageFile(name, std::string(content));
    return true;
  }
  if (writer_) {
    LogWriterProblems();
    {
      std::lock_guard lock(writer_->mutex);
      writer_->pending.insert_or_assign(std::string(name), std::string(content));
      ++writer_->requested;
    }
    writer_->wake.notify_one();
    return true;
  }
  std::string problem;
  if (ReplaceNow(name, content, /*sync_directory=*/true, &problem)) {
    if (!problem.empty()) log_.Warn(problem);
    return true;
  }
  log_.Warn(problem);
  return false;
}

bool DataDirectory::ReplaceAtomically(std::string_view name, std::string_view content,
                                      std::string* problem) const {
  std::string why;
  const bool ok = IsPlainName(name) && ReplaceNow(name, content, /*sync_directory=*/true, &why);
  if (!IsPlainName(name)) why = "refused file name \"" + std::string(name) + "\"";
  if (problem) *problem = ok ? std::string() : why;
  return ok;
}

// The replace itself: temporary file, write, fsync, rename (and the directory's fsync when
// asked). Touches nothing but the file system, so the writer thread can run it; what went
// wrong is left in `problem` (also set, with true, when only the directory sync failed).
bool DataDirectory::ReplaceNow(std::string_view name, std::string_view content,
                               bool sync_directory, std::string* problem) const {
  Replace r;
  r.record = &record_;
  if (!r.Begin(root_, name, content) || !r.Sync() || !r.Finish()) {
    *problem = std::move(r.problem);
    return false;
  }
  // The rename is durable once the directory entry is on disk.
  if (sync_directory && !FsyncDirectory(root_, &record_))
    *problem = "DataDirectory: cannot sync directory " + root_.string() + ": " + ErrnoText(errno);
  return true;
}

std::vector<bool> DataDirectory::WriteJournaled(const fs::path& root,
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
      problems.push_back("DataDirectory: cannot sync " + (root / fs::path(changes[i].name)).string() +
                         ": " + ErrnoText(sync_errors[i]));
  }
  // A new file's or a removed one's directory entry is durable once the directory is synced.
  if (touched_directory && !FsyncDirectory(root, record))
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

bool DataDirectory::MoveAside(std::string_view name) const {
  if (!IsPlainName(name)) {
    log_.Warn("DataDirectory: refused file name \"" + std::string(name) + "\"");
    return false;
  }
  // A change still waiting would bring the file back over the set-aside name's place.
  if (journal_ && journal_->HeldFile(name)) journal_->FlushFiles();
  if (writer_) Flush();
  std::string why;
  if (!SetAside(PathOf(name), &why)) {
    log_.Warn("DataDirectory: cannot move " + PathOf(name).string() + " aside: " +
              (why.empty() ? std::string("no such file") : why));
    return false;
  }
  return true;
}

bool DataDirectory::Remove(std::string_view name) const {
  if (!IsPlainName(name)) {
    log_.Warn("DataDirectory: refused file name \"" + std::string(name) + "\"");
    return false;
  }
  if (journal_) {
    // Removed in the same unit as the frame's other changes.
    journal_->StageFile(name, std::nullopt);
    return true;
  }
  Flush();  // a replace still waiting would bring the file back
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
  return {};
}

}  // namespace platform
