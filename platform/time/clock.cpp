/*
 * Converts between a UTC instant with its offset and fixed-width local text, and supplies the
 * current moment from the system or from a clock advanced by hand. Formatting adds the offset to
 * get local fields and parsing subtracts it again. The parser eats a view from the front through
 * two small helpers, so its checks must follow the order of the text.
 */
#include "platform/time/clock.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace platform {

namespace {

using days = std::chrono::days;

// The view and `out` change only after all `count` digits have passed, so a failure leaves both as
// they were.
bool TakeDigits(std::string_view& text, int count, int& out) {
  if (text.size() < static_cast<std::size_t>(count)) return false;
  int value = 0;
  for (int i = 0; i < count; ++i) {
    char c = text[static_cast<std::size_t>(i)];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  text.remove_prefix(static_cast<std::size_t>(count));
  out = value;
  return true;
}

bool TakeChar(std::string_view& text, char c) {
  if (text.empty() || text.front() != c) return false;
  text.remove_prefix(1);
  return true;
}

}  // namespace

std::string FormatLocalTime(const LocalTime& t) {
  using namespace std::chrono;
  const sys_seconds local = t.utc + seconds(t.utc_offset_seconds);
  // floor rounds toward the past, which keeps the time of day non-negative before 1970: -1 second
  // at offset 0 is 1969-12-31 23:59:59.
  const auto day = floor<days>(local);
  const year_month_day ymd{day};
  const hh_mm_ss<seconds> hms{local - day};
  const int32_t off = t.utc_offset_seconds;
  // The sign is printed on its own, so hours and minutes come from the magnitude: -12600 gives
  // "-0330".
  const int32_t off_abs = off < 0 ? -off : off;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u %02d:%02d:%02d %c%02d%02d",
                static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                static_cast<unsigned>(ymd.day()), static_cast<int>(hms.hours().count()),
                static_cast<int>(hms.minutes().count()),
                static_cast<int>(hms.seconds().count()), off < 0 ? '-' : '+',
                static_cast<int>(off_abs / 3600), static_cast<int>((off_abs / 60) % 60));
  return buf;
}

std::optional<LocalTime> ParseLocalTime(std::string_view text) {
  using namespace std::chrono;
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, oh = 0, om = 0;
  if (!TakeDigits(text, 4, y) || !TakeChar(text, '-') || !TakeDigits(text, 2, mo) ||
      !TakeChar(text, '-') || !TakeDigits(text, 2, d) || !TakeChar(text, ' ') ||
      !TakeDigits(text, 2, h) || !TakeChar(text, ':') || !TakeDigits(text, 2, mi) ||
      !TakeChar(text, ':') || !TakeDigits(text, 2, s) || !TakeChar(text, ' '))
    return std::nullopt;
  int sign = 0;
  if (TakeChar(text, '+')) sign = 1;
  else if (TakeChar(text, '-')) sign = -1;
  else return std::nullopt;
  if (!TakeDigits(text, 2, oh) || !TakeDigits(text, 2, om) || !text.empty()) return std::nullopt;
  if (h > 23 || mi > 59 || s > 59 || oh > 18 || om > 59) return std::nullopt;
  const year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
  // Must come before sys_days, which would quietly carry 30 February over into March.
  if (!ymd.ok()) return std::nullopt;
  LocalTime t;
  t.utc_offset_seconds = sign * (oh * 3600 + om * 60);
  const sys_seconds local = sys_days{ymd} + hours{h} + minutes{mi} + seconds{s};
  // Local minus offset is UTC: 12:00:00 +0300 becomes 09:00:00.
  t.utc = local - seconds{t.utc_offset_seconds};
  return t;
}

LocalTime SystemClock::Now() const {
  using namespace std::chrono;
  const std::time_t now = std::time(nullptr);
  LocalTime t;
  t.utc = sys_seconds{seconds{static_cast<int64_t>(now)}};
  std::tm local{};
  // If the conversion fails, the offset stays 0 and the moment reads as UTC.
  if (localtime_r(&now, &local)) t.utc_offset_seconds = static_cast<int32_t>(local.tm_gmtoff);
  return t;
}

FakeClock::FakeClock(LocalTime start) : now_(start) {}

void FakeClock::Advance(double seconds) {
  // A NaN or infinity would stay in fraction_ and spoil later calls, and could not be cast to
  // whole seconds.
  if (!std::isfinite(seconds)) return;
  // Whole seconds move the clock; the remainder is kept so that many short frames add up.
  const double total = fraction_ + seconds;
  // floor keeps the remainder non-negative when moving back: 0.25 held and -0.5 added make -0.25,
  // so the clock steps -1 and keeps 0.75.
  const double whole = std::floor(total);
  fraction_ = total - whole;
  now_.utc += std::chrono::seconds(static_cast<int64_t>(whole));
}

}  // namespace platform
