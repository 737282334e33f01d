/*
 * Words a length of time in English or Russian, in at most two neighbouring units, and builds from
 * it the sentence about the player's absence.
 */
#include "game/shell/away_text.h"

#include <iterator>

namespace game {

std::string DurationText(int64_t seconds, bool english) {
  if (seconds < 0) seconds = 0;
  struct Unit {
    int64_t seconds;
    const char* en;
    const char* ru;
  };
  static constexpr Unit kUnits[] = {
      {86400, "d", "дн."}, {3600, "h", "ч"}, {60, "min", "мин"}, {1, "s", "с"}};
  auto part = [&](const Unit& u, int64_t n) {
    return std::to_string(n) + " " + (english ? u.en : u.ru);
  };
  for (std::size_t i = 0; i < std::size(kUnits); ++i) {
    const Unit& big = kUnits[i];
    // Picks the largest unit that fits at least once; seconds are never skipped, so 0 gives "0 s".
    if (seconds < big.seconds && big.seconds > 1) continue;
    std::string out = part(big, seconds / big.seconds);
    // The next unit down, unless the duration is counted in seconds or has none of it.
    if (i + 1 < std::size(kUnits) && big.seconds > 60) {
      const Unit& small = kUnits[i + 1];
      // Rounds down: 5400 gives "1 h 30 min", while 86460 gives just "1 d", since its rest holds
      // no full hour.
      const int64_t rest = seconds % big.seconds / small.seconds;
      if (rest > 0) out += " " + part(small, rest);
    }
    return out;
  }
  return part(kUnits[3], 0);
}

std::string AwayText(int64_t away, int64_t paid, bool english) {
  std::string out = (english ? "You were away " : "Вас не было ") + DurationText(away, english);
  // The limit is mentioned only when less time was paid than passed.
  if (paid < away)
    out += (english ? "; the helpers work up to " : "; помощники работают до ") +
           DurationText(paid, english);
  return out;
}

}  // namespace game
