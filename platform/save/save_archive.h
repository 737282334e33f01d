// The save file: one file that holds a whole save (every key with its type, every data file),
// used for backups, export and import. It is text: one header line, then the save as compact
// JSON.
//
//   TAPKITCHEN-SAVE <format> <bytes> <crc32>\n
//   {"created":"2026-12-23 18:40:00 +0000","reason":"quit","keys":[...],"files":[...]}
//
// <format> is kSaveFormat; <bytes> the length of the JSON part; <crc32> its CRC-32 in 8 lower
// case hex digits. A key is {"name", "type": "int"|"float"|"text", "value"}; a float's value is
// its shortest digits (exact), or "nan", "inf", "-inf". A file is {"name", "content"}.
// Reading checks all of it (header, format, length, checksum, every entry) before it gives
// anything back.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/save/save_snapshot.h"

namespace platform {

inline constexpr int kSaveFormat = 1;
inline constexpr std::string_view kSaveMagic = "TAPKITCHEN-SAVE";
// A save is tens of kilobytes; anything much larger is not one and is not read.
inline constexpr std::size_t kMaxSaveFileBytes = 64u << 20;
// A save has a few hundred keys and files; a file with more is not read further.
inline constexpr std::size_t kMaxSaveEntries = 4096;

struct SaveArchive {
  SaveSnapshot save;
  std::string created;  // when it was made: the clock's text form (platform/time/clock.h)
  std::string reason;   // why: "timer", "quit", "bankruptcy", "restore", "import", "export"
};

// What is wrong with bytes or a code that are refused, in the few kinds a player can act on.
enum class SaveProblem {
  kNone,
  kNotASave,    // not a save of this game at all
  kIncomplete,  // cut short, as a copy that missed its end
  kDamaged,     // whole, but changed on the way
  kNewer,       // made by a newer version of the game
  kDoesNotFit,  // a sound save that this game cannot play (said by the game's own check)
};

std::string EncodeSaveArchive(const SaveArchive& archive);
// The archive in `bytes`, or nullopt with the reason ("is truncated (...)", "was made by a newer
// version of the game (...)", ...), worded to follow a file name, and its kind in `problem`.
std::optional<SaveArchive> DecodeSaveArchive(std::string_view bytes, std::string* error,
                                             SaveProblem* problem = nullptr);
// The same checks of the header, the length and the checksum, and the archive's time, reason and
// keys only: its files are skipped unread (no data file in `save.files`). For a look at a backup
// that needs no more, at about half the cost.
std::optional<SaveArchive> DecodeSaveArchiveKeys(std::string_view bytes, std::string* error);

// CRC-32 (the polynomial of zip and PNG).
uint32_t Crc32(std::string_view bytes);

}  // namespace platform
