/*
 * Game-side changes collect in cache_, dirty_keys_ and staged_ until TakeUnit turns them into one
 * SaveUnit, which CommitChanges submits and HandOverAndWait waits for. A file moves from staged_
 * to held_ when its unit is taken, and leaves held_ when the sink reports that generation written.
 * The sink's thread reaches this store through ReleaseFile, so held_, known_ and next_gen_ are
 * guarded by held_mu_. The key cache, its counters and staged_ have no lock and must stay on one
 * thread.
 */
#include "platform/prefs/saved_store.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "platform/log/debug_log.h"

namespace platform {

namespace {

// A value written lazily commits on its own at most this often.
constexpr auto kLazyInterval = std::chrono::seconds(1);

bool SameBits(const SavedValue& a, const SavedValue& b) { return a == b; }

}  // namespace

SavedStore::SavedStore(DebugLog& log, std::unique_ptr<SaveSink> sink)
    : log_(log), sink_(std::move(sink)) {
  // The callback captures this, so the sink must not outlive the journal it releases from.
  sink_->SetFileWritten(
      [this](const std::string& name, uint64_t gen) { ReleaseFile(name, gen); });
  WriteLogLines();
}

SavedStore::~SavedStore() {
  // Nothing handed over is left behind. (The observer may reach this store through its owner,
  // which is already letting go of it.)
  observer_ = nullptr;
  Checkpoint();
  // Members are destroyed in reverse order of declaration, so without this reset held_mu_ and
  // held_ would be gone before the sink that calls ReleaseFile.
  sink_.reset();  // its thread may release held files until it stops
}

void SavedStore::Load(std::string key, SavedValue value) {
  // A new Entry is present and clean, so a loaded key is not written back.
  Entry e;
  e.value = std::move(value);
  cache_.insert_or_assign(std::move(key), std::move(e));
}

void SavedStore::LoadHeld(std::string name, HeldFileChange change) {
  std::lock_guard lock(held_mu_);
  // New changes must be numbered above every loaded one: after loading generation 7 the next is at
  // least 8, so a release of 7 cannot match a later change.
  next_gen_ = std::max(next_gen_, change.gen + 1);
  known_.erase(name);  // the held change is what the file will hold
  held_.insert_or_assign(std::move(name), std::move(change));
}

void SavedStore::Restore(std::string key, SavedValue value) {
  // An entry already there keeps its dirty flags, so MarkDirty does not list or count it twice.
  auto it = cache_.try_emplace(std::move(key)).first;
  it->second.value = std::move(value);
  it->second.present = true;
  MarkDirty(it->first, it->second, false);
}

// --- reading -----------------------------------------------------------------------------

const SavedStore::Entry* SavedStore::Find(std::string_view key) const {
  auto it = cache_.find(key);
  // A deleted key stays in the cache until its deletion is taken into a unit, and must read as
  // absent meanwhile.
  if (it == cache_.end() || !it->second.present) return nullptr;
  return &it->second;
}

void SavedStore::WrongType(std::string_view key, PrefType stored, PrefType asked) const {
  wrong_types_.Report(log_, key, stored, asked);
}

bool SavedStore::HasKey(std::string_view key) const { return Find(key) != nullptr; }

std::optional<PrefType> SavedStore::TypeOf(std::string_view key) const {
  const Entry* e = Find(key);
  if (!e) return std::nullopt;
  return e->value.type;
}

int32_t SavedStore::GetInt(std::string_view key) const {
  const Entry* e = Find(key);
  if (!e) return 0;
  // Values are not converted between types: an Int 5 asked for as a Float reads as 0 and is
  // reported.
  if (e->value.type != PrefType::Int) {
    WrongType(key, e->value.type, PrefType::Int);
    return 0;
  }
  return e->value.i;
}

float SavedStore::GetFloat(std::string_view key) const {
  const Entry* e = Find(key);
  if (!e) return 0.0f;
  if (e->value.type != PrefType::Float) {
    WrongType(key, e->value.type, PrefType::Float);
    return 0.0f;
  }
  return e->value.f;
}

std::string SavedStore::GetString(std::string_view key) const {
  const Entry* e = Find(key);
  if (!e) return {};
  if (e->value.type != PrefType::Text) {
    WrongType(key, e->value.type, PrefType::Text);
    return {};
  }
  return e->value.text;
}

std::vector<std::string> SavedStore::Keys() const {
  std::vector<std::string> keys;
  keys.reserve(cache_.size());
  for (const auto& [key, e] : cache_)
    if (e.present) keys.push_back(key);
  std::sort(keys.begin(), keys.end());
  return keys;
}

// --- writing -----------------------------------------------------------------------------

void SavedStore::MarkDirty(const std::string& key, Entry& e, bool lazily) {
  // Each dirty entry is listed and counted once, however often it changes. An ordinary write over
  // a lazy one takes it out of lazy_count_, so the unit no longer waits; a lazy write over an
  // ordinary one leaves it urgent.
  if (!e.dirty) {
    e.dirty = true;
    ++dirty_count_;
    dirty_keys_.push_back(key);
    e.lazy = lazily;
    if (lazily) ++lazy_count_;
  } else if (e.lazy && !lazily) {
    e.lazy = false;
    --lazy_count_;
  }
}

// A write of the value already there changes nothing and makes no unit.
void SavedStore::Write(std::string_view key, SavedValue value, bool lazily) {
  auto it = cache_.find(key);
  // The present check matters: after a deletion the entry holds a default value, and writing an
  // equal one must still bring the key back.
  if (it != cache_.end() && it->second.present && SameBits(it->second.value, value)) return;
  wrong_types_.Forget(key);
  if (it == cache_.end()) it = cache_.emplace(std::string(key), Entry{}).first;
  it->second.present = true;
  it->second.value = std::move(value);
  MarkDirty(it->first, it->second, lazily);
  if (commit_each_write_) WaitForDisk();
}

void SavedStore::SetInt(std::string_view key, int32_t value) {
  Write(key, SavedValue::Int(value), false);
}

void SavedStore::SetFloat(std::string_view key, float value) {
  Write(key, SavedValue::Float(value), false);
}

void SavedStore::SetString(std::string_view key, std::string_view value) {
  Write(key, SavedValue::Text(std::string(value)), false);
}

void SavedStore::SetFloatLazily(std::string_view key, float value) {
  Write(key, SavedValue::Float(value), true);
}

void SavedStore::DeleteKey(std::string_view key) {
  auto it = cache_.find(key);
  if (it == cache_.end() || !it->second.present) return;
  // The entry is kept as a marker, because TakeUnit needs it to put the deletion into the unit.
  it->second.present = false;
  it->second.value = SavedValue{};
  MarkDirty(it->first, it->second, false);
  if (commit_each_write_) WaitForDisk();
}

void SavedStore::DeleteAll() {
  // The unit lists every key it deletes, for a sink that deletes key by key.
  for (auto& [key, e] : cache_) {
    // An entry already deleted is still dirty from that deletion, so it is in the next unit
    // anyway.
    if (!e.present) continue;
    e.present = false;
    e.value = SavedValue{};
    MarkDirty(key, e, false);
  }
  // Set even when no key was present, so DeleteAll on an empty cache still makes a unit.
  delete_all_pending_ = true;
  wrong_types_.Clear();
  if (commit_each_write_) WaitForDisk();
}

// A removal skips the comparisons below and is staged even if the file is not known here.
void SavedStore::StageFile(std::string_view name, std::optional<std::string> content) {
  // A write of the content the file has already (on the disk or on its way) changes nothing.
  if (content) {
    std::optional<std::optional<std::string>> before;  // what the file holds without staged_
    {
      std::lock_guard lock(held_mu_);
      // A held change is newer than what a read noted, so it is asked first. Its content may be an
      // inner nullopt, a pending removal, which differs from the outer nullopt for a file not
      // known.
      if (auto it = held_.find(name); it != held_.end())
        before = it->second.content;
      else if (auto kt = known_.find(name); kt != known_.end())
        before = kt->second;
    }
    if (before && *before == content) {
      // Going back to the old content cancels the staged change: with "A" known, staging "B" and
      // then "A" leaves nothing to write.
      if (auto it = staged_.find(name); it != staged_.end()) staged_.erase(it);
      return;
    }
    if (auto it = staged_.find(name); it != staged_.end() && it->second == content) return;
  }
  staged_.insert_or_assign(std::string(name), std::move(content));
  if (commit_each_write_) WaitForDisk();
}

// --- units -------------------------------------------------------------------------------

SaveUnit SavedStore::TakeUnit(bool force) {
  // Runs before any state is taken, and also when the lazy wait below then returns an empty unit.
  if (observer_) observer_();
  SaveUnit unit;
  const auto now = std::chrono::steady_clock::now();
  const bool lazy_alone = dirty_count_ > 0 && dirty_count_ == lazy_count_ &&
                          !delete_all_pending_ && staged_.empty();
  // Nothing is cleared here, so the lazy values stay dirty for a later commit. With the last unit
  // at 10.0 s, a commit at 10.4 s waits and one at 11.0 s takes them; any other change takes them
  // along sooner.
  if (lazy_alone && !force && now - last_unit_ < kLazyInterval) return unit;
  unit.delete_all = delete_all_pending_;
  delete_all_pending_ = false;
  for (std::string& key : dirty_keys_) {
    auto it = cache_.find(key);
    if (it == cache_.end() || !it->second.dirty) continue;
    Entry& e = it->second;
    e.dirty = false;
    e.lazy = false;
    unit.keys.insert_or_assign(std::move(key),
                               e.present ? std::optional<SavedValue>(e.value) : std::nullopt);
    // The deletion is now in the unit, so the marker can go; e is dangling after this.
    if (!e.present) cache_.erase(it);
  }
  dirty_keys_.clear();
  dirty_count_ = 0;
  lazy_count_ = 0;
  // An empty forced unit does not restart the lazy interval. staged_ is asked separately because
  // its files join the unit only below.
  if (!unit.empty() || !staged_.empty()) last_unit_ = now;
  if (!staged_.empty()) {
    std::lock_guard lock(held_mu_);
    for (auto& [name, content] : staged_) {
      // known_ takes its copy before the content is moved into the change.
      if (content)
        known_.insert_or_assign(name, *content);
      else
        known_.erase(name);
      HeldFileChange change{std::move(content), next_gen_++};
      // Held before the caller hands the unit over, so the sink's release finds it. A newer change
      // replaces an older one of the same name.
      held_.insert_or_assign(name, change);
      unit.files.emplace(name, std::move(change));
    }
    staged_.clear();
  }
  return unit;
}

void SavedStore::CommitChanges() {
  WriteLogLines();
  // Most frames change nothing: no unit to take, and no clock to read for the lazy values. A
  // crash test's observer still sees every frame's end.
  if (!has_changes() && !observer_) return;
  SaveUnit unit = TakeUnit(/*force=*/false);
  if (!unit.empty()) sink_->Submit(std::move(unit));
}

void SavedStore::HandOverAndWait(bool compact) {
  // Called even with an empty unit, since units submitted earlier may still be unwritten.
  sink_->Wait(TakeUnit(/*force=*/true), compact);
  WriteLogLines();
}

void SavedStore::Checkpoint() { HandOverAndWait(/*compact=*/true); }

bool SavedStore::WaitForDisk() {
  HandOverAndWait(/*compact=*/false);
  return !sink_->keys_failing() && !sink_->files_failing();
}

bool SavedStore::write_failing() const {
  WriteLogLines();
  return sink_->keys_failing();
}

bool SavedStore::files_failing() const {
  WriteLogLines();
  return sink_->files_failing();
}

bool SavedStore::FlushFiles() { return WaitForDisk(); }

void SavedStore::WriteLogLines() const {
  // The sink only collects its lines; they reach the log on the thread that calls the store.
  for (const std::string& line : sink_->TakeLogLines()) log_.Warn(line);
}

bool SavedStore::ReplaceAll(const std::map<std::string, SavedValue>& keys,
                            const std::map<std::string, std::optional<std::string>>& files,
                            std::string* error) {
  // All names are checked before anything is changed, so a bad one leaves the store untouched.
  for (const auto& [name, content] : files) {
    if (!sink_->TakesFileName(name)) {
      if (error) *error = "\"" + name + "\" is not a data file name";
      return false;
    }
  }
  // What the game has not saved yet goes first, so that a failure below leaves a whole save.
  if (!WaitForDisk()) {
    if (error) *error = "the current save cannot be written to " + sink_->where();
    return false;
  }
  SaveUnit unit;
  unit.delete_all = true;
  // Keys missing from the new set are listed as deletions: with A and B cached and B and C given,
  // the unit deletes A and sets B and C.
  for (const auto& [key, e] : cache_)
    if (e.present && !keys.count(key)) unit.keys.emplace(key, std::nullopt);
  for (const auto& [key, v] : keys) unit.keys.emplace(key, v);
  {
    std::lock_guard lock(held_mu_);
    for (const auto& [name, content] : files) {
      HeldFileChange change{content, next_gen_++};
      held_.insert_or_assign(name, change);
      unit.files.emplace(name, std::move(change));
    }
  }
  // The unit is moved into Replace, but its names and generations are needed afterwards.
  const SaveUnit written = unit;
  const bool ok = sink_->Replace(std::move(unit), error);
  if (!ok) {
    std::lock_guard lock(held_mu_);
    for (const auto& [name, change] : written.files) {
      auto it = held_.find(name);
      // The failed change must not be read as the file's content. known_ was not touched yet, so
      // it still describes the old files.
      if (it != held_.end() && it->second.gen == change.gen) held_.erase(it);
    }
  } else {
    {
      std::lock_guard lock(held_mu_);
      for (const auto& [name, change] : written.files) {
        if (change.content)
          known_.insert_or_assign(name, *change.content);
        else
          known_.erase(name);
      }
    }
    cache_.clear();
    // The dirty list and counters describe the cleared entries and must be reset with them.
    dirty_keys_.clear();
    dirty_count_ = 0;
    lazy_count_ = 0;
    wrong_types_.Clear();
    for (const auto& [key, v] : keys) cache_.emplace(key, Entry{v});
  }
  WriteLogLines();
  return ok;
}

// --- the files' journal ------------------------------------------------------------------

std::optional<std::optional<std::string>> SavedStore::HeldFile(std::string_view name) const {
  // Newest first: staged, then held. An inner nullopt means a pending removal, an outer one that
  // the journal holds nothing.
  if (auto it = staged_.find(name); it != staged_.end()) return it->second;
  std::lock_guard lock(held_mu_);
  if (auto it = held_.find(name); it != held_.end()) return it->second.content;
  return std::nullopt;
}

std::vector<std::string> SavedStore::HeldNames() const {
  // A name can be both staged and held; the set lists it once, in order.
  std::set<std::string> names;
  for (const auto& [name, content] : staged_) names.insert(name);
  {
    std::lock_guard lock(held_mu_);
    for (const auto& [name, change] : held_) names.insert(name);
  }
  return {names.begin(), names.end()};
}

std::optional<std::string> SavedStore::KnownFile(std::string_view name) const {
  std::lock_guard lock(held_mu_);
  // A change still in staged_ does not show here until TakeUnit has taken it.
  if (auto it = known_.find(name); it != known_.end()) return it->second;
  return std::nullopt;
}

void SavedStore::NoteRead(std::string_view name, const std::string& content) {
  std::lock_guard lock(held_mu_);
  known_.insert_or_assign(std::string(name), content);
}

void SavedStore::Forget(std::string_view name) {
  std::lock_guard lock(held_mu_);
  if (auto it = known_.find(name); it != known_.end()) known_.erase(it);
}

void SavedStore::SetAside(std::string_view name, std::string_view aside, std::string content) {
  // Without forgetting both names, StageFile could take the copy for content the file already has
  // and drop it.
  Forget(name);
  Forget(aside);
  StageFile(aside, std::move(content));
  // The copy is staged before the removal, so when every write is committed on its own the content
  // is handed over under its new name first.
  StageFile(name, std::nullopt);
}

void SavedStore::ReleaseFile(const std::string& name, uint64_t gen) {
  std::lock_guard lock(held_mu_);
  auto it = held_.find(name);
  // Generation 4 may be reported written when 5 is already held; 5 then stays until its own
  // release.
  if (it != held_.end() && it->second.gen == gen) held_.erase(it);
}

}  // namespace platform
