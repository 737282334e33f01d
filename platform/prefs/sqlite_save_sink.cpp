#include "platform/prefs/sqlite_save_sink.h"

#include <cstring>

#include "platform/log/debug_log.h"
#include "platform/storage/durable_files.h"
#include "platform/text/plural.h"

namespace fs = std::filesystem;

namespace platform {

namespace {

// The writer checkpoints passively after this many commits, or after a minute with any; the
// WAL then holds a few hundred small commits, and each page is copied once.
constexpr uint64_t kCommitsPerCheckpoint = 500;
constexpr auto kCheckpointInterval = std::chrono::seconds(60);
// A failing commit or file write is tried again this often.
constexpr auto kRetryInterval = std::chrono::seconds(1);

uint32_t FloatBits(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

}  // namespace

SqliteSaveSink::SqliteSaveSink(fs::path path, DebugLog& log, SqliteOpenMode mode)
    : path_(std::move(path)), dir_(path_.parent_path()), log_(log), mode_(mode) {
  if (dir_.empty()) dir_ = ".";
}

SqliteSaveSink::~SqliteSaveSink() {
  StopWriter();
  Close();
}

// --- the owner's side --------------------------------------------------------------------

void SqliteSaveSink::Start() {
  writer_ = std::thread([this] { RunWriter(); });
}

void SqliteSaveSink::Submit(SaveUnit unit) {
  {
    std::lock_guard lock(wmu_);
    queued_.Merge(std::move(unit));
    ++requested_;
  }
  wake_.notify_all();
}

void SqliteSaveSink::Wait(SaveUnit unit, bool compact) {
  std::unique_lock lock(wmu_);
  queued_.Merge(std::move(unit));
  const uint64_t ticket = ++requested_;
  full_requested_ = full_requested_ || compact;
  files_requested_ = true;
  wake_.notify_all();
  done_.wait(lock, [&] { return served_ >= ticket; });
}

void SqliteSaveSink::Post(std::function<void()> job) {
  if (!writer_.joinable()) return job();
  {
    std::lock_guard lock(wmu_);
    jobs_.push_back(std::move(job));
    files_requested_ = true;
    ++requested_;
  }
  wake_.notify_all();
}

bool SqliteSaveSink::Replace(SaveUnit unit, std::string* error) {
  std::lock_guard db_lock(db_mu_);
  const int rc = CommitUnit(unit);
  if (rc != SQLITE_OK) {
    if (error) *error = "cannot write " + path_.string() + ": " + sqlite3_errstr(rc);
    return false;
  }
  for (auto& [name, change] : unit.files) unwritten_.insert_or_assign(name, std::move(change));
  WriteUnwritten();
  return true;
}

// During play the data files are written from their rows at most once a second (file_interval_):
// a product broken every few frames costs one row in the WAL per unit and one file write a
// second, not one per unit.
void SqliteSaveSink::SetFileInterval(std::chrono::milliseconds interval) {
  std::lock_guard db_lock(db_mu_);
  file_interval_ = interval;
  files_due_ = std::chrono::steady_clock::now() + interval;
}

std::vector<std::string> SqliteSaveSink::TakeLogLines() {
  std::vector<std::string> lines;
  // Asked at every frame's end: most frames have nothing, and need not wait for the writer's
  // lock for that. A line reported meanwhile is taken at the next frame.
  if (!has_problems_.load(std::memory_order_acquire)) return lines;
  std::lock_guard lock(wmu_);
  lines.swap(problems_);
  has_problems_.store(false, std::memory_order_relaxed);
  return lines;
}

// --- committing --------------------------------------------------------------------------

bool SqliteSaveSink::WriteEntry(const std::string& key, const std::optional<SavedValue>& value,
                                int& rc) {
  if (!value) {
    sqlite3_stmt* st = remove_.get();
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    return remove_.Run(rc);
  }
  const SavedValue& v = *value;
  sqlite3_stmt* st = upsert_.get();
  sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  switch (v.type) {
    case PrefType::Int:
      sqlite3_bind_int(st, 2, 0);
      sqlite3_bind_int(st, 3, v.i);
      break;
    case PrefType::Float:
      sqlite3_bind_int(st, 2, 1);
      sqlite3_bind_int64(st, 3, FloatBits(v.f));
      sqlite3_bind_double(st, 4, v.f);
      break;
    case PrefType::Text:
      sqlite3_bind_int(st, 2, 2);
      sqlite3_bind_text(st, 5, v.text.data(), static_cast<int>(v.text.size()), SQLITE_STATIC);
      break;
  }
  return upsert_.Run(rc);
}

bool SqliteSaveSink::WriteFileRow(const std::string& name, const HeldFileChange& change, int& rc) {
  sqlite3_stmt* st = file_put_.get();
  if (!st) {
    rc = SQLITE_READONLY;
    return false;
  }
  sqlite3_bind_text(st, 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
  sqlite3_bind_int64(st, 2, static_cast<sqlite3_int64>(change.gen));
  if (change.content)
    sqlite3_bind_blob(st, 3, change.content->data(), static_cast<int>(change.content->size()),
                      SQLITE_STATIC);
  else
    sqlite3_bind_null(st, 3);
  return file_put_.Run(rc);
}

bool SqliteSaveSink::DeleteFileRow(const std::string& name, uint64_t gen, int& rc) {
  sqlite3_stmt* st = file_delete_.get();
  if (!st) return true;
  sqlite3_bind_text(st, 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
  sqlite3_bind_int64(st, 2, static_cast<sqlite3_int64>(gen));
  return file_delete_.Run(rc);
}

// One transaction: the rows of files written since they were committed go when the unit
// writes file rows anyway (or `drop_written`: the quit's and pause's tidy store), then the unit.
// A written row left a while longer is harmless, its content the file's own, and a unit of keys
// alone then touches no page of the files' table. One key alone (and nothing else) is one
// autocommitted statement. SQLITE_OK, or the code of the failure with nothing changed.
int SqliteSaveSink::CommitUnit(const SaveUnit& unit, bool drop_written) {
  if (!db_) return SQLITE_CANTOPEN;
  int rc = SQLITE_OK;
  drop_written = drop_written || unit.delete_all || !unit.files.empty();
  if (!unit.delete_all && unit.files.empty() && !drop_written && unit.keys.size() == 1) {
    const auto& [key, value] = *unit.keys.begin();
    if (!WriteEntry(key, value, rc)) return rc;
    Committed();
    return SQLITE_OK;
  }
  if (!begin_.Run(rc)) return rc;
  auto fail = [&](int code) {
    int ignored;
    rollback_.Run(ignored);
    return code;
  };
  if (drop_written)
    for (const auto& [name, gen] : written_)
      if (!DeleteFileRow(name, gen, rc)) return fail(rc);
  if (unit.delete_all && !remove_all_.Run(rc)) return fail(rc);
  for (const auto& [key, value] : unit.keys)
    if ((value || !unit.delete_all) && !WriteEntry(key, value, rc)) return fail(rc);
  for (const auto& [name, change] : unit.files)
    if (!WriteFileRow(name, change, rc)) return fail(rc);
  if (!commit_.Run(rc)) return fail(rc);
  if (drop_written) written_.clear();
  Committed();
  return SQLITE_OK;
}

void SqliteSaveSink::Committed() {
  commits_.fetch_add(1, std::memory_order_relaxed);
  ++commits_since_checkpoint_;
}

// Commits what was taken (and left over); on success the files are written, all of them when
// `all_files` (a wait: pause, quit, a backup), else once a second has passed since the last
// pass. Until then each file's row in the store is its durable copy.
void SqliteSaveSink::CommitCarry(bool all_files) {
  if (!carry_.empty()) {
    const int rc = CommitUnit(carry_);
    if (rc != SQLITE_OK) return KeysFailed(rc);
    for (auto& [name, change] : carry_.files) unwritten_.insert_or_assign(name, std::move(change));
    carry_ = SaveUnit{};
    KeysWork();
  }
  if (all_files || std::chrono::steady_clock::now() >= files_due_) WriteUnwritten();
}

// Writes the committed file contents to their files; each one written is no longer held by the
// save (unless a newer content came meanwhile) and its row is deleted at the next commit. Their
// rows keep them until then, so the files are overwritten in place and synced together rather
// than replaced one by one: a crash that tears one leaves its row to write it again.
void SqliteSaveSink::WriteUnwritten() {
  if (unwritten_.empty()) return;
  files_due_ = std::chrono::steady_clock::now() + file_interval_;
  std::vector<FileChange> changes;
  std::vector<uint64_t> gens;
  changes.reserve(unwritten_.size());
  for (const auto& [name, change] : unwritten_) {
    changes.push_back({name, change.content});
    gens.push_back(change.gen);
  }
  std::vector<std::string> why;
  const DurableFiles::StepRecorder count_syncs = [this](DurableFiles::Step step, const fs::path&) {
    if (step == DurableFiles::Step::Sync || step == DurableFiles::Step::SyncDirectory)
      file_syncs_.fetch_add(1, std::memory_order_relaxed);
  };
  const std::vector<bool> ok = DurableFiles::WriteJournaled(dir_, changes, why, &count_syncs);
  std::size_t failed = 0;
  for (std::size_t i = 0; i < changes.size(); ++i) {
    if (!ok[i]) {
      ++failed;
      continue;
    }
    unwritten_.erase(changes[i].name);
    written_.emplace_back(changes[i].name, gens[i]);
    if (file_written_) file_written_(changes[i].name, gens[i]);
  }
  // A full disk fails every pass until there is room: one line when the files start to
  // fail (the first reason) and one when they are written again, not one per save.
  if (failed > 0 && !files_failed_ && !why.empty())
    Report(why.front() + "; " + Counted(static_cast<uint64_t>(failed), "file", "files") +
           " kept in the store's journal and written again later");
  if (failed == 0 && files_failed_)
    Report("DataDirectory: writing works again; the unsaved files are written");
  files_failed_ = failed > 0;
  files_failing_ = files_failed_;
}

void SqliteSaveSink::KeysFailed(int rc) {
  if (!keys_failed_)
    Report("Prefs: cannot write " + path_.string() + " (" + sqlite3_errstr(rc) +
           "); changes are kept in memory and written at the next change");
  keys_failed_ = true;
  keys_failing_ = true;
}

void SqliteSaveSink::KeysWork() {
  if (keys_failed_)
    Report("Prefs: writing " + path_.string() + " works again; unsaved changes written");
  keys_failed_ = false;
  keys_failing_ = false;
}

void SqliteSaveSink::Report(std::string line) {
  std::lock_guard lock(wmu_);
  if (problems_.size() < 100) problems_.push_back(std::move(line));
  has_problems_.store(true, std::memory_order_release);
}

// The full checkpoint of pause and quit: the rows of written files deleted, the WAL copied into
// the store and truncated.
void SqliteSaveSink::FullCheckpoint() {
  if (!db_ || mode_ != SqliteOpenMode::Normal) return;
  if (carry_.empty() && !written_.empty()) {
    const int rc = CommitUnit(SaveUnit{}, /*drop_written=*/true);
    if (rc != SQLITE_OK) return KeysFailed(rc);
  }
  // Nothing committed since the last one (a quit waits several times): the WAL is empty and the
  // store synced already, and a checkpoint would only take the locks and truncate it again.
  if (wal_empty_) return;
  // A full checkpoint needs every reader gone; on a loaded machine a reader can outlast the
  // busy timeout, so try a few times before leaving the changes in the write-ahead log.
  int rc = SQLITE_OK;
  for (int attempt = 0; attempt < 5; ++attempt) {
    rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    if (!IsBusy(rc)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  commits_since_checkpoint_ = 0;
  wal_empty_ = rc == SQLITE_OK;
  if (rc != SQLITE_OK)
    Report("Prefs: full checkpoint of " + path_.string() + " failed (" + sqlite3_errstr(rc) +
           "); the write-ahead log keeps the changes");
}

// --- the writer thread -------------------------------------------------------------------

void SqliteSaveSink::StopWriter() {
  if (!writer_.joinable()) return;
  {
    std::lock_guard lock(wmu_);
    writer_stop_ = true;
  }
  wake_.notify_all();
  writer_.join();
}

void SqliteSaveSink::RunWriter() {
  using Clock = std::chrono::steady_clock;
  std::unique_lock lock(wmu_);
  auto last_request = Clock::now();
  bool files_waiting = false;  // committed files left for a later pass, at files_at
  Clock::time_point files_at;
  while (true) {
    // Woken by a request, or at the first of: a retry of what failed, the files' next pass, a
    // minute without requests (for a passive checkpoint).
    auto until = last_request + kCheckpointInterval;
    if (keys_failed_ || files_failed_) until = std::min(until, Clock::now() + kRetryInterval);
    if (files_waiting) until = std::min(until, files_at);
    wake_.wait_until(lock, until, [&] { return writer_stop_ || requested_ > served_; });
    const bool asked = requested_ > served_;
    if (writer_stop_ && !asked) break;
    const uint64_t target = requested_;
    const bool full = full_requested_;
    const bool all_files = files_requested_;
    full_requested_ = files_requested_ = false;
    SaveUnit unit = std::move(queued_);
    queued_ = SaveUnit{};
    std::vector<std::function<void()>> jobs;
    jobs.swap(jobs_);
    lock.unlock();
    {
      std::lock_guard db_lock(db_mu_);
      carry_.Merge(std::move(unit));
      CommitCarry(all_files);
      const auto now = Clock::now();
      if (full) {
        FullCheckpoint();
      } else if (commits_since_checkpoint_ >= kCommitsPerCheckpoint ||
                 (commits_since_checkpoint_ > 0 && now - last_request >= kCheckpointInterval)) {
        // Passive: copies what it can without waiting for anyone.
        sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        commits_since_checkpoint_ = 0;
      }
      if (asked || now - last_request >= kCheckpointInterval) last_request = now;
      // (Not yet written while a commit fails: they wait for the retry, a second on.)
      files_waiting = !unwritten_.empty();
      files_at = files_due_ > now ? files_due_ : now + file_interval_;
    }
    for (auto& job : jobs) job();
    lock.lock();
    served_ = target;
    done_.notify_all();
  }
  // Stopping: what was committed reaches its files.
  lock.unlock();
  std::lock_guard db_lock(db_mu_);
  WriteUnwritten();
}

}  // namespace platform
