// BackupShelf: the rolling backups in backups/ of the data directory. Each backup is one save
// file (save_archive.h) named backup-<number>-<reason>.tksave, written atomically (temporary
// file, fsync, rename, fsync of the directory). After each write the shelf keeps the kKept
// newest backups and, when they are older than those, the newest one taken before a bankruptcy
// and the newest one taken before a file of the save was set aside as damaged.
//
// A set-aside (NAME.corrupt, NAME.corrupt.1, ... in the data directory, set_aside.h) means the
// game may have started over on a new save, whose ordinary backups would rotate the earlier
// save's away. So before each backup the shelf looks for set-asides it has not seen: when there
// is one, the newest backup on the shelf holds the save from before it and is kept, named in
// backups/set-asides.json with the set-asides seen, until a backup is restored.
//
// Submit hands a backup to a writer, so the game never waits for the disk: the worker given with
// SetWorker (the game's: its store's thread, after the units handed over before the backup), or
// else a thread of the shelf's own, started at the first Submit. A backup that cannot be written
// (full or read-only disk) is kept in memory and written again at Retry or at the next Submit,
// while write_failing() is true. WriteNow writes on the calling thread (the save commands, and
// before a restore or an import changes the save). Where there are no threads (the browser page,
// whose folder is in memory) the shelf is made with Writes::OnCaller and Submit writes at once;
// SetOnChange then tells the page each file written or removed, which it keeps in its own store.
//
// Each backup is one synced file and one sync of the folder: the folder is not tried with a
// trial file first (the backup's own temporary file shows whether it can be written), and the
// backups the rotation lets go are unlinked without a sync of their own (the new one is durable
// already; one that a power cut brings back goes at the next rotation).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/save/save_archive.h"
#include "platform/storage/data_directory.h"

namespace platform {

class DebugLog;

struct BackupEntry {
  int64_t id = 0;        // the number in the file name, growing with every backup
  std::string file;      // the file name in backups/
  std::string reason;    // from the file name
  std::optional<SaveArchive> archive;  // nullopt: damaged or unreadable
  std::string problem;   // why it could not be read
  // The system would not let it be read now (an I/O error, no file handles, permission): not
  // damage, and the backup is still whole on disk for a later try.
  bool unreadable = false;
  bool before_set_aside = false;  // the newest backup taken before a set-aside: kept
};

class BackupShelf {
 public:
  static constexpr int kKept = 10;
  static constexpr const char* kFolder = "backups";
  static constexpr const char* kBankruptcyReason = "bankruptcy";
  static constexpr const char* kSetAsidesFile = "set-asides.json";

  enum class Writes { OnThread, OnCaller };
  BackupShelf(const std::filesystem::path& data_dir, DebugLog& log,
              Writes writes = Writes::OnThread);
  ~BackupShelf();  // writes what is still waiting, then stops its thread if it has one
  BackupShelf(const BackupShelf&) = delete;
  BackupShelf& operator=(const BackupShelf&) = delete;

  const std::filesystem::path& folder() const { return folder_; }

  // Writes `archive` now; its number on success, nullopt with the reason in `error`.
  std::optional<int64_t> WriteNow(const SaveArchive& archive, std::string* error);
  // Where Submit's writes run (Writes::OnThread): `worker` runs the job it is given on a thread
  // of its own, in the order given, and runs what it was given before it goes (nullptr: a thread
  // of the shelf's own). Set it while nothing waits to be written.
  using Worker = std::function<void(std::function<void()>)>;
  void SetWorker(Worker worker);
  // Whether the newest backup on the shelf already stands for `next`, so that writing `next`
  // would only add a near-copy of it (and rotate an older restore point away). Asked on the
  // writer's thread, with the newest backup read and checked (a damaged one is never asked):
  // its time, reason and keys, not its files (DecodeSaveArchiveKeys).
  using Repeats = std::function<bool(const SaveArchive& newest, const SaveArchive& next)>;
  // Hands `archive` to the writer. With `repeats`, it is not written when the newest backup
  // stands for it, unless backups are failing (then it is written as any other) or the newest
  // is the one kept from before a set-aside.
  void Submit(SaveArchive archive, Repeats repeats = nullptr);
  // Hands the backups that could not be written to the writer again.
  void Retry();
  // Waits until every backup handed over has been written or has failed.
  void Wait();
  // True while a backup waits for a disk that refused it.
  bool write_failing() const;

  // The file-system steps of every backup written (DataDirectory::RecordSteps), so a test can
  // see each one's rename made durable. Set it before any write.
  void RecordSteps(DataDirectory::StepRecorder recorder) { dir_.RecordSteps(std::move(recorder)); }

  // Called after each file of the folder is written (its content) or removed (nullopt), on the
  // thread that wrote it. Set it before any write.
  using OnChange =
      std::function<void(const std::string& file, const std::optional<std::string>& content)>;
  void SetOnChange(OnChange on_change) { on_change_ = std::move(on_change); }

  // Every backup of the folder, newest first, each read and checked (a damaged one has no
  // archive and says why).
  std::vector<BackupEntry> List() const;
  // The backup numbered `id`, read and checked; nullopt when there is none.
  std::optional<BackupEntry> Find(int64_t id) const;
  // A backup was restored: the one kept from before a set-aside is an ordinary one again, and
  // the set-asides there are no news for the player.
  void Restored();

  // The set-asides the player has not been told of (file names as set aside, sorted), and the
  // backup that holds the save from before them (0: none). The set-asides are noted first, so
  // that backup is kept from now on, before any backup of this run.
  struct Untold {
    std::vector<std::string> set_asides;
    int64_t backup = 0;
  };
  Untold UntoldSetAsides();
  // The player was told of `set_asides`.
  void Told(const std::vector<std::string>& set_asides);

 private:
  struct Named {
    int64_t id;
    std::string reason;
    std::string file;
  };
  std::vector<Named> Files() const;  // sorted by number
  // The backup read and checked; its files left unread unless `with_files`.
  BackupEntry Read(const Named& named, bool with_files = true) const;
  // The number of the backup written, or of the newest one when it stands for `archive`
  // (`repeats`; nothing written then).
  std::optional<int64_t> Write(const SaveArchive& archive, const Repeats& repeats,
                               std::string* error);
  void Rotate();
  void Run();
  // Writes what waits in the queue until it is empty, one writer at a time; `lock` holds mutex_.
  void WriteQueued(std::unique_lock<std::mutex>& lock);
  // Has the queue written: by the worker, or by the shelf's thread (started when missing).
  void Wake();
  // What a write of `archive` leaves: the failed list, the lines; under mutex_.
  void Written(SaveArchive&& archive, bool ok, const std::string& why);
  void Changed(const std::string& file, const std::optional<std::string>& content) const {
    if (on_change_) on_change_(file, content);
  }
  // What backups/set-asides.json holds: the backup kept (0: none), the set-asides seen and those
  // the player was told of.
  struct SetAsides {
    int64_t kept = 0;
    std::vector<std::string> seen;
    std::vector<std::string> told;  // the set-asides the player was told of (sorted)
    // The file is there but could not be read (no file handles, an I/O error): nothing is
    // rotated away and the marks are not written over until it can be.
    bool unknown = false;
  };
  SetAsides ReadSetAsides() const;
  void WriteSetAsides(const SetAsides& marks);
  // The set-asides in the data directory now, sorted; nullopt when it cannot be listed.
  std::optional<std::vector<std::string>> SetAsideNames() const;
  // Keeps the newest backup when a set-aside has come since the last look.
  void NoteSetAsides();

  std::filesystem::path folder_;
  DataDirectory dir_;
  DebugLog& log_;
  std::mutex marks_mutex_;  // one writer of set-asides.json and of the rotation at a time

  mutable std::mutex mutex_;  // guards the queue, the failed list, the number and the flags
  std::condition_variable wake_;
  std::condition_variable idle_;
  struct Pending {
    SaveArchive archive;
    Repeats repeats;
  };
  std::deque<Pending> queue_;
  std::vector<SaveArchive> failed_;
  bool busy_ = false;
  bool stop_ = false;
  bool logged_failure_ = false;
  int64_t next_id_ = 1;
  OnChange on_change_;
  const Writes writes_;
  Worker worker_;
  std::thread writer_;  // started at the first Submit without a worker; never with OnCaller
};

}  // namespace platform
