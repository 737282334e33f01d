// The whole save as one value: every key of the preferences store with its type and value, and
// the content of every data file (`*.json` in the data directory: product_N.json, dish_N.json,
// order.json, the developer tools' record). Backups, export and import work on it.
//
//   // (a) a consistent picture, what the game sees right now: unsaved keys and file contents
//   //     still on their way to the disk included.
//   platform::WholeSave save = platform::ReadWholeSave(store, files);
//
//   // (b) the whole save replaced by another as one unit: keys not in `other` are deleted, data
//   //     files not in it removed. After a crash at any moment the next start finds either the
//   //     old save or `other`, never a mix. False (and the old save untouched) when it cannot be
//   //     made durable; `error` says why.
//   bool ok = platform::ReplaceWholeSave(store, files, other, &error);
//
// Both take the live store and data directory of the process that holds the data directory's
// lock (data_directory_lock.h). A running game must reload its scene after (b), as its
// components keep what they read at start. Names in `files` must be plain and end in ".json";
// ReplaceWholeSave refuses others.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "platform/prefs/preferences_store.h"

namespace platform {

class DataDirectory;
class SavedStore;

struct SavedValue {
  PrefType type = PrefType::Int;
  int32_t i = 0;      // PrefType::Int
  float f = 0;        // PrefType::Float (any bit pattern, NaN included)
  std::string text;   // PrefType::Text

  static SavedValue Int(int32_t v) { return {PrefType::Int, v, 0, {}}; }
  static SavedValue Float(float v) { return {PrefType::Float, 0, v, {}}; }
  static SavedValue Text(std::string v) { return {PrefType::Text, 0, 0, std::move(v)}; }
  // Same type and value; floats compare by their bits.
  friend bool operator==(const SavedValue& a, const SavedValue& b);
};

struct WholeSave {
  std::map<std::string, SavedValue> keys;
  std::map<std::string, std::string> files;  // data file name -> content
  friend bool operator==(const WholeSave&, const WholeSave&) = default;
};

// A name that belongs to the save's data files: plain, not hidden, ending in ".json".
bool IsSaveFileName(std::string_view name);

WholeSave ReadWholeSave(const PreferencesStore& store, const DataDirectory& files);
bool ReplaceWholeSave(SavedStore& store, DataDirectory& files, const WholeSave& save,
                      std::string* error = nullptr);

// A 64-bit fingerprint of the whole save (keys, types, values, file names and contents), the same
// for equal saves: crash tests compare the state found on disk with the states the game made.
uint64_t Fingerprint(const WholeSave& save);

}  // namespace platform
