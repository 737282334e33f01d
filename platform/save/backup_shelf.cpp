#include "platform/save/backup_shelf.h"

#include <algorithm>
#include <charconv>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/log/debug_log.h"

namespace platform {

namespace {

constexpr std::string_view kPrefix = "backup-";
constexpr std::string_view kSuffix = ".tksave";

// "backup-000012-quit.tksave" -> 12 and "quit".
std::optional<std::pair<int64_t, std::string>> ParseName(std::string_view name) {
  // The length test comes before the suffix is cut out, so the subtraction cannot wrap below zero;
  // it also leaves at least one character between prefix and suffix.
  if (name.substr(0, kPrefix.size()) != kPrefix || name.size() <= kPrefix.size() + kSuffix.size() ||
      name.substr(name.size() - kSuffix.size()) != kSuffix)
    return std::nullopt;
  std::string_view middle = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
  const std::size_t dash = middle.find('-');
  if (dash == std::string_view::npos || dash == 0) return std::nullopt;
  int64_t id = 0;
  auto res = std::from_chars(middle.data(), middle.data() + dash, id);
  // The digits must reach right up to the first dash: "12x-quit" stops at x and is refused, as is
  // number 0.
  if (res.ec != std::errc() || res.ptr != middle.data() + dash || id < 1) return std::nullopt;
  return std::make_pair(id, std::string(middle.substr(dash + 1)));
}

std::string MakeName(int64_t id, const std::string& reason) {
  std::string number = std::to_string(id);
  if (number.size() < 6) number.insert(0, 6 - number.size(), '0');
  return std::string(kPrefix) + number + "-" + (reason.empty() ? "backup" : reason) +
         std::string(kSuffix);
}

// A reason goes into a file name: letters only.
std::string CleanReason(const std::string& reason) {
  std::string out;
  for (char c : reason)
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) out += c;
  return out;
}

// "product_3.json.corrupt", "prefs.sqlite3.corrupt.2": names SetAside gives.
bool IsSetAsideName(std::string_view name) {
  constexpr std::string_view kMark = ".corrupt";
  const std::size_t at = name.rfind(kMark);
  if (at == std::string_view::npos || at == 0) return false;
  std::string_view rest = name.substr(at + kMark.size());
  if (rest.empty()) return true;
  if (rest.front() != '.' || rest.size() == 1) return false;
  return std::all_of(rest.begin() + 1, rest.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::optional<std::vector<std::string>> BackupShelf::SetAsideNames() const {
  std::vector<std::string> out;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder_.parent_path(), ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (IsSetAsideName(name)) out.push_back(name);
  }
  if (ec) return std::nullopt;
  std::sort(out.begin(), out.end());
  return out;
}

BackupShelf::SetAsides BackupShelf::ReadSetAsides() const {
  SetAsides marks;
  std::string problem;
  FileFault fault;
  std::optional<std::string> text = dir_.Read(kSetAsidesFile, 1u << 20, &problem, &fault);
  if (!text && !problem.empty() && fault == FileFault::Unreachable) {
    marks.unknown = true;  // not damage: the marks are there, only not readable now
    return marks;
  }
  if (!text) return marks;
  // A damaged file counts as none: every set-aside is then new, and the newest backup kept.
  const nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
  if (!j.is_object()) return marks;
  if (j.contains("kept") && j["kept"].is_number_integer()) marks.kept = j["kept"].get<int64_t>();
  auto names = [&](const char* key, std::vector<std::string>& out) {
    if (j.contains(key) && j[key].is_array())
      for (const auto& name : j[key])
        if (name.is_string()) out.push_back(name.get<std::string>());
    std::sort(out.begin(), out.end());
  };
  names("seen", marks.seen);
  // Marks of a game that told no one: what it had seen was logged then, and is no news now.
  if (j.contains("told")) names("told", marks.told);
  else marks.told = marks.seen;
  return marks;
}

void BackupShelf::WriteSetAsides(const SetAsides& marks) {
  nlohmann::json j;
  j["kept"] = marks.kept;
  j["seen"] = marks.seen;
  j["told"] = marks.told;
  std::string why;
  const std::string text = j.dump() + "\n";
  if (!dir_.ReplaceAtomically(kSetAsidesFile, text, &why))
    log_.Warn("BackupShelf: cannot write " + (folder_ / kSetAsidesFile).string() + ": " + why);
  else
    Changed(kSetAsidesFile, text);
}

void BackupShelf::NoteSetAsides() {
  // A folder or a marks file that cannot be read now changes nothing: no mark moves.
  const std::optional<std::vector<std::string>> listed = SetAsideNames();
  SetAsides marks = ReadSetAsides();
  if (!listed || marks.unknown) return;
  const std::vector<std::string>& now = *listed;
  const bool fresh = std::any_of(now.begin(), now.end(), [&](const std::string& name) {
    return !std::binary_search(marks.seen.begin(), marks.seen.end(), name);
  });
  if (!fresh && now == marks.seen) return;
  if (fresh) {
    const std::vector<Named> files = Files();
    if (!files.empty() && files.back().id != marks.kept) {
      marks.kept = files.back().id;
      log_.Warn("BackupShelf: a file of the save was set aside; backup " + std::to_string(marks.kept) +
                ", taken before, is kept until a backup is restored");
    }
  }
  marks.seen = now;
  WriteSetAsides(marks);
}

void BackupShelf::Restored() {
  std::lock_guard marks_lock(marks_mutex_);
  SetAsides marks = ReadSetAsides();
  if (marks.kept == 0 && !dir_.Exists(kSetAsidesFile)) return;
  marks.kept = 0;
  if (auto names = SetAsideNames()) marks.seen = std::move(*names);
  marks.told = marks.seen;
  WriteSetAsides(marks);
}

BackupShelf::Untold BackupShelf::UntoldSetAsides() {
  std::lock_guard marks_lock(marks_mutex_);
  NoteSetAsides();
  Untold untold;
  const SetAsides marks = ReadSetAsides();
  if (marks.unknown) return untold;
  for (const std::string& name : SetAsideNames().value_or(std::vector<std::string>{}))
    if (!std::binary_search(marks.told.begin(), marks.told.end(), name))
      untold.set_asides.push_back(name);
  if (!untold.set_asides.empty()) untold.backup = marks.kept;
  return untold;
}

void BackupShelf::Told(const std::vector<std::string>& set_asides) {
  std::lock_guard marks_lock(marks_mutex_);
  SetAsides marks = ReadSetAsides();
  if (marks.unknown) return;
  for (const std::string& name : set_asides) marks.told.push_back(name);
  std::sort(marks.told.begin(), marks.told.end());
  marks.told.erase(std::unique(marks.told.begin(), marks.told.end()), marks.told.end());
  WriteSetAsides(marks);
}

BackupShelf::BackupShelf(const std::filesystem::path& data_dir, DebugLog& log, Writes writes)
    : folder_(data_dir / kFolder), dir_(folder_, log), log_(log), writes_(writes) {
  for (const Named& n : Files()) next_id_ = std::max(next_id_, n.id + 1);
}

BackupShelf::~BackupShelf() {
  if (writer_.joinable()) {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    writer_.join();  // it writes the queue out before it returns
  }
  // A worker runs what it was given before it goes: wait for it.
  Wait();
}

void BackupShelf::SetWorker(Worker worker) {
  std::lock_guard lock(mutex_);
  worker_ = std::move(worker);
}

std::vector<BackupShelf::Named> BackupShelf::Files() const {
  std::vector<Named> out;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
    const std::string name = entry.path().filename().string();
    if (auto parsed = ParseName(name)) out.push_back({parsed->first, parsed->second, name});
  }
  // Directory order is unspecified, while Rotate and List depend on ascending numbers.
  std::sort(out.begin(), out.end(), [](const Named& a, const Named& b) { return a.id < b.id; });
  return out;
}

std::optional<int64_t> BackupShelf::Write(const SaveArchive& archive, const Repeats& repeats,
                                          std::string* error) {
  std::unique_lock marks_lock(marks_mutex_, std::defer_lock);
  // Whether the newest backup stands for this one, looked at before the folder is prepared (a
  // backup left out writes nothing). Not the one kept from before a set-aside: it holds the save
  // from before the damage, which the live one may not continue.
  if (repeats) {
    const std::vector<Named> files = Files();  // none when there is no folder yet
    if (!files.empty()) {
      marks_lock.lock();
      NoteSetAsides();  // a set-aside not seen yet makes the newest the one kept
      const SetAsides marks = ReadSetAsides();
      if (!marks.unknown && files.back().id != marks.kept) {
        const BackupEntry newest = Read(files.back(), /*with_files=*/false);
        if (newest.archive && repeats(*newest.archive, archive)) return newest.id;
      }
    }
  }
  std::string why;
  // No trial file: the backup's own temporary file shows whether the folder can be written.
  if (!dir_.Prepare(&why, /*probe=*/false)) {
    if (error) *error = why;
    return std::nullopt;
  }
  if (!marks_lock.owns_lock()) {
    marks_lock.lock();
    // Before this backup, which may hold a new save started over a set-aside one.
    NoteSetAsides();
  }
  int64_t id = 0;
  {
    std::lock_guard lock(mutex_);
    id = next_id_++;
  }
  const std::string name = MakeName(id, CleanReason(archive.reason));
  const std::string bytes = EncodeSaveArchive(archive);
  if (!dir_.ReplaceAtomically(name, bytes, &why)) {
    if (error) *error = why;
    return std::nullopt;
  }
  Changed(name, bytes);
  Rotate();
  return id;
}

std::optional<int64_t> BackupShelf::WriteNow(const SaveArchive& archive, std::string* error) {
  return Write(archive, nullptr, error);
}

void BackupShelf::Rotate() {
  std::vector<Named> files = Files();
  if (files.size() <= static_cast<std::size_t>(kKept)) return;
  // The newest before a bankruptcy stays even when ten newer ones have come since, and so does
  // the newest before a set-aside.
  int64_t keep_bankruptcy = 0;
  for (const Named& n : files)
    if (n.reason == kBankruptcyReason) keep_bankruptcy = n.id;
  const SetAsides marks = ReadSetAsides();
  if (marks.unknown) return;  // the backup it keeps is not known now: none goes
  const int64_t keep_set_aside = marks.kept;
  const std::size_t first_kept = files.size() - kKept;
  // Unlinked without a sync of the folder: the backup just written is durable already, and one
  // that a power cut brings back goes at the next rotation.
  for (std::size_t i = 0; i < first_kept; ++i)
    if (files[i].id != keep_bankruptcy && files[i].id != keep_set_aside &&
        dir_.Remove(files[i].file, /*sync_directory=*/false))
      Changed(files[i].file, std::nullopt);
}

void BackupShelf::Submit(SaveArchive archive, Repeats repeats) {
  if (writes_ == Writes::OnCaller) {  // no threads: written now
    if (write_failing()) repeats = nullptr;
    std::string why;
    const bool ok = Write(archive, repeats, &why).has_value();
    std::lock_guard lock(mutex_);
    Written(std::move(archive), ok, why);
    return;
  }
  {
    std::lock_guard lock(mutex_);
    queue_.push_back({std::move(archive), std::move(repeats)});
  }
  Wake();
}

void BackupShelf::Retry() {
  if (writes_ == Writes::OnCaller) {
    std::vector<SaveArchive> again;
    {
      std::lock_guard lock(mutex_);
      again.swap(failed_);
    }
    for (SaveArchive& a : again) Submit(std::move(a));
    return;
  }
  {
    std::lock_guard lock(mutex_);
    if (failed_.empty()) return;
    for (SaveArchive& a : failed_) queue_.push_back({std::move(a), nullptr});
    failed_.clear();
  }
  Wake();
}

void BackupShelf::Wake() {
  Worker worker;
  {
    std::lock_guard lock(mutex_);
    worker = worker_;
    if (!worker && !writer_.joinable()) writer_ = std::thread([this] { Run(); });
  }
  if (!worker) return wake_.notify_one();
  worker([this] {
    std::unique_lock lock(mutex_);
    WriteQueued(lock);
  });
}

void BackupShelf::Wait() {
  std::unique_lock lock(mutex_);
  // An empty queue is not enough: the archive being written has already left it, and busy_ stands
  // for that one.
  idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

void BackupShelf::Written(SaveArchive&& archive, bool ok, const std::string& why) {
  if (ok) {
    // A newer backup is on disk: the ordinary ones still waiting are superseded by it; one
    // taken before a bankruptcy is the only copy of that moment and is kept for a retry.
    std::erase_if(failed_, [](const SaveArchive& a) { return a.reason != kBankruptcyReason; });
    if (logged_failure_ && failed_.empty()) {
      logged_failure_ = false;
      log_.Warn("BackupShelf: backups are written again");
    }
    return;
  }
  // Keep the newest ordinary one and every bankruptcy one (a few at most), for Retry.
  if (archive.reason != kBankruptcyReason)
    std::erase_if(failed_, [](const SaveArchive& a) { return a.reason != kBankruptcyReason; });
  failed_.push_back(std::move(archive));
  if (!logged_failure_) {
    logged_failure_ = true;
    log_.Warn("BackupShelf: cannot write a backup in " + folder_.string() + ": " + why +
              "; it will be tried again");
  }
}

bool BackupShelf::write_failing() const {
  std::lock_guard lock(mutex_);
  return !failed_.empty();
}

void BackupShelf::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping, nothing left to write
    WriteQueued(lock);
  }
}

void BackupShelf::WriteQueued(std::unique_lock<std::mutex>& lock) {
  // A worker's job and the shelf's thread (before SetWorker, or after it was cleared) never
  // write at once: the backup numbers and the rotation follow one another.
  idle_.wait(lock, [this] { return !busy_; });
  while (!queue_.empty()) {
    Pending pending = std::move(queue_.front());
    queue_.pop_front();
    // While backups fail, the newest on disk is older than the one waiting: every backup is
    // written.
    if (!failed_.empty()) pending.repeats = nullptr;
    busy_ = true;
    lock.unlock();
    std::string why;
    const bool ok = Write(pending.archive, pending.repeats, &why).has_value();
    lock.lock();
    busy_ = false;
    Written(std::move(pending.archive), ok, why);
  }
  idle_.notify_all();
}

BackupEntry BackupShelf::Read(const Named& named, bool with_files) const {
  BackupEntry entry;
  entry.id = named.id;
  entry.file = named.file;
  entry.reason = named.reason;
  std::string problem;
  FileFault fault = FileFault::Damaged;
  std::optional<std::string> bytes = dir_.Read(named.file, kMaxSaveFileBytes, &problem, &fault);
  if (!bytes) {
    entry.problem = problem.empty() ? "is gone" : problem;
    entry.unreadable = !problem.empty() && fault == FileFault::Unreachable;
    return entry;
  }
  entry.archive = with_files ? DecodeSaveArchive(*bytes, &entry.problem)
                             : DecodeSaveArchiveKeys(*bytes, &entry.problem);
  return entry;
}

std::vector<BackupEntry> BackupShelf::List() const {
  std::vector<BackupEntry> out;
  std::vector<Named> files = Files();
  // The one kept from before a set-aside; a set-aside not seen yet makes it the newest, which the
  // next backup will keep.
  const SetAsides marks = ReadSetAsides();
  int64_t kept = marks.kept;
  for (const std::string& name : SetAsideNames().value_or(std::vector<std::string>{}))
    if (!std::binary_search(marks.seen.begin(), marks.seen.end(), name) && !files.empty())
      kept = files.back().id;
  for (auto it = files.rbegin(); it != files.rend(); ++it) {
    out.push_back(Read(*it));
    out.back().before_set_aside = it->id == kept;
  }
  return out;
}

std::optional<BackupEntry> BackupShelf::Find(int64_t id) const {
  for (const Named& n : Files())
    if (n.id == id) return Read(n);
  return std::nullopt;
}

}  // namespace platform
