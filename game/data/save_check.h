// CheckSave: whether a whole save (a backup, an imported file) is one this game can play, before
// anything of the live save is changed. Every key of the game's key table must have its type and
// a value in its range; every data file must be one of the game's and parse as its record (the
// product and dish files all present, each holding its own id and no negative count). Keys the
// table does not name (a later version's settings) are taken as they are, when their name is a
// plain key name and their value is finite and short, and when there are not too many of them.
// No data file may be larger than the game reads.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/save/save_snapshot.h"

namespace game {

// The bounds on keys the game does not know: a later version adds tens of keys, not thousands,
// and every start and every backup carries them all.
inline constexpr std::size_t kMaxUnknownKeys = 1000;
inline constexpr std::size_t kMaxUnknownKeyText = 4096;
inline constexpr std::size_t kMaxUnknownKeyBytes = 256u << 10;

// nullopt when the save is sound; otherwise the first problem, as one line that follows a file
// name ("key \"HatLevel\" is 99, not from 0 to 22").
std::optional<std::string> CheckSave(const platform::SaveSnapshot& save);

}  // namespace game
