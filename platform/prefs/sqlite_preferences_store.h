// The preferences store on SQLite: one file (prefs.sqlite3) in the data directory, WAL journal,
// synchronous=NORMAL, every key cached in memory on open so reads never touch the disk.
//
// The store is also the journal of the data directory's files (FileJournal): a table save_files
// holds file contents that are committed but not yet written to their files. A commit carries
// keys and file contents together; the files are written after it (overwritten in place and
// synced together: a crash that tears one leaves its row), and their rows deleted at the next
// commit. Open replays what a crash left in the table before anything reads the files, so a
// crash leaves the keys and files of before a commit or of after it, never a mix.
//
// Two ways of committing:
// - Immediate (what Open gives): every write commits at once on the calling thread, one
//   statement for one key; a staged file commits and is written at once.
// - Background (StartBackgroundCommits, what the game runs with): writes only change the cache
//   and stage; CommitChanges (the engine calls it at the end of every frame) hands all of them
//   to a writer thread as one unit, which commits it in one transaction, writes the files and
//   checkpoints. The main thread never waits for the disk during play; Checkpoint (pause, quit)
//   and WaitForDisk wait.
// A write that does not change the stored value (same type, same bits) commits nothing.
//
// Opening: a missing file makes a new store; a file SQLite reports as damaged, one without the
// SQLite header, or a directory, FIFO or device in its place is set aside (NAME.corrupt, .1, ...;
// set_aside.h) and a new store made, with what could be read of a damaged one. A directory, FIFO
// or device where SQLite keeps its own files (NAME-wal, -shm, -journal) is set aside the same
// way and the store kept; a symbolic link there is refused. A store another
// program holds locked is waited for a few seconds, then refused; a symbolic link, a file that
// cannot be read (permissions) and a store whose set-aside fails are refused: Open returns
// nullptr with one line naming the file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/prefs/preferences_store.h"
#include "platform/storage/file_journal.h"

namespace platform {

class DebugLog;
struct SavedValue;

class SqlitePreferencesStore final : public PreferencesStore, public FileJournal {
 public:
  // Opens (or creates) the store at `path`; the files of its journal are those of the directory
  // it lies in. nullptr when it must not or cannot be used, with the reason in `error`.
  static std::unique_ptr<SqlitePreferencesStore> Open(const std::filesystem::path& path,
                                                      DebugLog& log, std::string* error = nullptr);
  ~SqlitePreferencesStore() override;  // commits and writes what is left, like Checkpoint

  bool HasKey(std::string_view key) const override;
  std::optional<PrefType> TypeOf(std::string_view key) const override;
  int32_t GetInt(std::string_view key) const override;
  float GetFloat(std::string_view key) const override;
  std::string GetString(std::string_view key) const override;
  void SetInt(std::string_view key, int32_t value) override;
  void SetFloat(std::string_view key, float value) override;
  void SetString(std::string_view key, std::string_view value) override;
  void SetFloatLazily(std::string_view key, float value) override;
  void DeleteKey(std::string_view key) override;
  void DeleteAll() override;
  std::vector<std::string> Keys() const override;
  bool write_failing() const override;
  void Checkpoint() override;
  void CommitChanges() override;

  // From now on, commits are made by the writer thread (see the top of this file).
  void StartBackgroundCommits();
  bool background_commits() const;
  // Hands over what is not yet committed and waits until every commit and file write handed
  // over is done; false when one could not be made (it stays held and is tried again).
  bool WaitForDisk();

  // Replaces every key by `keys` and applies `files` (contents, removals) in one commit, and
  // waits for it: false, with the store and files as they were, when it cannot be committed.
  bool ReplaceAll(const std::map<std::string, SavedValue>& keys,
                  const std::map<std::string, std::optional<std::string>>& files,
                  std::string* error);

  // FileJournal.
  void StageFile(std::string_view name, std::optional<std::string> content) override;
  std::optional<std::optional<std::string>> HeldFile(std::string_view name) const override;
  std::vector<std::string> HeldNames() const override;
  bool FlushFiles() override;
  bool files_failing() const override;

  // Commits made since Open (for benchmarks).
  uint64_t commits() const;

  // A seam for crash tests: in background mode, called on the owner's thread whenever a unit is
  // handed to the writer (CommitChanges, WaitForDisk, Checkpoint), before it is, while the store
  // and the journal show the unit's outcome.
  using UnitObserver = std::function<void()>;
  void SetUnitObserver(UnitObserver observer);

  struct Impl;

 private:
  explicit SqlitePreferencesStore(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
