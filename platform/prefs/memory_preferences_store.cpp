/*
 * Keeps typed values in memory and gathers what changes between commits. Load fills the entries at
 * start-up without marking them, while setters, deletes and StageFile record names in the dirty
 * and staged sets. CommitChanges reads the current state of those names, builds one Unit from them
 * and passes it to the sink. Reads go through Find and leave the values untouched.
 */
#include "platform/prefs/memory_preferences_store.h"

#include <charconv>
#include <cstdio>
#include <cstring>

#include "platform/log/debug_log.h"

namespace platform {

std::string MemoryPreferencesStore::Encode(PrefType type, int32_t i, float f, std::string_view s) {
  switch (type) {
    case PrefType::Int: return "i:" + std::to_string(i);
    case PrefType::Float: {
      // Eight digits and the terminator. Zero padding keeps the length fixed, which Load insists
      // on: 1.0f has the bits 3f800000 and becomes "f:3f800000", and 0.0f becomes "f:00000000".
      char hex[9];
      uint32_t bits = 0;
      std::memcpy(&bits, &f, sizeof bits);
      std::snprintf(hex, sizeof hex, "%08x", bits);
      return std::string("f:") + hex;
    }
    case PrefType::Text: return "s:" + std::string(s);
  }
  return {};
}

void MemoryPreferencesStore::Load(std::string_view key, std::string_view encoded) {
  Entry e;
  bool ok = encoded.size() >= 2 && encoded[1] == ':';
  std::string_view body = ok ? encoded.substr(2) : std::string_view();
  if (ok && encoded[0] == 'i') {
    e.type = PrefType::Int;
    auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), e.i);
    // The number must use up the whole body: "i:12x" stops at the x, "i:" has no digits and a
    // value beyond 32 bits gives a range error, so all three are refused.
    ok = ec == std::errc() && end == body.data() + body.size() && !body.empty();
  } else if (ok && encoded[0] == 'f') {
    e.type = PrefType::Float;
    uint32_t bits = 0;
    auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), bits, 16);
    // from_chars would accept fewer digits, so the length is checked too: "f:3f80" is refused.
    ok = body.size() == 8 && ec == std::errc() && end == body.data() + body.size();
    std::memcpy(&e.f, &bits, sizeof bits);
  } else if (ok && encoded[0] == 's') {
    e.type = PrefType::Text;
    // An empty body is valid here: "s:" loads as an empty text, and the key exists.
    e.s.assign(body);
  } else {
    ok = false;
  }
  if (!ok) {
    log_.Warn("Prefs: key \"" + std::string(key) + "\" has a value that is not a stored value (\"" +
              std::string(encoded.substr(0, 40)) + "\") and is ignored");
    return;
  }
  entries_.insert_or_assign(std::string(key), std::move(e));
}

const MemoryPreferencesStore::Entry* MemoryPreferencesStore::Find(std::string_view key) const {
  auto it = entries_.find(key);
  return it == entries_.end() ? nullptr : &it->second;
}

void MemoryPreferencesStore::WrongType(std::string_view key, PrefType stored, PrefType asked) const {
  wrong_types_.Report(log_, key, stored, asked);
}

// Every setter comes through here, so even writing an equal value marks the key for the next
// commit. Forgetting the key lets a later read of the wrong type be logged again.
MemoryPreferencesStore::Entry& MemoryPreferencesStore::Slot(std::string_view key) {
  wrong_types_.Forget(key);
  dirty_.emplace(key);
  auto it = entries_.find(key);
  if (it == entries_.end()) it = entries_.emplace(std::string(key), Entry{}).first;
  return it->second;
}

bool MemoryPreferencesStore::HasKey(std::string_view key) const { return Find(key) != nullptr; }

std::optional<PrefType> MemoryPreferencesStore::TypeOf(std::string_view key) const {
  const Entry* e = Find(key);
  return e ? std::optional<PrefType>(e->type) : std::nullopt;
}

int32_t MemoryPreferencesStore::GetInt(std::string_view key) const {
  const Entry* e = Find(key);
  if (!e) return 0;
  if (e->type != PrefType::Int) {
    WrongType(key, e->type, PrefType::Int);
    return 0;
  }
  return e->i;
}

float MemoryPreferencesStore::GetFloat(std::string_view key) const {
  const Entry* e = Find(key);
  if (!e) return 0.0f;
  if (e->type != PrefType::Float) {
    WrongType(key, e->type, PrefType::Float);
    return 0.0f;
  }
  return e->f;
}

std::string MemoryPreferencesStore::GetString(std::string_view key) const {
  const Entry* e = Find(key);
  if (!e) return {};
  if (e->type != PrefType::Text) {
    WrongType(key, e->type, PrefType::Text);
    return {};
  }
  return e->s;
}

void MemoryPreferencesStore::SetInt(std::string_view key, int32_t value) {
  Entry& e = Slot(key);
  // Replacing the whole entry also drops the value of its former type, such as a long text.
  e = Entry{PrefType::Int, value, 0, {}};
}

void MemoryPreferencesStore::SetFloat(std::string_view key, float value) {
  Entry& e = Slot(key);
  e = Entry{PrefType::Float, 0, value, {}};
}

void MemoryPreferencesStore::SetString(std::string_view key, std::string_view value) {
  Entry& e = Slot(key);
  e = Entry{PrefType::Text, 0, 0, std::string(value)};
}

void MemoryPreferencesStore::DeleteKey(std::string_view key) {
  auto it = entries_.find(key);
  // Deleting an absent key adds nothing to the next unit.
  if (it == entries_.end()) return;
  entries_.erase(it);
  dirty_.emplace(key);
}

void MemoryPreferencesStore::DeleteAll() {
  // The names must be taken before the clear, or the commit would not report these deletions. Keys
  // already dirty stay so.
  for (const auto& [key, e] : entries_) dirty_.insert(key);
  entries_.clear();
  wrong_types_.Clear();
}

std::vector<std::string> MemoryPreferencesStore::Keys() const {
  std::vector<std::string> out;
  out.reserve(entries_.size());
  for (const auto& [key, e] : entries_) out.push_back(key);
  return out;
}

void MemoryPreferencesStore::CommitChanges() {
  if (!has_changes()) return;
  Unit unit;
  unit.keys.reserve(dirty_.size());
  for (const std::string& key : dirty_) {
    // Only the final state counts: a key set three times gives one pair with the last value, and
    // one set and then deleted gives nullopt.
    const Entry* e = Find(key);
    unit.keys.emplace_back(key, e ? std::optional<std::string>(Encode(e->type, e->i, e->f, e->s))
                                  : std::nullopt);
  }
  for (auto& [name, content] : staged_) unit.files.emplace_back(name, content);
  // Cleared before the sink runs, so a change made from within the sink falls into the next unit.
  // This happens without a sink too.
  dirty_.clear();
  staged_.clear();
  if (sink_) sink_(unit);
}

void MemoryPreferencesStore::StageFile(std::string_view name, std::optional<std::string> content) {
  // Copied first and moved second; the other order would stage a moved-from content.
  staged_.insert_or_assign(std::string(name), content);
  held_.insert_or_assign(std::string(name), std::move(content));
}

// The outer nullopt means the name was never staged, the inner one that it was staged as removed.
std::optional<std::optional<std::string>> MemoryPreferencesStore::HeldFile(std::string_view name) const {
  auto it = held_.find(name);
  if (it == held_.end()) return std::nullopt;
  return it->second;
}

// Names staged as removed are included.
std::vector<std::string> MemoryPreferencesStore::HeldNames() const {
  std::vector<std::string> out;
  for (const auto& [name, content] : held_) out.push_back(name);
  return out;
}

bool MemoryPreferencesStore::FlushFiles() {
  // Dirty keys go out with the files, so a flush does not split the unit.
  CommitChanges();
  return true;
}

}  // namespace platform
