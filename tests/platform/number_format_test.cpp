/*
 * Checks number formatting, rounding, saturation and parsing against tables of exact expected
 * results. The parts lean on each other: text from FormatGeneral must read back through
 * ParseDouble as the same value, and rounded values are formatted again. Digits are lost in
 * different ways that must not be mixed up: rounding sends halves to even, saturation cuts toward
 * zero, and the short notations cut after three digits. The parsers return success and write to an
 * output argument, which a refused text must leave untouched.
 */
#include "platform/text/number_format.h"
#include "platform/text/plural.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace platform {
namespace {

// Typed as float so that calls with it reach the float overloads.
constexpr float kFInf = std::numeric_limits<float>::infinity();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The value is held as a float on purpose: as a double it would select the other overload of
// FormatGeneral and print the digits of the widened value.
struct FloatCase {
  float value;
  const char* text;
};

struct DoubleCase {
  double value;
  const char* text;
};

// Plain notation covers decimal exponents from -5 to 14; outside that, scientific notation takes
// over with a sign and at least two exponent digits. So 1e14 is written out and 1e15 becomes
// "1E+15", while 1e-5 gives "0.00001" and 1e-6 gives "1E-06".
TEST(FormatGeneral, FloatUsesShortestDigitsOfTheFloat) {
  const FloatCase cases[] = {
      {150000000.0f, "150000000"},
      {19.99998f, "19.99998"},  // a double print would show 19.9999809265...
      {0.05f, "0.05"},
      {0.1f, "0.1"},
      {3.25e9f, "3250000000"},
      {2537.5f, "2537.5"},
      {-12.5f, "-12.5"},
      {1e14f, "100000000000000"},
      {1e15f, "1E+15"},
      {2.5e-6f, "2.5E-06"},
      {1e-5f, "0.00001"},
      {1e-6f, "1E-06"},
      {3.4028235e38f, "3.4028235E+38"},
      {1.17549435e-38f, "1.1754944E-38"},
      {0.0f, "0"},
      {-0.0f, "0"},  // no sign on nothing
      {kFInf, "Infinity"},
      {-kFInf, "-Infinity"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatGeneral(c.value), c.text) << c.text;
  EXPECT_EQ(FormatGeneral(std::numeric_limits<float>::quiet_NaN()), "NaN");
}

// The switch to scientific notation depends on the size of the value, not on how many digits it
// has: 99999999999999.9 stays plain with fifteen digits, while 1e15 with a single digit does not.
// The sum 0.1 + 0.2 needs seventeen digits to be told apart from 0.3.
TEST(FormatGeneral, DoubleUsesShortestDigitsOfTheDouble) {
  const DoubleCase cases[] = {
      {3e9, "3000000000"},
      {150000000.0, "150000000"},
      {0.05, "0.05"},
      {19.99998, "19.99998"},
      {2537.5, "2537.5"},
      {42.0, "42"},
      {-7.0, "-7"},
      {1e14, "100000000000000"},
      {99999999999999.9, "99999999999999.9"},
      {1e15, "1E+15"},
      {1234567890123456.0, "1.234567890123456E+15"},
      {2.5e-6, "2.5E-06"},
      {0.00001, "0.00001"},
      {0.000012, "0.000012"},
      {0.000001, "1E-06"},
      {1e100, "1E+100"},
      {-1e-300, "-1E-300"},
      {0.1 + 0.2, "0.30000000000000004"},
      {-0.0, "0"},
      {kInf, "Infinity"},
      {-kInf, "-Infinity"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatGeneral(c.value), c.text) << c.text;
  EXPECT_EQ(FormatGeneral(std::numeric_limits<double>::quiet_NaN()), "NaN");
}

// The values include the smallest and largest positive doubles, where a formatter that drops a
// digit or a parser that flushes to zero would show up.
TEST(FormatGeneral, TextReadsBackAsTheSameValue) {
  for (double v : {1.0 / 3.0, 2.0 / 3e20, 123456.789e-9, 5e-324, 1.7976931348623157e308}) {
    double back = 0;
    ASSERT_TRUE(ParseDouble(FormatGeneral(v), back)) << FormatGeneral(v);
    EXPECT_EQ(back, v) << FormatGeneral(v);
  }
  for (float v : {1.0f / 3.0f, 19.99998f, 7.006e-12f, 16777217.0f}) {
    double back = 0;
    ASSERT_TRUE(ParseDouble(FormatGeneral(v), back)) << FormatGeneral(v);
    // The text carries only the digits that identify the float, so the parsed double may differ
    // from the widened original: 19.99998 is not 19.9999809265. Equality holds only after
    // narrowing back.
    EXPECT_EQ(static_cast<float>(back), v) << FormatGeneral(v);
  }
}

// A half goes to the even neighbour on both sides of zero: 2.5 and 1.5 both give 2, and -3.5 gives
// -4. Values just off the half, such as 2.4999 and 2.5001, go to the nearest number as usual.
TEST(RoundHalfEven, WholeNumbersHalvesToEven) {
  struct Case {
    double in, out;
  };
  const Case cases[] = {{2.5, 2},   {3.5, 4},   {-2.5, -2}, {-3.5, -4}, {0.5, 0},
                        {1.5, 2},   {2.4999, 2}, {2.5001, 3}, {-0.5, -0.0}, {1e300, 1e300}};
  for (const auto& c : cases) {
    EXPECT_EQ(RoundHalfEven(c.in), c.out) << c.in;
    EXPECT_EQ(RoundHalfEven(static_cast<float>(c.in)), static_cast<float>(c.out)) << c.in;
  }
  EXPECT_TRUE(std::isnan(RoundHalfEven(std::nan(""))));
  EXPECT_EQ(RoundHalfEven(kInf), kInf);
}

// Only values that are exact halves in binary follow the even rule: 0.375 scales to 37.5 and
// becomes 0.38, and 0.125 scales to 12.5 and becomes 0.12. 1.005 is stored slightly below the
// half, so it goes down without being a tie.
TEST(RoundHalfEven, ToDecimals) {
  struct Case {
    double in;
    int decimals;
    double out;
  };
  const Case cases[] = {
      {19.99998, 2, 20.0},
      {static_cast<double>(0.15000001f), 2, 0.15},
      {static_cast<double>(19.99998f), 2, 20.0},
      {1.005, 2, 1.0},  // 1.005 is 1.00499999... in binary
      {0.125, 2, 0.12},
      {0.375, 2, 0.38},
      {-0.125, 2, -0.12},
      {2.5, 0, 2.0},
      {1234.5678, 1, 1234.6},
      {1e300, 5, 1e300},  // scaling would overflow: left as it is
  };
  for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.in, c.decimals), c.out) << c.in;
  // The rounded double is narrowed to the float nearest 0.15, whose shortest text is "0.15", so
  // the stray last digit of the input is gone.
  EXPECT_EQ(FormatGeneral(static_cast<float>(RoundHalfEven(0.15000001f, 2))), "0.15");
}

// A plain cast of NaN or of a value outside the target range is undefined in C++, so these
// functions must decide such cases before casting: NaN becomes 0 and the rest stop at the nearer
// limit.
TEST(Saturate, TruncatesAndClampsAtTheLimits) {
  const double nan = std::nan("");
  EXPECT_EQ(SaturateToInt32(nan), 0);
  EXPECT_EQ(SaturateToInt32(kInf), INT32_MAX);
  EXPECT_EQ(SaturateToInt32(-kInf), INT32_MIN);
  EXPECT_EQ(SaturateToInt32(3e9), INT32_MAX);
  EXPECT_EQ(SaturateToInt32(-3e9), INT32_MIN);
  EXPECT_EQ(SaturateToInt32(2147483647.9), INT32_MAX);
  EXPECT_EQ(SaturateToInt32(-2147483648.9), INT32_MIN);
  EXPECT_EQ(SaturateToInt32(-7.9), -7);
  EXPECT_EQ(SaturateToInt32(7.9), 7);

  EXPECT_EQ(SaturateToInt64(nan), 0);
  EXPECT_EQ(SaturateToInt64(9.3e18), INT64_MAX);  // 2^63 itself is out of range
  EXPECT_EQ(SaturateToInt64(9223372036854775808.0), INT64_MAX);
  EXPECT_EQ(SaturateToInt64(-9223372036854775808.0), INT64_MIN);
  EXPECT_EQ(SaturateToInt64(-kInf), INT64_MIN);
  // This is 2^52 + 1, which a double holds exactly, so it must come through without losing its
  // last unit.
  EXPECT_EQ(SaturateToInt64(4503599627370497.0), 4503599627370497LL);

  EXPECT_EQ(SaturateToUint64(nan), 0u);
  EXPECT_EQ(SaturateToUint64(-5.0), 0u);
  EXPECT_EQ(SaturateToUint64(-0.5), 0u);
  EXPECT_EQ(SaturateToUint64(1.9e19), UINT64_MAX);
  // This is 2^64, one past the largest value. UINT64_MAX itself rounds up to it as a double, so a
  // check that refused only greater values would let it through to the cast.
  EXPECT_EQ(SaturateToUint64(18446744073709551616.0), UINT64_MAX);
  EXPECT_EQ(SaturateToUint64(kInf), UINT64_MAX);
  // Above INT64_MAX yet within the unsigned range; a conversion that went through a signed integer
  // would clamp it too early.
  EXPECT_EQ(SaturateToUint64(1e19), 10000000000000000000ull);
}

// The whole text must be one optional sign followed by digits. Leading zeros are accepted, while
// spaces, fractions, exponents and a value one past either limit are refused.
TEST(ParseInt32, StrictDecimal) {
  struct Case {
    const char* text;
    bool ok;
    int32_t value;
  };
  const Case cases[] = {
      {"0", true, 0},
      {"42", true, 42},
      {"-42", true, -42},
      {"+42", true, 42},
      {"007", true, 7},
      {"2147483647", true, INT32_MAX},
      {"-2147483648", true, INT32_MIN},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"99999999999999999999999", false, 0},
      {"", false, 0},
      {"-", false, 0},
      {"+", false, 0},
      {" 1", false, 0},
      {"1 ", false, 0},
      {"1.0", false, 0},
      {"1e3", false, 0},
      {"0x10", false, 0},
      {"--1", false, 0},
      {"+-1", false, 0},
      {"12a", false, 0},
  };
  for (const auto& c : cases) {
    // A marker no case expects as its result, so a refused text that still wrote to the output is
    // noticed.
    int32_t out = 12345;
    EXPECT_EQ(ParseInt32(c.text, out), c.ok) << '"' << c.text << '"';
    EXPECT_EQ(out, c.ok ? c.value : 12345) << '"' << c.text << '"';
  }
  int32_t out = 0;
  // The explicit length keeps the zero byte inside the view, and the parser must refuse it rather
  // than stop there and accept "1". The literal is in two pieces because "\02" would be read as
  // one octal escape.
  EXPECT_FALSE(ParseInt32(std::string_view("1\0" "2", 3), out));
}

// Seeds: the whole unsigned range, plain digits only.
TEST(ParseUint64, StrictDecimal) {
  struct Case {
    const char* text;
    bool ok;
    uint64_t value;
  };
  // Unlike ParseInt32, no sign is accepted, not even a plus. Length counts as well as value: 20
  // characters, as many as the largest value has, may include leading zeros, but 21 are refused
  // even when the number is just 1.
  const Case cases[] = {
      {"0", true, 0},
      {"42", true, 42},
      {"00000000000000000042", true, 42},
      {"18446744073709551615", true, UINT64_MAX},
      {"18446744073709551616", false, 0},
      {"99999999999999999999", false, 0},
      {"000000000000000000001", false, 0},
      {"", false, 0},
      {"-1", false, 0},
      {"+1", false, 0},
      {" 1", false, 0},
      {"1 ", false, 0},
      {"1e3", false, 0},
      {"0x10", false, 0},
  };
  for (const auto& c : cases) {
    uint64_t out = 12345;
    EXPECT_EQ(ParseUint64(c.text, out), c.ok) << '"' << c.text << '"';
    EXPECT_EQ(out, c.ok ? c.value : 12345u) << '"' << c.text << '"';
  }
}

TEST(ParseDouble, StrictNotations) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  };
  // Results out of range still succeed: 1e999 reads as infinity and 1e-999 as zero. NaN is refused
  // in either spelling, so the "NaN" that FormatGeneral writes does not read back. A digit is
  // needed on at least one side of the point, and after an "e".
  const Case cases[] = {
      {"0", true, 0},
      {"2.5", true, 2.5},
      {"-2.5", true, -2.5},
      {"+2.5", true, 2.5},
      {".5", true, 0.5},
      {"5.", true, 5},
      {"1E+15", true, 1e15},
      {"2.5E-06", true, 2.5e-6},
      {"1e3", true, 1000},
      {"Infinity", true, kInf},
      {"-Infinity", true, -kInf},
      {"inf", true, kInf},
      {"1e999", true, kInf},
      {"-1e999", true, -kInf},
      {"1e-999", true, 0},
      {"NaN", false, 0},
      {"nan", false, 0},
      {"", false, 0},
      {" 1", false, 0},
      {"1 ", false, 0},
      {"1,5", false, 0},
      {"0x1p3", false, 0},
      {"--1", false, 0},
      {"+-1", false, 0},
      {"1e", false, 0},
      {"e5", false, 0},
      {".", false, 0},
      {"-", false, 0},
      {"infinityx", false, 0},
  };
  for (const auto& c : cases) {
    double out = 12345;
    EXPECT_EQ(ParseDouble(c.text, out), c.ok) << '"' << c.text << '"';
    EXPECT_EQ(out, c.ok ? c.value : 12345.0) << '"' << c.text << '"';
  }
}

// The Cyrillic letters are multi-byte UTF-8 made of bytes above the ASCII range, so they must pass
// through unchanged while the "z" after them is raised.
TEST(AsciiUpper, OnlyAsciiLettersChange) {
  EXPECT_EQ(AsciiUpper("ru"), "RU");
  EXPECT_EQ(AsciiUpper("en-us_1"), "EN-US_1");
  EXPECT_EQ(AsciiUpper("привет z"), "привет Z");
  EXPECT_EQ(AsciiUpper(""), "");
}

// The readable notations keep the first three significant digits and cut the rest, so 999999
// never reads as 1M (a player would think a 1M price affordable).
TEST(FormatShortAndScientific, CutToThreeSignificantDigits) {
  struct Case {
    double value;
    const char* short_text;
    const char* scientific;
  };
  // After T the suffix is a pair of letters that advances every three powers of ten: 1e18 is "ab",
  // "az" covers 1e90 to 1e92, and 1e93 starts "ba". Up to three digits stand before the suffix,
  // and trailing zeros are dropped, so 1500 gives "1.5K".
  const Case cases[] = {
      {999.5, "999.5", "999.5"},  // below 1000: the general format
      {1999, "1.99K", "1.99e3"},
      {-1500, "-1.5K", "-1.5e3"},
      {123456789, "123M", "1.23e8"},
      {4.1e9, "4.1B", "4.1e9"},
      {7.7e12, "7.7T", "7.7e12"},
      {9.99e14, "999T", "9.99e14"},
      {1e18, "1ab", "1e18"},
      {2.5e92, "250az", "2.5e92"},  // the 26th pair of letters, then "ba"
      {1e93, "1ba", "1e93"},
      {1.7976931348623157e308, "179dt", "1.79e308"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatShort(c.value), c.short_text) << c.value;
    EXPECT_EQ(FormatScientific(c.value), c.scientific) << c.value;
  }
  // A float is cut from its own shortest digits: 3.4e38f is 3.39999995e38 as a double.
  EXPECT_EQ(FormatShort(3.4e38f), "340ah");
  // The same number widened to double has the digits 3.39999995, and cutting those leaves 339
  // where the float gave 340.
  EXPECT_EQ(FormatShort(static_cast<double>(3.4e38f)), "339ah");
  EXPECT_EQ(FormatScientific(-kFInf), "-Infinity");
}

// The singular goes with the number 1 alone, not with numbers ending in 1, so 21 takes the plural.
TEST(Counted, SingularForExactlyOne) {
  struct Case {
    uint64_t n;
    const char* text;
  };
  for (const Case& c : {Case{0, "0 files"}, Case{1, "1 file"}, Case{2, "2 files"},
                        Case{21, "21 files"}, Case{1000000, "1000000 files"}})
    EXPECT_EQ(platform::Counted(c.n, "file", "files"), c.text) << c.n;
}

}  // namespace

}  // namespace platform
