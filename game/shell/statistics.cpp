/*
 * Adds to running totals in the preferences and turns them into the text of the statistics panel.
 * CountStat and SumStat do the adding; the component itself feeds only the time played. Update
 * gathers frame times in unsaved_seconds_, and SaveTime moves them to the store on a timer, at
 * pause, at quit and when the component ends. StatisticsText adds the seconds not saved yet to the
 * stored ones, so the time shown runs on between saves.
 */
#include "game/shell/statistics.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "game/data/keys.h"
#include "game/shell/number_notation.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene_fields.h"
#include "platform/prefs/preferences_store.h"
#include "platform/text/number_format.h"
#include "platform/ui/text.h"

namespace game {

void CountStat(platform::PreferencesStore& prefs, const char* key, int64_t amount) {
  if (amount <= 0) return;
  // Added in 64 bits, because the sum may pass the top of int32: 2147483640 + 100 is stored as
  // 2147483647 instead of wrapping to a negative count.
  const int64_t sum = static_cast<int64_t>(prefs.GetInt(key)) + amount;
  prefs.SetInt(key, static_cast<int32_t>(std::min<int64_t>(sum, std::numeric_limits<int32_t>::max())));
}

void SumStat(platform::PreferencesStore& prefs, const char* key, double amount) {
  // Written as !(amount > 0) so that NaN is refused too, since comparisons with NaN are false. One
  // NaN or infinity let in would spoil the total for good.
  if (!(amount > 0) || !std::isfinite(amount)) return;
  prefs.SetFloat(key, static_cast<float>(static_cast<double>(prefs.GetFloat(key)) + amount));
}

void StatisticsHandler::DescribeFields(platform::SceneFields& f) {
  f.Ref("statistics_text", statistics_text);
}

void StatisticsHandler::Start() {
  // Every statistic exists from the first start on, with its type, as the rules' keys do.
  auto& p = prefs();
  for (const char* key : {kStatTaps, kStatCrits, kStatProductsBroken, kStatOrdersFilled,
                          kStatBankruptcies})
    if (!p.HasKey(key)) p.SetInt(key, 0);
  for (const char* key : {kStatDrops, kStatDishesCooked, kStatMoneyEarned, kStatTimePlayed,
                          kStatOfflineUnits})
    if (!p.HasKey(key)) p.SetFloat(key, 0);
  unsaved_seconds_ = 0;
  // Makes the first frame with the panel visible draw at once, whatever since_drawn_ holds.
  drawn_shown_ = false;
}

void StatisticsHandler::Update() {
  // Time counts whether or not the panel is shown; drawing runs on its own clock below.
  unsaved_seconds_ += frame_time();
  if (unsaved_seconds_ >= kSaveEverySeconds) SaveTime();
  // Drawn when the panel opens and then once a second (the time played moves).
  const bool shown = statistics_text && statistics_text->gameObject().activeInHierarchy();
  since_drawn_ += frame_time();
  if (shown && (!drawn_shown_ || since_drawn_ >= 1)) {
    statistics_text->SetText(StatisticsText());
    since_drawn_ = 0;
  }
  // Remembered for the next frame: hidden now and shown then means the panel has just opened,
  // which draws without waiting out the second.
  drawn_shown_ = shown;
}

void StatisticsHandler::OnApplicationPause(bool paused) {
  if (paused) SaveTime();
}

void StatisticsHandler::OnApplicationQuit() { SaveTime(); }

void StatisticsHandler::OnDestroy() {
  // A save wiped under the scene (the developers' reset) starts again from nothing.
  if (prefs().HasKey(kStatTimePlayed)) SaveTime();
}

std::string StatisticsHandler::GroupedNumber(double whole, bool russian) {
  if (std::isnan(whole)) return "0";
  if (std::isinf(whole)) return whole > 0 ? "\u221E" : "\u2212\u221E";
  // Room enough for the largest double, which has 309 digits before the point.
  char buf[512];
  // Truncated first because "%.0f" rounds: 2.7 gives "2", not "3".
  std::snprintf(buf, sizeof buf, "%.0f", std::fabs(std::trunc(whole)));
  const std::string digits = buf;
  const std::string separator = russian ? "\u00A0" : ",";
  // The sign appears from -1 down, so -0.4, which truncates to zero, reads "0" and not a negative
  // zero.
  std::string out = whole <= -1 ? "\u2212" : "";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // Counts the digits still to come: in "1234567" separators go before i = 1 (6 left) and i = 4
    // (3 left). The i > 0 test keeps "123" from starting with one.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += separator;
    out += digits[i];
  }
  return out;
}

void StatisticsHandler::SaveTime() {
  if (unsaved_seconds_ <= 0) return;
  SumStat(prefs(), kStatTimePlayed, unsaved_seconds_);
  // Reset after adding, so a pause followed by a quit does not count the same seconds twice.
  unsaved_seconds_ = 0;
}

std::string StatisticsHandler::StatisticsText() const {
  const auto& p = prefs();
  const bool en = p.GetString(kLang) == "en";
  const NumberStyle style = ReadNumberStyle(p);
  // Plain notation groups the digits, so no count ever shows an exponent.
  auto number = [&](double v) {
    switch (style.notation) {
      case Notation::kShort: return std::fabs(v) >= 1000 ? ShortNumber(style, v) : GroupedNumber(v, !en);
      case Notation::kScientific:
        // Infinity goes to GroupedNumber, which has a sign for it; values under 1000 are written
        // out in full.
        return std::fabs(v) >= 1000 && std::isfinite(v) ? platform::FormatScientific(v)
                                                         : GroupedNumber(v, !en);
      case Notation::kPlain: break;
    }
    return GroupedNumber(v, !en);
  };
  std::string out;
  auto line = [&](const char* ru, const char* eng, const std::string& value) {
    if (!out.empty()) out += '\n';
    out += en ? eng : ru;
    out += ": ";
    out += value;
  };
  auto count = [&](const char* key) {
    return number(static_cast<double>(p.GetInt(key)));
  };
  auto sum = [&](const char* key) {
    // Floored, so a part of a unit is not shown as a whole one: 12.9 reads 12.
    return number(std::floor(static_cast<double>(p.GetFloat(key))));
  };
  line("Нажатий", "Taps", count(kStatTaps));
  line("Критических ударов", "Crits", count(kStatCrits));
  line("Разбито продуктов", "Products broken", count(kStatProductsBroken));
  line("Выпало продуктов", "Drops", sum(kStatDrops));
  line("Приготовлено блюд", "Dishes cooked", sum(kStatDishesCooked));
  line("Выполнено заказов", "Orders filled", count(kStatOrdersFilled));
  line("Банкротств", "Bankruptcies", count(kStatBankruptcies));
  line("Заработано монет", "Coins earned in all", sum(kStatMoneyEarned));
  // For example, 3655 stored and 5 unsaved make 3660 seconds, or 61 minutes, shown as 1 h 1 min.
  const double seconds = static_cast<double>(p.GetFloat(kStatTimePlayed)) + unsaved_seconds_;
  const int64_t minutes = platform::SaturateToInt64(seconds / 60);
  line("Время в игре", "Time played",
       std::to_string(minutes / 60) + (en ? " h " : " ч ") + std::to_string(minutes % 60) +
           (en ? " min" : " мин"));
  line("Продуктов помощники собрали без вас", "Products the helpers collected offline",
       sum(kStatOfflineUnits));
  return out;
}

}  // namespace game
