// PreferencesStore: the typed key-value store that holds the game's progress. It is the source of
// truth: every write is committed at once, or, when the store commits in units, at the next
// CommitChanges (the end of the frame) together with the rest of the unit. Each key has one type; reading a key with another type
// gives that type's zero and one log line (the first such read of the key), and the stored value
// is left alone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class PrefType { Int, Float, Text };

// "int", "float" or "text": how log lines name a type.
inline const char* PrefTypeName(PrefType t) {
  switch (t) {
    case PrefType::Int: return "int";
    case PrefType::Float: return "float";
    case PrefType::Text: return "text";
  }
  return "?";
}

class PreferencesStore {
 public:
  virtual ~PreferencesStore() = default;

  virtual bool HasKey(std::string_view key) const = 0;
  virtual std::optional<PrefType> TypeOf(std::string_view key) const = 0;
  // A missing key reads as 0, 0.0 or empty text.
  virtual int32_t GetInt(std::string_view key) const = 0;
  virtual float GetFloat(std::string_view key) const = 0;
  virtual std::string GetString(std::string_view key) const = 0;

  // A write replaces the key's value and type.
  virtual void SetInt(std::string_view key, int32_t value) = 0;
  virtual void SetFloat(std::string_view key, float value) = 0;
  virtual void SetString(std::string_view key, std::string_view value) = 0;

  // SetFloat for a value that changes in every frame (a countdown): it reads back at once, but
  // the change alone commits at most once a second; any other change in a unit, a pause and a
  // quit take it along. A store that commits every write at once writes it at once.
  virtual void SetFloatLazily(std::string_view key, float value) { SetFloat(key, value); }

  virtual void DeleteKey(std::string_view key) = 0;
  virtual void DeleteAll() = 0;

  // Every key, sorted (for scripts, tests and diagnostics).
  virtual std::vector<std::string> Keys() const = 0;

  // True while the last write could not be made durable (full or read-only disk); the values
  // are kept in memory and written again at the next change.
  virtual bool write_failing() const { return false; }
  // Called at pause and quit: make the on-disk state complete and compact.
  virtual void Checkpoint() {}
  // The end of a unit of changes (a frame, a script command): everything written since the last
  // call is committed as one. Nothing to do for a store that commits every write at once.
  virtual void CommitChanges() {}
};

}  // namespace platform
