// SaveSnapshot: the whole save at one moment, as plain values: every key of the preferences store
// with its type and value, and every data file with its content. Backups, export and import move
// saves around in this form; SaveAccess takes one from the live save and puts one back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/prefs/preferences_store.h"

namespace platform {

struct SavedKey {
  std::string name;
  PrefType type = PrefType::Int;
  int32_t int_value = 0;
  float float_value = 0;
  std::string text_value;

  static SavedKey Int(std::string name, int32_t v) { return {std::move(name), PrefType::Int, v, 0, {}}; }
  static SavedKey Float(std::string name, float v) { return {std::move(name), PrefType::Float, 0, v, {}}; }
  static SavedKey Text(std::string name, std::string v) {
    return {std::move(name), PrefType::Text, 0, 0, std::move(v)};
  }
  bool operator==(const SavedKey&) const = default;
};

struct SavedFile {
  std::string name;     // a plain name in the data directory
  std::string content;  // the whole file
  bool operator==(const SavedFile&) const = default;
};

struct SaveSnapshot {
  std::vector<SavedKey> keys;    // sorted by name
  std::vector<SavedFile> files;  // sorted by name

  const SavedKey* FindKey(std::string_view name) const;
  const SavedFile* FindFile(std::string_view name) const;
  // Puts keys and files in name order (what Take returns and what comparisons expect).
  void Sort();
  bool operator==(const SaveSnapshot&) const = default;
};

// The live save as a whole. Take runs on the main thread and only copies what is in memory;
// Apply replaces every key and data file by the snapshot's (keys and files not in it are
// removed) and returns once it is on disk.
class SaveAccess {
 public:
  virtual ~SaveAccess() = default;
  virtual SaveSnapshot Take() const = 0;
  virtual bool Apply(const SaveSnapshot& save, std::string* error) = 0;
};

}  // namespace platform
