// DataDirectory: the game's files, addressed by plain file names inside one directory. Every
// write replaces the whole file atomically (temporary file in the same directory, fsync, rename,
// fsync of the directory), so a crash or power cut leaves the old or the new file, never a torn
// one. Failures never throw: they return false / nullopt and log one line.
//
// Background writes (StartBackgroundWrites, what the game runs with): a replace only copies the
// content and returns; a writer thread (background_writer.h) makes the replaces in the order
// above, the latest content of a name winning when several wait, with one directory sync per
// batch. The caller never waits for the disk (a synced replace takes milliseconds, much longer on
// a busy disk, which would stall a frame). Read and Exists see what was handed over at once;
// Flush (pause, quit), MoveAside, Remove and the destructor wait until it is on disk. The steps
// themselves and the writes of a batch are in durable_files.h.
//
// Journaled writes (UseJournal, what the game runs with): a replace or a removal is handed to a
// FileJournal (the preferences store), which commits it in one unit with the keys of the same
// frame and then writes the file; reads see what the journal holds, and what it knows of a file
// read before (so a file is read from the disk once a session). See file_journal.h.
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/storage/durable_files.h"
#include "platform/storage/set_aside.h"

namespace platform {

class BackgroundWriter;
class DebugLog;
class FileJournal;

class DataDirectory {
 public:
  DataDirectory(std::filesystem::path root, DebugLog& log);
  ~DataDirectory();  // waits for background writes
  DataDirectory(const DataDirectory&) = delete;
  DataDirectory& operator=(const DataDirectory&) = delete;

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path PathOf(std::string_view name) const;

  // A plain name: not empty, no path separator, not "." or "..", no NUL.
  static bool IsPlainName(std::string_view name);

  // Creates the directory when missing and checks that it can be written; false with a reason.
  // Also removes the temporary files of writers that died before they could rename them.
  // `probe` false: no trial file is made (a new inode costs more than the rest), for a caller
  // whose next step writes a file of its own and learns there whether it can.
  bool Prepare(std::string* error = nullptr, bool probe = true) const;

  bool Exists(std::string_view name) const;
  // The whole file; nullopt when missing, not a regular file, unreadable or above `max_bytes`.
  std::optional<std::string> Read(std::string_view name, std::size_t max_bytes = 16u << 20) const;
  // The same, for a caller that reports problems itself: nothing is logged, and when there is no
  // content `problem` says why ("is a directory, not a file", "is larger than N bytes", ...), or
  // is empty when there is simply no file.
  // `fault`, when given, says whether a file that gave no content was found damaged (the wrong
  // kind of file, too large) or could not be reached (set_aside.h: it must be left as it is).
  std::optional<std::string> Read(std::string_view name, std::size_t max_bytes,
                                  std::string* problem, FileFault* fault = nullptr) const;
  // A file of the save that could not be read for a reason other than its content (no file
  // handles, an I/O error, permission): it must be neither set aside nor written over with a
  // rebuilt record. The handler the process sets stops it before anything more is saved (exit 2,
  // the line naming the file and the cause); without one the line is logged as an error.
  using UnreadableHandler = std::function<void(const std::string& line)>;
  void OnUnreadable(UnreadableHandler handler) { on_unreadable_ = std::move(handler); }
  void Unreadable(std::string_view name, const std::string& problem) const;
  // Replace the file's content atomically. False (and one log line) on failure. With background
  // writes: false only for a name that is not plain; a failure of the disk is logged (on the
  // calling thread, at the next call) and the content is written again at the next replace or
  // flush, while write_failing() is true.
  bool ReplaceAtomically(std::string_view name, std::string_view content) const;
  // The same on the calling thread, for a caller that reports problems itself: nothing is
  // logged, and what went wrong is in `problem`.
  bool ReplaceAtomically(std::string_view name, std::string_view content,
                         std::string* problem) const;

  // Hands every later replace to a writer thread (see the top of this file).
  void StartBackgroundWrites();
  bool background_writes() const { return writer_ != nullptr; }
  // Hands every later replace and removal to `journal` (nullptr: back to direct writes). The
  // journal must outlive its use here.
  void UseJournal(FileJournal* journal) { journal_ = journal; }
  FileJournal* journal() const { return journal_; }

  // The file-system steps of every replace, reported as each one is done (DurableFiles::Step),
  // so a test can check their order. With background writes the recorder is called from the
  // writer's threads, several at once. Set it before any write.
  using Step = DurableFiles::Step;
  using StepRecorder = DurableFiles::StepRecorder;
  void RecordSteps(StepRecorder recorder) { record_ = std::move(recorder); }

  // The regular files of the directory with plain names that do not start with a dot, together
  // with what a writer or journal holds (a held removal hides the file); sorted.
  std::vector<std::string> Names() const;
  // Waits until every replace handed over is on disk; false when one could not be written.
  bool Flush() const;
  // True while a background write could not be made (full or read-only disk).
  bool write_failing() const;
  // Moves a damaged file aside so it can be looked at: NAME.corrupt, or NAME.corrupt.1, .2, ...
  // when earlier ones are there (set_aside.h); an earlier set-aside is never replaced. A journal
  // that takes set-asides (FileJournal::TakesSetAsides) is handed the move with the file's
  // content, up to kSetAsideCopyBytes: a larger file is only renamed here, with one line.
  bool MoveAside(std::string_view name) const;
  // How many files MoveAside has set aside in this session: a change tells a watcher (the
  // set-aside dialog) that a file read after the start was found damaged.
  uint64_t set_asides_made() const { return set_asides_made_.load(std::memory_order_relaxed); }
  // The most of a set-aside's content handed to a journal: the game's read limit for a data file
  // (nothing larger is one), so a hostile file cannot make the save grow.
  static constexpr std::size_t kSetAsideCopyBytes = 1u << 20;
  // Removes `name`, the directory synced after so the removal survives a power cut; with
  // `sync_directory` false it is not, for a file whose coming back does no harm.
  bool Remove(std::string_view name, bool sync_directory = true) const;

  // Default location: $XDG_DATA_HOME/tapkitchen, else ~/.local/share/tapkitchen; empty when
  // neither XDG_DATA_HOME nor HOME is set (the caller asks for --data-dir).
  static std::filesystem::path DefaultRoot();
  // Why there is no default location, as the game says it.
  static constexpr const char* kNoDefaultRoot =
      "no data directory: neither HOME nor XDG_DATA_HOME is set; give one with --data-dir DIR";

 private:
  void LogWriterProblems() const;
  void RemoveStaleTemporaries() const;

  std::unique_ptr<BackgroundWriter> writer_;
  FileJournal* journal_ = nullptr;

  std::filesystem::path root_;
  DebugLog& log_;
  StepRecorder record_;
  mutable std::atomic<uint64_t> set_asides_made_{0};
  UnreadableHandler on_unreadable_;
};

}  // namespace platform
