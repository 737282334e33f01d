// DurableFiles: the file-system steps that put a batch of files on disk so that a crash or power
// cut leaves each file's old or new content, never a torn one the game cannot recover. They touch
// only the file system, so any thread may run them (the data directory's writer thread, the
// store's file journal). Failures never throw: each change says whether it reached the disk, and
// what went wrong is a line for the caller to log.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One change of a batch: the new content of file `name`, or its removal (nullopt).
struct FileChange {
  std::string name;
  std::optional<std::string> content;
};

class DurableFiles {
 public:
  // The file-system steps of a replace, reported as each one is done, so a test can check their
  // order (a crash cannot show a missing fsync). Write, Sync and Rename name the temporary file,
  // SyncDirectory the directory. A batch calls the recorder from several threads at once.
  enum class Step { Write, Sync, Rename, SyncDirectory };
  using StepRecorder = std::function<void(Step, const std::filesystem::path&)>;

  // Writes a batch of changes durably, as one writer pass does: every replace atomic (temporary
  // files synced together, renamed), removals unlinked (a missing file is removed already), then
  // one sync of the directory. Per change, whether it reached the disk; what went wrong goes to
  // `problems`.
  static std::vector<bool> WriteBatch(const std::filesystem::path& root,
                                      const std::vector<FileChange>& changes,
                                      std::vector<std::string>& problems,
                                      const StepRecorder* record = nullptr);

  // Writes a batch whose contents a journal keeps until it knows them written (the store's
  // save_files table): each file is overwritten in place, with no temporary file and no rename,
  // and all are synced together (fdatasync), then the directory once if a file was made or
  // removed. A crash midway can leave a file torn, which the journal writes again at the next
  // start. It costs far less than one replace per file: an overwrite needs no new inode, and one
  // of the same length no journal commit of the file system, only its data. A name whose place
  // holds anything but a regular file with one link (a symbolic or hard link, a FIFO, a
  // directory) goes the way of WriteBatch. Per change, whether it reached the disk; what went
  // wrong goes to `problems`.
  static std::vector<bool> WriteJournaled(const std::filesystem::path& root,
                                          const std::vector<FileChange>& changes,
                                          std::vector<std::string>& problems,
                                          const StepRecorder* record = nullptr);

  // One replace of `root`/`name`: temporary file, write, fsync, rename, and the directory's fsync
  // when asked. What went wrong is left in `problem` (also set, with true, when only the
  // directory sync failed).
  static bool ReplaceNow(const std::filesystem::path& root, std::string_view name,
                         std::string_view content, bool sync_directory,
                         const StepRecorder* record, std::string* problem);

  // fsync of the directory itself, which makes its renames and removals durable.
  static bool SyncDirectory(const std::filesystem::path& dir, const StepRecorder* record = nullptr);

  // A name for a temporary file beside `name` that no other writer (thread or process) picks at
  // the same time: ".NAME.tmp.PID.COUNTER.RANDOM" (the data directory's clean-up reads the PID).
  static std::string TempName(std::string_view name);
};

}  // namespace platform
