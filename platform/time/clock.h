// Clock: the local date and time the game reads (never the wall clock directly), with the text
// form "YYYY-MM-DD HH:MM:SS +hhmm" and its parser. The text keeps the UTC offset, so elapsed time
// between two texts stays right across a change of time zone or daylight saving.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// One moment: the UTC instant (whole seconds) and the local UTC offset at that instant.
struct LocalTime {
  std::chrono::sys_seconds utc{};
  int32_t utc_offset_seconds = 0;

  // Seconds from `earlier` to this moment (negative when this one is earlier).
  double SecondsSince(const LocalTime& earlier) const {
    return static_cast<double>((utc - earlier.utc).count());
  }
};

std::string FormatLocalTime(const LocalTime& t);
std::optional<LocalTime> ParseLocalTime(std::string_view text);

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalTime Now() const = 0;
};

// The machine's clock and time zone.
class SystemClock final : public Clock {
 public:
  LocalTime Now() const override;
};

// A clock that moves only when told: tests, scripts, benchmarks.
class FakeClock final : public Clock {
 public:
  explicit FakeClock(LocalTime start = {});
  LocalTime Now() const override { return now_; }
  void Set(LocalTime t) { now_ = t; }
  void Advance(double seconds);
  void SetUtcOffset(int32_t seconds) { now_.utc_offset_seconds = seconds; }

 private:
  LocalTime now_;
  double fraction_ = 0.0;  // sub-second remainder of Advance calls
};

}  // namespace platform
