// The preferences store on SQLite: one file (prefs.sqlite3) in the data directory, WAL journal,
// synchronous=NORMAL, one committed statement per write, every key cached in memory on open so
// reads never touch the disk. Automatic WAL checkpoints are off (they would stall a write for
// milliseconds); a background connection checkpoints passively, and Checkpoint() does it fully.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <variant>

#include "platform/prefs/preferences_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

class DebugLog;

class SqlitePreferencesStore final : public PreferencesStore {
 public:
  // Opens (or creates) the store at `path`. A file that is not a store (garbage) is moved aside
  // as `path`.corrupt and a new one is made; returns nullptr only when no store can be made at
  // all, with the reason in `error`.
  static std::unique_ptr<SqlitePreferencesStore> Open(const std::filesystem::path& path,
                                                      DebugLog& log, std::string* error = nullptr);
  ~SqlitePreferencesStore() override;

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
  bool write_failing() const override;
  void Checkpoint() override;

  struct Impl;

 private:
  explicit SqlitePreferencesStore(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
