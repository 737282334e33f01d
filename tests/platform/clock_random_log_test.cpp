/*
 * Checks the clock, random number and log classes through their public calls, with exact expected
 * values where there are some. The time tests build or parse a LocalTime and compare its text or
 * the seconds between two instants, so the UTC instant and the offset are checked together. The
 * random tests use fixed seeds, which makes their statistical bounds repeatable. The log tests
 * print nothing and read back captured lines. The system clock test changes TZ for the whole
 * process and has to restore it before it ends.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <map>
#include <set>
#include <string>

#include "platform/log/debug_log.h"
#include "platform/random/random.h"
#include "platform/time/clock.h"

namespace platform {
namespace {

using std::chrono::seconds;
using std::chrono::sys_days;
using namespace std::chrono_literals;

// The time of day is local, so the offset is subtracted to get UTC: 13:04:09 at 10800 seconds is
// stored as 10:04:09.
LocalTime At(std::chrono::year_month_day ymd, seconds time_of_day, int32_t offset) {
  LocalTime t;
  t.utc = sys_days{ymd} + time_of_day - seconds(offset);
  t.utc_offset_seconds = offset;
  return t;
}

TEST(LocalTimeText, FormatShowsLocalWallTimeAndOffset) {
  using std::chrono::year;
  EXPECT_EQ(FormatLocalTime(At(year{2024} / 3 / 5, 13h + 4min + 9s, 3 * 3600)),
            "2024-03-05 13:04:09 +0300");
  // The sign covers hours and minutes alike. UTC here is 09:29:59 on 1 January 2000, so formatting
  // has to step back over the year end.
  EXPECT_EQ(FormatLocalTime(At(year{1999} / 12 / 31, 23h + 59min + 59s, -(9 * 3600 + 30 * 60))),
            "1999-12-31 23:59:59 -0930");
  EXPECT_EQ(FormatLocalTime(At(year{2024} / 2 / 29, 0s, 0)), "2024-02-29 00:00:00 +0000");
  // The epoch itself as a default LocalTime.
  EXPECT_EQ(FormatLocalTime(LocalTime{}), "1970-01-01 00:00:00 +0000");
}

TEST(LocalTimeText, RoundTrip) {
  // The 2038 wall time is 2147483648 seconds after 1970, one more than a signed 32-bit count
  // holds; the 1969 one gives a negative count.
  for (const char* text : {"2024-03-05 13:04:09 +0300", "1999-12-31 23:59:59 -0930",
                           "2024-02-29 00:00:00 +0000", "2038-01-19 03:14:08 +1400",
                           "1969-07-20 20:17:40 -1200"}) {
    auto t = ParseLocalTime(text);
    ASSERT_TRUE(t) << text;
    EXPECT_EQ(FormatLocalTime(*t), text);
  }
  // A sign error made by both parsing and formatting would cancel out in the loop, so the parsed
  // fields are checked on their own.
  auto t = ParseLocalTime("2024-03-05 13:04:09 +0300");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->utc, sys_days{std::chrono::year{2024} / 3 / 5} + 10h + 4min + 9s);
  EXPECT_EQ(t->utc_offset_seconds, 10800);
}

TEST(LocalTimeText, RejectsAnythingElse) {
  for (const char* text : {
           "", "garbage", "2024-03-05 13:04:09", "2024-03-05 13:04:09 +03:00",
           "2024-03-05 13:04:09 +0300 ", " 2024-03-05 13:04:09 +0300",
           "2024-03-05 13:04:09 +0300x", "2024-13-05 13:04:09 +0300", "2024-00-05 13:04:09 +0300",
           "2024-02-30 13:04:09 +0300", "2023-02-29 13:04:09 +0300", "2024-03-00 13:04:09 +0300",
           "2024-03-05 25:04:09 +0300", "2024-03-05 24:00:00 +0300", "2024-03-05 13:60:09 +0300",
           "2024-03-05 13:04:60 +0300", "2024-03-05 13:04:09 +0360", "2024-03-05 13:04:09 +1900",
           "2024-03-05T13:04:09 +0300", "2024/03/05 13:04:09 +0300", "24-03-05 13:04:09 +0300",
           "2024-3-5 13:04:09 +0300", "2024-03-05 13:04:09 0300", "2024-03-05 13:04:-9 +0300",
           "2024-03-05 13:04:09 ++300"}) {
    EXPECT_FALSE(ParseLocalTime(text)) << '"' << text << '"';
  }
  // The text has 25 characters; length 26 takes in the NUL, which a plain const char* would have
  // hidden.
  EXPECT_FALSE(ParseLocalTime(std::string_view("2024-03-05 13:04:09 +0300\0", 26)));
}

TEST(LocalTimeText, ElapsedIsRightAcrossAnOffsetChange) {
  // Saved at 01:30 in summer time; read back after the clocks went back an hour.
  auto before = ParseLocalTime("2024-10-27 02:30:00 +0200");
  auto after = ParseLocalTime("2024-10-27 02:10:00 +0100");
  ASSERT_TRUE(before && after);
  // In UTC the two are 00:30 and 01:10, hence 40 minutes although the wall clock shows 20 fewer.
  EXPECT_EQ(after->SecondsSince(*before), 40 * 60);
  EXPECT_EQ(before->SecondsSince(*after), -40 * 60);
  // Moving from Moscow to New York: the wall clock went back, eight hours passed.
  auto moscow = ParseLocalTime("2024-06-01 12:00:00 +0300");
  auto new_york = ParseLocalTime("2024-06-01 13:00:00 -0400");
  ASSERT_TRUE(moscow && new_york);
  EXPECT_EQ(new_york->SecondsSince(*moscow), 8 * 3600);
}

TEST(FakeClock, AdvanceAddsUpFractions) {
  FakeClock clock(*ParseLocalTime("2024-01-01 00:00:00 +0300"));
  const auto start = clock.Now();
  // A clock that dropped the fraction of each step would never move here, and one that cut off a
  // sum just under 10 would show 9.
  for (int i = 0; i < 600; ++i) clock.Advance(1.0 / 60.0);  // ten seconds of frames
  EXPECT_EQ(clock.Now().SecondsSince(start), 10);
  clock.Advance(0.4);
  EXPECT_EQ(clock.Now().SecondsSince(start), 10);
  clock.Advance(0.6);
  EXPECT_EQ(clock.Now().SecondsSince(start), 11);
  clock.Advance(3600 * 24 * 2.5);
  EXPECT_EQ(FormatLocalTime(clock.Now()), "2024-01-03 12:00:11 +0300");
  // Only the display moves: 12:00:11 +0300 is 09:00:11 UTC, shown as 08:00:11 at -0100. The
  // elapsed time below stays the same.
  clock.SetUtcOffset(-3600);
  EXPECT_EQ(FormatLocalTime(clock.Now()), "2024-01-03 08:00:11 -0100");
  EXPECT_EQ(clock.Now().SecondsSince(start), 11 + 3600 * 60);
}

TEST(SystemClock, MatchesTheMachinesTimeAndZone) {
  const char* old_tz = std::getenv("TZ");
  // Copied because setenv may invalidate the pointer from getenv. Later old_tz serves only to tell
  // an unset variable from an empty one.
  std::string saved = old_tz ? old_tz : "";
  setenv("TZ", "XST-5:30", 1);  // a POSIX zone string: +0530 without any zone files
  tzset();
  SystemClock clock;
  const LocalTime now = clock.Now();
  const auto real = std::chrono::floor<seconds>(std::chrono::system_clock::now());
  EXPECT_LE(std::chrono::abs(now.utc - real), 2s);
  EXPECT_EQ(now.utc_offset_seconds, 5 * 3600 + 30 * 60);
  // The same SystemClock object must follow the new zone, so an offset kept from its construction
  // would fail. POSIX counts west as positive, hence -9 hours.
  setenv("TZ", "YST+9", 1);
  tzset();
  EXPECT_EQ(clock.Now().utc_offset_seconds, -9 * 3600);
  // The checks above are EXPECT, which carries on after a failure, so this restore is still
  // reached.
  if (old_tz) setenv("TZ", saved.c_str(), 1); else unsetenv("TZ");
  tzset();
}

TEST(Random, IntRangeIsHalfOpenAndCoversEveryValue) {
  Random r(7);
  std::map<int32_t, int> seen;
  for (int i = 0; i < 6000; ++i) {
    int32_t v = r.Range(-2, 4);
    ASSERT_GE(v, -2);
    ASSERT_LT(v, 4);
    ++seen[v];
  }
  EXPECT_EQ(seen.size(), 6u);
  // The spread around 1000 is about 29, so 800 leaves wide room for chance but catches a skewed
  // mapping.
  for (auto [v, n] : seen) EXPECT_GT(n, 800) << v;  // about 1000 each
  EXPECT_EQ(r.Range(5, 5), 5);
  EXPECT_EQ(r.Range(5, 3), 5);
  EXPECT_EQ(r.Range(INT32_MAX - 1, INT32_MAX), INT32_MAX - 1);
  // The width of this range is 4294967295, which overflows if worked out in int32_t.
  int32_t wide = r.Range(INT32_MIN, INT32_MAX);
  EXPECT_LT(wide, INT32_MAX);
}

TEST(Random, FloatRangeIsClosedAndAcceptsReversedEnds) {
  Random r(11);
  float lo = 1, hi = 0;
  double sum = 0;
  for (int i = 0; i < 20000; ++i) {
    float v = r.Range(0.0f, 1.0f);
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
    sum += v;
  }
  EXPECT_LT(lo, 0.001f);
  EXPECT_GT(hi, 0.999f);
  EXPECT_NEAR(sum / 20000, 0.5, 0.02);
  for (int i = 0; i < 1000; ++i) {
    // Reversed ends span the same interval here, while the integer overload returns its first
    // argument.
    float v = r.Range(3.0f, -1.0f);
    ASSERT_GE(v, -1.0f);
    ASSERT_LE(v, 3.0f);
  }
  EXPECT_EQ(r.Range(2.5f, 2.5f), 2.5f);
  // Both ends do come out of a range only a few floats wide.
  const float a = 1.0f, b = std::nextafter(std::nextafter(a, 2.0f), 2.0f);
  std::set<float> ends;
  // Just three floats lie between a and b inclusive, so 1000 draws are plenty to meet both ends.
  for (int i = 0; i < 1000; ++i) ends.insert(r.Range(a, b));
  EXPECT_TRUE(ends.count(a));
  EXPECT_TRUE(ends.count(b));
}

TEST(Random, SameSeedSameSequence) {
  Random a(42), b(42), c(43);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    int32_t x = a.Range(0, 1000000);
    EXPECT_EQ(x, b.Range(0, 1000000));
    EXPECT_EQ(a.Range(0.0f, 1.0f), b.Range(0.0f, 1.0f));
    differs |= x != c.Range(0, 1000000);
    // The result is dropped; the call keeps c on the same pattern of draws as a and b.
    c.Range(0.0f, 1.0f);
  }
  EXPECT_TRUE(differs);
  a.Seed(42);
  Random fresh(42);
  EXPECT_EQ(a.Range(0, 1000000), fresh.Range(0, 1000000));
}

TEST(DebugLog, CaptureIsBoundedAndTaken) {
  DebugLog log(LogLevel::Off);
  log.Log("not captured");
  log.SetCapture(true, 3);
  log.Log("a");
  log.Warn("b");
  log.Error("c");
  log.Log("d");
  // Four lines went in with room for three, so the oldest, "a", fell out. The level of a line
  // plays no part.
  EXPECT_EQ(log.TakeCaptured(), (std::vector<std::string>{"b", "c", "d"}));
  EXPECT_TRUE(log.captured().empty());
  log.Log("e");
  log.SetCapture(true, 0);
  EXPECT_TRUE(log.captured().empty());
  log.SetCapture(false);
  log.Log("f");
  EXPECT_TRUE(log.TakeCaptured().empty());
}

TEST(DebugLog, ManyInstancesLiveSideBySide) {
  std::vector<std::unique_ptr<DebugLog>> logs;
  for (int i = 0; i < 20; ++i) {
    logs.push_back(std::make_unique<DebugLog>(LogLevel::Off));
    logs.back()->SetCapture(true);
    logs.back()->Log("line " + std::to_string(i));
  }
  logs.erase(logs.begin() + 5);
  auto extra = std::make_unique<DebugLog>(LogLevel::Off);
  extra->SetCapture(true);
  extra->Log("extra {} braces stay as they are");
  EXPECT_EQ(extra->TakeCaptured(),
            (std::vector<std::string>{"extra {} braces stay as they are"}));
  EXPECT_EQ(logs[5]->TakeCaptured(), (std::vector<std::string>{"line 6"}));
}

}  // namespace
}  // namespace platform
