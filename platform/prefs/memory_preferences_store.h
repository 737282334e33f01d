// MemoryPreferencesStore: the typed key-value store kept in memory, and the data files' journal,
// for a backend that makes the save durable itself (the browser page, in IndexedDB). Same typed
// semantics as the SQLite store: each key has one type; reading it as another gives that type's
// zero and one log line (per key and type asked, until the key is written again).
//
// The unit of a save is the desktop's: every key written and every data file handed over
// (FileJournal::StageFile) since the last CommitChanges (the end of a frame) is committed
// together, as one Unit handed to the owner's sink, which writes it in one transaction. The
// store keeps the latest content of every file it was handed, so the game reads what it wrote.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/prefs/preferences_store.h"
#include "platform/prefs/wrong_type_log.h"
#include "platform/storage/file_journal.h"

namespace platform {

class DebugLog;

class MemoryPreferencesStore final : public PreferencesStore, public FileJournal {
 public:
  explicit MemoryPreferencesStore(DebugLog& log) : log_(log) {}

  // A stored value as text: "i:<decimal>", "f:<8 hex digits of the float's bits>" (exact, NaN
  // included) or "s:<text>".
  static std::string Encode(PrefType type, int32_t i, float f, std::string_view s);
  // Loads one stored key at start-up; a value that is not one of the encodings above (damaged,
  // or written by something else) is ignored with one log line, so the key reads as its default.
  void Load(std::string_view key, std::string_view encoded);

  bool HasKey(std::string_view key) const override;
  std::optional<PrefType> TypeOf(std::string_view key) const override;
  int32_t GetInt(std::string_view key) const override;
  float GetFloat(std::string_view key) const override;
  std::string GetString(std::string_view key) const override;
  void SetInt(std::string_view key, int32_t value) override;
  void SetFloat(std::string_view key, float value) override;
  void SetString(std::string_view key, std::string_view value) override;
  void DeleteKey(std::string_view key) override;
  void DeleteAll() override;
  std::vector<std::string> Keys() const override;
  void CommitChanges() override;

  void StageFile(std::string_view name, std::optional<std::string> content) override;
  std::optional<std::optional<std::string>> HeldFile(std::string_view name) const override;
  std::vector<std::string> HeldNames() const override;
  bool FlushFiles() override;
  bool files_failing() const override { return false; }

  // One committed unit: the keys (nullopt: deleted) and files (nullopt: removed) it changed.
  struct Unit {
    std::vector<std::pair<std::string, std::optional<std::string>>> keys;  // encoded values
    std::vector<std::pair<std::string, std::optional<std::string>>> files;
  };
  void SetCommitSink(std::function<void(const Unit&)> sink) { sink_ = std::move(sink); }
  bool has_changes() const { return !dirty_.empty() || !staged_.empty(); }

 private:
  struct Entry {
    PrefType type = PrefType::Int;
    int32_t i = 0;
    float f = 0;
    std::string s;
  };
  const Entry* Find(std::string_view key) const;
  Entry& Slot(std::string_view key);
  void WrongType(std::string_view key, PrefType stored, PrefType asked) const;

  DebugLog& log_;
  std::map<std::string, Entry, std::less<>> entries_;
  std::set<std::string, std::less<>> dirty_;
  std::map<std::string, std::optional<std::string>, std::less<>> staged_;  // since the last commit
  std::map<std::string, std::optional<std::string>, std::less<>> held_;    // every file handed over
  std::function<void(const Unit&)> sink_;
  mutable WrongTypeLog wrong_types_;
};

}  // namespace platform
