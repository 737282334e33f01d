// Reading the record files of the data directory (product_<id>.json, dish_<id>.json). A damaged
// file must not stop the start: it is moved aside and logged, and the caller rebuilds the record
// from its table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/log/debug_log.h"
#include "platform/storage/data_directory.h"
#include "platform/storage/json_record.h"

namespace game {

// Reads file `name` into `out`, which must hold record `id` in its field `id_field`. False when
// the file is missing, and when it cannot be read or parsed or holds another record: such a file
// is moved aside with one log line (`noun` names the kind of record in it).
template <class Record>
bool LoadRecordFile(platform::DataDirectory& files, platform::DebugLog& log,
                    const std::string& name, int32_t Record::*id_field, int32_t id,
                    const char* noun, Record& out) {
  if (!files.Exists(name)) return false;
  std::optional<std::string> text = files.Read(name);
  std::optional<std::string> error;
  Record record;
  if (!text) {
    error = "cannot be read";
  } else {
    error = platform::ReadRecord(*text, record);
    if (!error && record.*id_field != id)
      error = std::string("holds ") + noun + " " + std::to_string(record.*id_field);
  }
  if (error) {
    log.Warn(name + ": " + *error + "; moved aside and rebuilt from the table");
    files.MoveAside(name);
    return false;
  }
  out = record;
  return true;
}

// Overlays file `name` onto `record` (the fields present in the file win). A missing file
// changes nothing; one that cannot be parsed leaves the record as it was, with one log line.
template <class Record>
void OverlayRecordFile(platform::DataDirectory& files, platform::DebugLog& log,
                       const std::string& name, Record& record) {
  std::optional<std::string> text = files.Read(name);
  if (!text) return;
  if (auto error = platform::OverlayRecord(*text, record))
    log.Warn(name + ": " + *error + "; record left as it was");
}

}  // namespace game
