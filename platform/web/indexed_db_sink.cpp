#include "platform/web/indexed_db_sink.h"

#include <nlohmann/json.hpp>

#include "platform/prefs/saved_value_text.h"
#include "platform/storage/data_directory.h"

namespace platform::web {

std::string IndexedDbSink::UnitJson(const SaveUnit& unit) {
  nlohmann::json keys = nlohmann::json::object(), files = nlohmann::json::object();
  // A unit that deletes every key also lists each one it deletes, which is what the script
  // removes.
  for (const auto& [key, value] : unit.keys)
    keys[key] = value ? nlohmann::json(EncodeSavedValue(*value)) : nlohmann::json();
  for (const auto& [name, change] : unit.files)
    files[name] = change.content ? nlohmann::json(*change.content) : nlohmann::json();
  nlohmann::json set{{"keys", std::move(keys)}, {"files", std::move(files)}};
  // A text of invalid UTF-8 (a damaged file read back) is stored with replacement characters
  // rather than refused.
  return set.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool IndexedDbSink::TakesFileName(std::string_view name) const {
  return DataDirectory::IsPlainName(name) && name[0] != '.';
}

}  // namespace platform::web
