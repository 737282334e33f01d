// `tapkitchen save ...`: the save's rolling backups, export and import, without playing.
//
//   save backups        the backups, newest first: number, time, why, cooking level, money,
//                       restart points (a damaged one is listed as damaged, one the system
//                       would not let be read now as unreadable)
//   save restore ID     puts backup ID back; the current save is backed up first
//   save export FILE    writes the whole save into FILE (one versioned, checksummed file)
//   save import FILE    checks all of FILE, then makes it the save; the current one is backed up
//
// A refusal is one line on stderr and exit code 2, with the save untouched.
#pragma once

#include <ostream>

#include "app/app_options.h"

namespace app {

int RunSaveCommand(const AppOptions& options, std::ostream& out, std::ostream& err);

}  // namespace app
