/*
 * Copies the preference keys and the data files into one value, replaces them with another such
 * value, and compares or hashes it. Replacing turns the new save into per-file changes and hands
 * them, with the keys, to a single ReplaceAll call. Reading and replacing share one name filter,
 * so other files in the directory are neither copied nor removed.
 */
#include "platform/prefs/whole_save.h"

#include <cstring>

#include "platform/prefs/saved_store.h"
#include "platform/storage/data_directory.h"

namespace platform {

namespace {

// FNV-1a, 64 bits: stable across runs and builds, which std::hash is not.
struct Fnv {
  uint64_t h = 1469598103934665603ull;
  void Bytes(const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) {
      h ^= p[i];
      h *= 1099511628211ull;
    }
  }
  void Text(std::string_view s) {
    // The length goes in first, so "ab" then "c" hashes differently from "a" then "bc".
    const uint64_t n = s.size();
    Bytes(&n, sizeof n);
    Bytes(s.data(), s.size());
  }
};

}  // namespace

bool operator==(const SavedValue& a, const SavedValue& b) {
  if (a.type != b.type) return false;
  switch (a.type) {
    case PrefType::Int: return a.i == b.i;
    // By bits, a NaN equals an identical NaN, while 0.0 and -0.0 differ; Fingerprint hashes the
    // same bytes, so the two agree.
    case PrefType::Float: return std::memcmp(&a.f, &b.f, sizeof a.f) == 0;
    case PrefType::Text: return a.text == b.text;
  }
  return false;
}

bool IsSaveFileName(std::string_view name) {
  constexpr std::string_view kSuffix = ".json";
  return DataDirectory::IsPlainName(name) && name[0] != '.' && name.size() > kSuffix.size() &&
         name.substr(name.size() - kSuffix.size()) == kSuffix;
}

WholeSave ReadWholeSave(const PreferencesStore& store, const DataDirectory& files) {
  WholeSave save;
  for (const std::string& key : store.Keys()) {
    switch (*store.TypeOf(key)) {
      case PrefType::Int: save.keys.emplace(key, SavedValue::Int(store.GetInt(key))); break;
      case PrefType::Float: save.keys.emplace(key, SavedValue::Float(store.GetFloat(key))); break;
      case PrefType::Text: save.keys.emplace(key, SavedValue::Text(store.GetString(key))); break;
    }
  }
  for (const std::string& name : files.Names()) {
    if (!IsSaveFileName(name)) continue;
    std::string problem;
    if (auto content = files.Read(name, 16u << 20, &problem)) save.files.emplace(name, std::move(*content));
  }
  return save;
}

bool ReplaceWholeSave(SavedStore& store, DataDirectory& files, const WholeSave& save,
                      std::string* error) {
  // A replace still on its way through the directory's own writer would land after these.
  files.Flush();
  std::map<std::string, std::optional<std::string>> changes;
  for (const std::string& name : files.Names())
    if (IsSaveFileName(name)) changes.emplace(name, std::nullopt);  // removed unless in `save`
  for (const auto& [name, content] : save.files) {
    if (!IsSaveFileName(name)) {
      if (error) *error = "\"" + name + "\" is not a data file name";
      // Returns before ReplaceAll, so a bad name leaves the stored save as it was.
      return false;
    }
    // Must overwrite the removal entered above, which emplace would keep. With a.json and b.json
    // on disk and b.json and c.json in `save`, a.json stays nullopt and the other two carry
    // content.
    changes.insert_or_assign(name, content);
  }
  return store.ReplaceAll(save.keys, changes, error);
}

// Both maps iterate in sorted order, so equal saves feed the hash the same bytes.
uint64_t Fingerprint(const WholeSave& save) {
  Fnv f;
  for (const auto& [key, v] : save.keys) {
    f.Text(key);
    const auto type = static_cast<uint8_t>(v.type);
    f.Bytes(&type, 1);
    switch (v.type) {
      case PrefType::Int: f.Bytes(&v.i, sizeof v.i); break;
      case PrefType::Float: f.Bytes(&v.f, sizeof v.f); break;
      case PrefType::Text: f.Text(v.text); break;
    }
  }
  // Marks where the keys end and the files begin.
  const uint8_t separator = 0xff;
  f.Bytes(&separator, 1);
  for (const auto& [name, content] : save.files) {
    f.Text(name);
    f.Text(content);
  }
  return f.h;
}

}  // namespace platform
