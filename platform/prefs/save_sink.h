// SaveSink: where the in-memory save (saved_store.h) sends its units to be made durable. The
// save holds every key and the data files not yet on disk; a sink only writes. Two sinks: the
// SQLite store of the desktop (sqlite_save_sink.h), one writer thread, and the browser page's
// IndexedDB (platform/web/indexed_db_sink.h).
//
// A unit is every change of one frame or one script command: the keys it set or deleted and
// the data files it replaced or removed. A sink makes a unit durable whole or not at all; a
// unit it could not write it keeps, merged with the later ones, and tries again.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/prefs/whole_save.h"

namespace platform {

// A data file's new content (nullopt: the file is to be removed) with the generation that tells
// a newer content of the same name from an older one.
struct HeldFileChange {
  std::optional<std::string> content;
  uint64_t gen = 0;
};

struct SaveUnit {
  bool delete_all = false;  // every stored key goes first (the keys deleted are also listed)
  std::map<std::string, std::optional<SavedValue>, std::less<>> keys;  // nullopt: deleted
  std::map<std::string, HeldFileChange, std::less<>> files;

  bool empty() const { return !delete_all && keys.empty() && files.empty(); }
  // `later` on top of this one: the later value of a key or file wins.
  void Merge(SaveUnit&& later) {
    if (later.delete_all) {
      keys.clear();
      delete_all = true;
    }
    for (auto& [k, v] : later.keys) keys.insert_or_assign(k, std::move(v));
    for (auto& [n, f] : later.files) files.insert_or_assign(n, std::move(f));
  }
};

class SaveSink {
 public:
  virtual ~SaveSink() = default;

  // Takes a unit and returns at once; it is written in the order given.
  virtual void Submit(SaveUnit unit) = 0;
  // Takes `unit` (it may be empty) and waits until it and every unit before it has been tried
  // (and what failed before tried again); `compact`: the stored form made complete and small
  // too (pause, quit).
  virtual void Wait(SaveUnit unit, bool compact) = 0;
  // Runs `job` on the sink's own thread once the units handed over before it are written, their
  // files too (the game's backups are written there, so the game keeps no thread for them); a
  // sink with no thread of its own runs it at once.
  virtual void Post(std::function<void()> job) { job(); }
  // Writes `unit` (a whole save replacing the one stored) before returning; false with nothing
  // changed, and the reason in `error`, when it cannot be made durable.
  virtual bool Replace(SaveUnit unit, std::string* error) = 0;

  // True while the keys, or the files, of a unit submitted could not be made durable.
  virtual bool keys_failing() const = 0;
  virtual bool files_failing() const = 0;
  // Whether `name` may be a data file of this save.
  virtual bool TakesFileName(std::string_view name) const = 0;
  // Whether the sink is where the data files are kept (the browser's: its folder is a copy made
  // at the start), so that a file set aside in the folder reaches it in a unit; false where the
  // folder is the files' home and its rename is the set-aside (the desktop).
  virtual bool keeps_files() const { return false; }
  // Where the save is kept, for messages.
  virtual std::string where() const = 0;

  // Log lines from the sink's own thread, for the owner's thread to write (the log is not
  // shared between threads).
  virtual std::vector<std::string> TakeLogLines() { return {}; }
  // Called, from any thread, once a file's content of generation `gen` is on the disk: the save
  // need hold it no longer. A sink that keeps no files of its own never calls it.
  using FileWritten = std::function<void(const std::string& name, uint64_t gen)>;
  virtual void SetFileWritten(FileWritten) {}
  // Units made durable since the start, and syncs of data files and of their folder (for
  // benchmarks).
  virtual uint64_t commits() const { return 0; }
  virtual uint64_t file_syncs() const { return 0; }
  // How often, at most, a sink that writes files of its own writes them during play (a wait
  // writes them at once); tests set a long one to see the rows hold the files meanwhile.
  virtual void SetFileInterval(std::chrono::milliseconds) {}
};

}  // namespace platform
