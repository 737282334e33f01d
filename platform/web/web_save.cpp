#include "platform/web/web_save.h"

#include <nlohmann/json.hpp>

#include "platform/log/debug_log.h"

namespace platform::web {

void LoadKeys(const std::string& json, MemoryPreferencesStore& store, DebugLog& log) {
  if (json.empty()) return;
  nlohmann::json doc = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
  if (!doc.is_object()) {
    log.Warn("Prefs: the stored keys are not readable; starting from the defaults");
    return;
  }
  for (const auto& [key, value] : doc.items()) {
    if (value.is_string()) store.Load(key, value.get<std::string>());
    else store.Load(key, value.dump());  // foreign: logged and ignored by Load
  }
}

std::string UnitJson(const MemoryPreferencesStore::Unit& unit) {
  nlohmann::json keys = nlohmann::json::object(), files = nlohmann::json::object();
  for (const auto& [key, value] : unit.keys) keys[key] = value ? nlohmann::json(*value) : nlohmann::json();
  for (const auto& [name, content] : unit.files)
    files[name] = content ? nlohmann::json(*content) : nlohmann::json();
  nlohmann::json set{{"keys", std::move(keys)}, {"files", std::move(files)}};
  // A text of invalid UTF-8 (a damaged file read back) is stored with replacement characters
  // rather than refused.
  return set.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace platform::web
