// ReopenSave: the save in a data directory as the next start finds it, for the tests and the
// benchmarks that kill the game and look at what it left: the store opened, the data files read
// through its journal (so what a kill left unwritten is replayed as a start would), and the
// whole save read once. Nothing on the disk is changed by the reading.
//
//   const ReopenedSave found = ReopenSave(data_dir);
//   if (!found.opened) FAIL() << found.error;
//   uint64_t f = platform::Fingerprint(found.save);
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/prefs/whole_save.h"

namespace testing_support {

struct ReopenedSave {
  bool opened = false;  // false: the store does not open, and `error` says why
  std::string error;
  platform::WholeSave save;
  std::vector<std::string> log;  // what the store and the data files logged while read
};

ReopenedSave ReopenSave(const std::filesystem::path& data_dir);

}  // namespace testing_support
