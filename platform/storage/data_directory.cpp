#include "platform/storage/data_directory.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <system_error>

#include "platform/log/debug_log.h"
#include "platform/storage/background_writer.h"
#include "platform/storage/file_journal.h"
#include "platform/storage/set_aside.h"
#include "platform/text/plural.h"

namespace fs = std::filesystem;

namespace platform {

namespace {

std::string ErrnoText(int err) { return std::strerror(err); }

}  // namespace

DataDirectory::DataDirectory(fs::path root, DebugLog& log) : root_(std::move(root)), log_(log) {}

DataDirectory::~DataDirectory() {
  if (!writer_) return;
  const bool written = Flush();
  const std::size_t lost = writer_->Stop();
  if (!written)
    log_.Error("DataDirectory: " + Counted(lost, "file", "files") + " in " + root_.string() +
               (lost == 1 ? " could not be written and is lost"
                          : " could not be written and are lost"));
}

void DataDirectory::StartBackgroundWrites() {
  if (writer_) return;
  writer_ = std::make_unique<BackgroundWriter>(root_, record_);
}

bool DataDirectory::Flush() const {
  if (journal_ && !journal_->FlushFiles()) return false;
  if (!writer_) return true;
  const bool ok = writer_->Flush();
  LogWriterProblems();
  return ok;
}

bool DataDirectory::write_failing() const {
  if (journal_ && journal_->files_failing()) return true;
  return writer_ && writer_->failing();
}

void DataDirectory::LogWriterProblems() const {
  if (!writer_) return;
  for (const std::string& line : writer_->TakeProblems()) log_.Warn(line);
}

fs::path DataDirectory::PathOf(std::string_view name) const { return root_ / fs::path(name); }

std::vector<std::string> DataDirectory::Names() const {
  // What the writer or the journal holds is taken before the directory is listed: a listing
  // can miss a file that is renamed into place while it runs (tmpfs does), and every file
  // written during the listing was held when it began, since only the caller's thread hands
  // new changes over.
  std::map<std::string, bool, std::less<>> held;  // name -> present
  if (writer_)
    for (std::string& name : writer_->HeldNames()) held[std::move(name)] = true;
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

bool DataDirectory::Prepare(std::string* error, bool probe) const {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  std::error_code ec;
  fs::create_directories(root_, ec);
  if (ec) return fail("cannot create " + root_.string() + ": " + ec.message());
  if (!fs::is_directory(root_, ec)) return fail(root_.string() + " is not a directory");
  // Writable? Make and remove a probe file (access(2) would miss a read-only mount for root).
  if (probe) {
    const fs::path trial = root_ / DurableFiles::TempName("probe");
    int fd = ::open(trial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return fail("cannot write in " + root_.string() + ": " + ErrnoText(errno));
    ::close(fd);
    ::unlink(trial.c_str());
  }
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
  if (writer_ && writer_->Holds(name)) return true;
  std::error_code ec;
  return fs::is_regular_file(PathOf(name), ec);
}

std::optional<std::string> DataDirectory::Read(std::string_view name, std::size_t max_bytes) const {
  return Read(name, max_bytes, nullptr);
}

void DataDirectory::Unreadable(std::string_view name, const std::string& problem) const {
  const std::string line = "cannot read " + PathOf(name).string() + ": " + problem;
  if (on_unreadable_)
    on_unreadable_(line);
  else
    log_.Error("DataDirectory: " + line);
}

std::optional<std::string> DataDirectory::Read(std::string_view name, std::size_t max_bytes,
                                               std::string* problem, FileFault* fault) const {
  if (problem) problem->clear();
  if (fault) *fault = FileFault::Damaged;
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
    // Read before, or handed over since: no disk needed.
    if (std::optional<std::string> known = journal_->KnownFile(name)) {
      if (known->size() > max_bytes) {
        report("is larger than " + Counted(max_bytes, "byte", "bytes"));
        return std::nullopt;
      }
      return known;
    }
  }
  if (writer_) {
    LogWriterProblems();
    if (std::optional<std::string> held = writer_->Held(name)) {
      if (held->size() > max_bytes) {
        report("is larger than " + Counted(max_bytes, "byte", "bytes"));
        return std::nullopt;
      }
      return held;
    }
  }
  // O_NONBLOCK: opening a FIFO put there in the file's place must not wait for a writer. It
  // changes nothing for a regular file, the only kind read.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  // A failure of the system says nothing about the file's content.
  auto unreachable = [&](const std::string& what) {
    if (fault) *fault = FileFault::Unreachable;
    report(what);
  };
  if (fd < 0) {
    if (errno != ENOENT) unreachable(std::string("cannot be opened: ") + ErrnoText(errno));
    return std::nullopt;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    unreachable(std::string("cannot be examined: ") + ErrnoText(err));
    return std::nullopt;
  }
  if (!S_ISREG(st.st_mode)) {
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
      unreachable(std::string("cannot be read: ") + ErrnoText(err));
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
  if (journal_) journal_->NoteRead(name, out);
  return out;
}

bool DataDirectory::ReplaceAtomically(std::string_view name, std::string_view content) const {
  if (!IsPlainName(name)) {
    log_.Warn("DataDirectory: refused file name \"" + std::string(name) + "\"");
    return false;
  }
  if (journal_) {
    // A small file the session never read is read once, so that writing back what it holds
    // (a start saving the order it found) makes no unit: a read costs far less than a commit
    // and a synced write.
    constexpr std::size_t kCompareBytes = 64u << 10;
    if (content.size() <= kCompareBytes && !journal_->HeldFile(name) && !journal_->KnownFile(name)) {
      std::string ignored;
      Read(name, kCompareBytes, &ignored);
    }
    journal_->StageFile(name, std::string(content));
    return true;
  }
  if (writer_) {
    LogWriterProblems();
    writer_->Hand(name, content);
    return true;
  }
  std::string problem;
  if (DurableFiles::ReplaceNow(root_, name, content, /*sync_directory=*/true, &record_, &problem)) {
    if (!problem.empty()) log_.Warn(problem);
    return true;
  }
  log_.Warn(problem);
  return false;
}

bool DataDirectory::ReplaceAtomically(std::string_view name, std::string_view content,
                                      std::string* problem) const {
  std::string why;
  if (journal_ && IsPlainName(name)) journal_->Forget(name);  // written past the journal
  const bool ok = IsPlainName(name) && DurableFiles::ReplaceNow(root_, name, content,
                                                                /*sync_directory=*/true, &record_,
                                                                &why);
  if (!IsPlainName(name)) why = "refused file name \"" + std::string(name) + "\"";
  if (problem) *problem = ok ? std::string() : why;
  return ok;
}

bool DataDirectory::MoveAside(std::string_view name) const {
  if (!IsPlainName(name)) {
    log_.Warn("DataDirectory: refused file name \"" + std::string(name) + "\"");
    return false;
  }
  // A change still waiting would bring the file back over the set-aside name's place.
  if (journal_ && journal_->HeldFile(name)) journal_->FlushFiles();
  if (writer_) Flush();
  // What the save must keep under the set-aside name, read as the game read it.
  std::optional<std::string> kept;
  std::string unread;  // why it could not be kept
  if (journal_ && journal_->TakesSetAsides()) kept = Read(name, kSetAsideCopyBytes, &unread);
  if (journal_) journal_->Forget(name);
  std::string why;
  const std::optional<std::filesystem::path> aside = SetAside(PathOf(name), &why);
  if (!aside) {
    log_.Warn("DataDirectory: cannot move " + PathOf(name).string() + " aside: " +
              (why.empty() ? std::string("no such file") : why));
    return false;
  }
  set_asides_made_.fetch_add(1, std::memory_order_relaxed);
  if (journal_ && journal_->TakesSetAsides()) {
    if (kept)
      journal_->SetAside(name, aside->filename().string(), std::move(*kept));
    else
      log_.Warn("DataDirectory: " + aside->filename().string() + " " + unread +
                ", so the save keeps only the rename of this session");
  }
  return true;
}

bool DataDirectory::Remove(std::string_view name, bool sync_directory) const {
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
  if (sync_directory) DurableFiles::SyncDirectory(root_);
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
