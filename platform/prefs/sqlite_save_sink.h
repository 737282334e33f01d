// SqliteSaveSink: the desktop's sink for the save (save_sink.h), one SQLite file
// (prefs.sqlite3) in the data directory, WAL journal, synchronous=NORMAL.
//
// It is also where the data directory's files are journaled: a table save_files holds file
// contents that are committed but not yet written to their files. A unit's keys and file
// contents commit in one transaction; the files are written after it (overwritten in place and
// synced together: a crash that tears one leaves its row), at most once a second during play
// and at every wait (pause, quit, a backup), and their rows deleted with the next commit that
// writes file rows, or at the full checkpoint of a pause or quit. Opening replays what a crash left in the table before anything reads the files, so a
// crash leaves the keys and files of before a unit or of after it, never a mix.
//
// One writer thread commits the units in the order submitted (several waiting merge into one
// transaction), writes the files, checkpoints now and then, and retries every second while a
// commit or a file write fails. Replace commits on the caller's thread while the writer waits.
//
// The checks and decisions of opening a store (damage, set-aside, read-only, busy) are
// SqlitePreferencesStore::Open's; this class only runs the connection.
#pragma once

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/prefs/save_sink.h"
#include "platform/prefs/sqlite_connection.h"

namespace platform {

class DebugLog;

class SqliteSaveSink final : public SaveSink {
 public:
  SqliteSaveSink(std::filesystem::path path, DebugLog& log, SqliteOpenMode mode);
  ~SqliteSaveSink() override;  // the writer finishes what it was handed; the file is closed

  // --- opening (before Start, on the opening thread; sqlite_save_sink_setup.cpp) ----------
  // Opens the file, creates the tables, prepares the statements, reads every key and the
  // journal. The sqlite result code of the first failure, SQLITE_OK when the store is ready.
  int Setup();
  // A quick structural check and a trial write: SQLITE_OK, SQLITE_CORRUPT for damage, or the
  // code that stopped it (busy, read-only).
  int CheckIntact();
  // Rewrites a store made with larger pages with the small ones; true when it was rewritten.
  bool ShrinkPages();
  void Close();
  // What Setup read: every key, and the files the journal holds (for the save to hold).
  std::vector<std::pair<std::string, SavedValue>> TakeLoadedKeys() { return std::move(loaded_keys_); }
  std::vector<std::pair<std::string, HeldFileChange>> LoadedFiles() const;
  // Writes the files of commits a crash left in the journal.
  void WriteUnwritten();
  // Starts the writer thread.
  void Start();

  SqliteOpenMode mode() const { return mode_; }
  sqlite3* db() const { return db_; }

  // SaveSink.
  void Submit(SaveUnit unit) override;
  void Wait(SaveUnit unit, bool compact) override;
  void Post(std::function<void()> job) override;
  bool Replace(SaveUnit unit, std::string* error) override;
  bool keys_failing() const override { return keys_failing_; }
  bool files_failing() const override { return files_failing_; }
  bool TakesFileName(std::string_view name) const override;
  std::string where() const override { return dir_.string(); }
  std::vector<std::string> TakeLogLines() override;
  void SetFileWritten(FileWritten written) override { file_written_ = std::move(written); }
  uint64_t commits() const override { return commits_.load(); }
  uint64_t file_syncs() const override { return file_syncs_.load(); }
  void SetFileInterval(std::chrono::milliseconds interval) override;

 private:
  int PrepareStatements();
  int LoadKeys();
  int LoadJournal();
  int ProbeWrite();

  bool WriteEntry(const std::string& key, const std::optional<SavedValue>& value, int& rc);
  bool WriteFileRow(const std::string& name, const HeldFileChange& change, int& rc);
  bool DeleteFileRow(const std::string& name, uint64_t gen, int& rc);
  int CommitUnit(const SaveUnit& unit, bool drop_written = false);
  void Committed();
  void CommitCarry(bool all_files);
  void FullCheckpoint();
  void KeysFailed(int rc);
  void KeysWork();
  void Report(std::string line);
  void RunWriter();
  void StopWriter();

  std::filesystem::path path_, dir_;
  DebugLog& log_;
  SqliteOpenMode mode_;
  sqlite3* db_ = nullptr;
  SqliteStatement upsert_, remove_, remove_all_, begin_, commit_, rollback_, file_put_, file_delete_;
  std::vector<std::pair<std::string, SavedValue>> loaded_keys_;

  // --- the committing side (the writer thread, or Replace while it waits) -------------------
  std::mutex db_mu_;  // held by whoever uses the connection
  SaveUnit carry_;    // units taken and not yet committed (a failed commit keeps them here)
  std::map<std::string, HeldFileChange, std::less<>> unwritten_;  // committed, not in the file
  std::vector<std::pair<std::string, uint64_t>> written_;  // rows to delete (CommitUnit)
  bool keys_failed_ = false, files_failed_ = false;        // for the log lines on a change
  uint64_t commits_since_checkpoint_ = 0;
  // The WAL is empty: a full checkpoint has truncated it and no commit came since (the WAL hook
  // clears it at each commit), so the next full checkpoint has nothing to copy or sync.
  bool wal_empty_ = false;
  std::atomic<uint64_t> commits_{0}, file_syncs_{0};
  std::atomic<bool> keys_failing_{false}, files_failing_{false};
  FileWritten file_written_;
  std::chrono::steady_clock::time_point files_due_{};  // the files' next pass during play
  std::chrono::steady_clock::duration file_interval_ = std::chrono::seconds(1);

  // --- the writer's queue -------------------------------------------------------------------
  std::mutex wmu_;
  std::condition_variable wake_, done_;
  SaveUnit queued_;
  std::vector<std::function<void()>> jobs_;  // Post's, run after the pass that takes them
  uint64_t requested_ = 0, served_ = 0;
  bool full_requested_ = false, files_requested_ = false, writer_stop_ = false;
  std::vector<std::string> problems_;  // log lines for the owner's thread
  std::atomic<bool> has_problems_{false};  // problems_ is not empty (set and cleared under wmu_)
  std::thread writer_;
};

}  // namespace platform
