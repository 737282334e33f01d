// SavedStore: the game's save held in memory, the one PreferencesStore of every platform. It
// holds every key in a typed cache (reads never wait for a disk), and it is the data files'
// journal (FileJournal): a file handed over is held, and read back from here, until the sink
// has it on the disk. What changed since the last unit (keys set or deleted, files handed over)
// is taken as one SaveUnit at CommitChanges (the engine calls it at the end of every frame) and
// handed to the sink (save_sink.h), which writes it whole or not at all. The game never waits
// for the disk during play; Checkpoint (pause, quit) and WaitForDisk wait for the sink.
//
// A write that does not change the stored value (same type, same bits) makes no unit. A value
// written lazily (a countdown) makes a unit by itself at most once a second.
//
//   auto store = std::make_unique<SavedStore>(log, std::move(sink));
//   store->Load("Money", SavedValue::Float(5));     // what the sink read, before play
//   store->SetInt("Level", 2);
//   store->CommitChanges();                         // one unit, written on the sink's side
//   bool saved = store->WaitForDisk();
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/prefs/preferences_store.h"
#include "platform/prefs/save_sink.h"
#include "platform/prefs/whole_save.h"
#include "platform/prefs/wrong_type_log.h"
#include "platform/storage/file_journal.h"

namespace platform {

class DebugLog;

class SavedStore : public PreferencesStore, public FileJournal {
 public:
  SavedStore(DebugLog& log, std::unique_ptr<SaveSink> sink);
  ~SavedStore() override;  // commits and writes what is left, like Checkpoint

  // Before play: a key as the sink read it, and a file change a crash left unwritten (held, so
  // that reads see it, until the sink reports it written).
  void Load(std::string key, SavedValue value);
  void LoadHeld(std::string name, HeldFileChange change);
  // Before play: a key to be written with the first unit (what was saved from a damaged store).
  void Restore(std::string key, SavedValue value);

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

  // Hands over what is not yet committed and waits until the sink has tried every unit; false
  // when one could not be made durable (it stays held and is tried again).
  bool WaitForDisk();

  // Replaces every key by `keys` and applies `files` (contents, removals) in one unit, and waits
  // for it: false, with the save as it was, when it cannot be made durable.
  bool ReplaceAll(const std::map<std::string, SavedValue>& keys,
                  const std::map<std::string, std::optional<std::string>>& files,
                  std::string* error);

  // Runs `job` on the sink's thread after every unit handed over so far (save_sink.h).
  void RunAfterUnits(std::function<void()> job) { sink_->Post(std::move(job)); }

  // FileJournal.
  void StageFile(std::string_view name, std::optional<std::string> content) override;
  std::optional<std::optional<std::string>> HeldFile(std::string_view name) const override;
  std::vector<std::string> HeldNames() const override;
  std::optional<std::string> KnownFile(std::string_view name) const override;
  void NoteRead(std::string_view name, const std::string& content) override;
  void Forget(std::string_view name) override;
  bool TakesSetAsides() const override { return sink_->keeps_files(); }
  void SetAside(std::string_view name, std::string_view aside, std::string content) override;
  bool FlushFiles() override;
  bool files_failing() const override;

  // Units the sink made durable since the start, and its syncs of data files (for benchmarks).
  uint64_t commits() const { return sink_->commits(); }
  uint64_t file_syncs() const { return sink_->file_syncs(); }
  void SetFileInterval(std::chrono::milliseconds interval) { sink_->SetFileInterval(interval); }
  // True while something changed is not yet handed to the sink.
  bool has_changes() const { return dirty_count_ > 0 || delete_all_pending_ || !staged_.empty(); }

  // For tests that look at the disk right after a write, as another process would: every write
  // is then a unit of its own, handed over and waited for.
  void SetCommitEachWrite(bool on) { commit_each_write_ = on; }

  // A seam for crash tests: called whenever a unit is handed to the sink (CommitChanges,
  // WaitForDisk, Checkpoint), before it is, while the store and the journal show the unit's
  // outcome.
  using UnitObserver = std::function<void()>;
  void SetUnitObserver(UnitObserver observer) { observer_ = std::move(observer); }

 private:
  struct Entry {
    SavedValue value;
    bool present = true;  // false: deleted, the deletion not yet taken into a unit
    bool dirty = false;   // changed since the last unit was taken
    bool lazy = false;    // dirty only by SetFloatLazily: it need not make a unit by itself
  };
  struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept {
      return std::hash<std::string_view>{}(s);
    }
  };

  const Entry* Find(std::string_view key) const;
  void WrongType(std::string_view key, PrefType stored, PrefType asked) const;
  void Write(std::string_view key, SavedValue value, bool lazily);
  void MarkDirty(const std::string& key, Entry& e, bool lazily);
  // Everything changed since the last unit, as one; lazy changes alone wait for a second since
  // the last unit unless `force`. The crash tests' observer looks first.
  SaveUnit TakeUnit(bool force);
  void HandOverAndWait(bool compact);
  void ReleaseFile(const std::string& name, uint64_t gen);
  void WriteLogLines() const;

  DebugLog& log_;
  std::unique_ptr<SaveSink> sink_;
  std::unordered_map<std::string, Entry, StringHash, std::equal_to<>> cache_;
  mutable WrongTypeLog wrong_types_;
  std::size_t dirty_count_ = 0;
  std::vector<std::string> dirty_keys_;  // the keys of the dirty entries, for taking a unit
  std::size_t lazy_count_ = 0;  // dirty entries with lazy set
  bool delete_all_pending_ = false;
  std::chrono::steady_clock::time_point last_unit_ = std::chrono::steady_clock::now();
  std::map<std::string, std::optional<std::string>, std::less<>> staged_;  // since the last unit
  UnitObserver observer_;
  bool commit_each_write_ = false;

  // Handed to the sink and not yet on the disk (what reads see); the sink's thread releases.
  mutable std::mutex held_mu_;
  std::map<std::string, HeldFileChange, std::less<>> held_;
  uint64_t next_gen_ = 1;
  // What each file read or handed over holds (on the disk, or on its way there): reads and the
  // backups' snapshots need no disk, and an unchanged write makes no unit. Under held_mu_.
  std::map<std::string, std::string, std::less<>> known_;
};

}  // namespace platform
