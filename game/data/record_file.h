// Reading the record files of the data directory (product_<id>.json, dish_<id>.json). A damaged
// file must not stop the start: it is moved aside and logged, and the caller rebuilds the record
// from its table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/log/debug_log.h"
#include "platform/storage/data_directory.h"
#include "platform/storage/json_record.h"

namespace game {

// A record file is a few hundred bytes; anything much larger is not one, and is not read whole.
inline constexpr std::size_t kMaxRecordFileBytes = 1u << 20;

// Reads file `name` into `out`, which must hold record `id` in its field `id_field` and a count
// of zero or more in `count_field`. False when the file is missing, and when it cannot be read or
// parsed or holds another record or a negative count: such a file is moved aside with one log
// line (`noun` names the kind of record in it). A file that cannot be reached (no file handles,
// an I/O error) is left where it is and reported to DataDirectory::Unreadable.
template <class Record>
bool LoadRecordFile(platform::DataDirectory& files, platform::DebugLog& log,
                    const std::string& name, int32_t Record::*id_field, int32_t id,
                    double Record::*count_field, const char* noun, Record& out) {
  // Not Exists(): that is false for a directory or a pipe in the file's place, which must be
  // moved aside too, or every later save of the record would fail.
  std::string problem;
  platform::FileFault fault;
  std::optional<std::string> text = files.Read(name, kMaxRecordFileBytes, &problem, &fault);
  if (!text && problem.empty()) return false;  // no file yet
  if (!text && fault == platform::FileFault::Unreachable) {
    // Not damage: the file stays, and no rebuilt record may be saved over it.
    files.Unreadable(name, problem);
    return false;
  }
  std::optional<std::string> error;
  Record record;
  if (!text) {
    error = problem;
  } else {
    error = platform::ReadRecord(*text, record);
    if (!error && record.*id_field != id)
      error = std::string("holds ") + noun + " " + std::to_string(record.*id_field);
    // The game never writes a count below zero; one would disable cooking or price a dish
    // below nothing.
    if (!error && record.*count_field < 0) error = std::string("holds a negative count");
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
