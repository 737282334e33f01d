// GroupedCommitStore: a PreferencesStore in front of another that passes every read and write
// through at once but ends a unit only at every N-th CommitChanges, so N frames reach the disk as
// one commit. The game reads and writes exactly as it would (the store beneath holds every value
// and every staged file at once); only the points where the save is complete on disk are fewer.
// Checkpoint (pause, quit) still commits everything. For a headless run that plays far faster
// than a player (`tapkitchen simulate`), where a commit a frame would cost more than the frame;
// the window and scripts keep one unit a frame.
//
//   GroupedCommitStore prefs(std::move(sqlite), 600);   // one commit every 10 game seconds
#pragma once

#include <cstdint>
#include <memory>

#include "platform/prefs/preferences_store.h"

namespace platform {

class GroupedCommitStore final : public PreferencesStore {
 public:
  // `units_per_commit` below 1 counts as 1 (every unit commits).
  GroupedCommitStore(std::unique_ptr<PreferencesStore> inner, int64_t units_per_commit);
  ~GroupedCommitStore() override;  // the units still open are committed

  PreferencesStore& inner() { return *inner_; }

  bool HasKey(std::string_view key) const override { return inner_->HasKey(key); }
  std::optional<PrefType> TypeOf(std::string_view key) const override { return inner_->TypeOf(key); }
  int32_t GetInt(std::string_view key) const override { return inner_->GetInt(key); }
  float GetFloat(std::string_view key) const override { return inner_->GetFloat(key); }
  std::string GetString(std::string_view key) const override { return inner_->GetString(key); }
  void SetInt(std::string_view key, int32_t value) override { inner_->SetInt(key, value); }
  void SetFloat(std::string_view key, float value) override { inner_->SetFloat(key, value); }
  void SetString(std::string_view key, std::string_view value) override {
    inner_->SetString(key, value);
  }
  void SetFloatLazily(std::string_view key, float value) override {
    inner_->SetFloatLazily(key, value);
  }
  void DeleteKey(std::string_view key) override { inner_->DeleteKey(key); }
  void DeleteAll() override { inner_->DeleteAll(); }
  std::vector<std::string> Keys() const override { return inner_->Keys(); }
  bool write_failing() const override { return inner_->write_failing(); }
  void Checkpoint() override;
  void CommitChanges() override;

 private:
  std::unique_ptr<PreferencesStore> inner_;
  int64_t units_per_commit_;
  int64_t open_units_ = 0;  // units ended since the last commit
};

}  // namespace platform
