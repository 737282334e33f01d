// How long the player was away, for the offline summary: "You were away 2 h 15 min" /
// "Вас не было 2 ч 15 мин", and when the absence was longer than the helpers work while the game
// is closed, how long that is ("...; the helpers work up to 3 h").
#pragma once

#include <cstdint>
#include <string>

namespace game {

// A duration in its two largest units, rounded down: "45 s", "12 min", "2 h 15 min", "3 h",
// "1 d 4 h" (Russian "45 с", "12 мин", "2 ч 15 мин", "3 ч", "1 дн. 4 ч"). Below 0 reads 0 s.
std::string DurationText(int64_t seconds, bool english);

// The summary's line for an absence of `away` seconds of which `paid` were paid.
std::string AwayText(int64_t away, int64_t paid, bool english);

}  // namespace game
