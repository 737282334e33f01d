#include "platform/text/number_format.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <system_error>

#if !(defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L)
#include <fmt/format.h>
#endif

namespace platform {

namespace {

// The shortest round-trip digits of a finite, non-zero `value` of its own type: std::to_chars in
// scientific form gives "d.ddde±XX" with the fewest digits that read back as the same value.
struct Digits {
  bool negative = false;
  std::string digits;  // no point, no trailing zeros (at least one digit)
  int exponent = 0;    // of the first digit
};

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
template <class T>
Digits ShortestDigits(T value) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
  Digits d;
  if (!sci.empty() && sci.front() == '-') {
    d.negative = true;
    sci.remove_prefix(1);
  }
  std::size_t e_pos = sci.find('e');
  std::string_view mantissa = sci.substr(0, e_pos);
  d.exponent = std::atoi(std::string(sci.substr(e_pos + 1)).c_str());
  d.digits.reserve(mantissa.size());
  for (char c : mantissa)
    if (c != '.') d.digits.push_back(c);
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  return d;
}
#else
// A standard library without floating-point to_chars (the browser build's): fmt's "{}" is the
// same shortest round-trip digits, laid out plainly or with an exponent.
template <class T>
Digits ShortestDigits(T value) {
  std::string s = fmt::format("{}", value);
  Digits d;
  std::string_view text(s);
  if (!text.empty() && text.front() == '-') {
    d.negative = true;
    text.remove_prefix(1);
  }
  std::size_t e_pos = text.find_first_of("eE");
  int exp10 = e_pos == std::string_view::npos ? 0 : std::atoi(std::string(text.substr(e_pos + 1)).c_str());
  std::string_view mantissa = text.substr(0, e_pos);
  std::size_t point = mantissa.find('.');
  std::string_view whole = mantissa.substr(0, point);
  d.digits.assign(whole);
  if (point != std::string_view::npos) d.digits.append(mantissa.substr(point + 1));
  d.exponent = exp10 + static_cast<int>(whole.size()) - 1;
  while (d.digits.size() > 1 && d.digits.front() == '0') {
    d.digits.erase(0, 1);
    --d.exponent;
  }
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  return d;
}
#endif

// Lays out the shortest round-trip digits of `value` plainly or as d.dddE±XX.
template <class T>
std::string FormatShortest(T value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  // Negative zero is shown as "0": the player never needs to see a sign on nothing.
  if (value == 0) return "0";

  const Digits d = ShortestDigits(value);
  const std::string& digits = d.digits;
  const int exponent = d.exponent;
  std::string out;
  if (d.negative) out.push_back('-');
  const int n = static_cast<int>(digits.size());
  if (exponent >= -5 && exponent <= 14) {
    if (exponent < 0) {
      out += "0.";
      out.append(static_cast<std::size_t>(-exponent - 1), '0');
      out += digits;
    } else if (exponent + 1 >= n) {
      out += digits;
      out.append(static_cast<std::size_t>(exponent + 1 - n), '0');
    } else {
      out.append(digits, 0, static_cast<std::size_t>(exponent + 1));
      out.push_back('.');
      out.append(digits, static_cast<std::size_t>(exponent + 1), std::string::npos);
    }
    return out;
  }
  out.push_back(digits[0]);
  if (n > 1) {
    out.push_back('.');
    out.append(digits, 1, std::string::npos);
  }
  out.push_back('E');
  out.push_back(exponent < 0 ? '-' : '+');
  int mag = exponent < 0 ? -exponent : exponent;
  if (mag < 10) out.push_back('0');
  out += std::to_string(mag);
  return out;
}

// `whole` digits, a point and the rest of the first three significant digits (cut, not rounded,
// so a balance never reads as more than it is), without trailing zeros.
std::string ThreeDigits(const Digits& d, int whole) {
  std::string three = d.digits.substr(0, 3);
  three.resize(3, '0');
  std::string out;
  if (d.negative) out.push_back('-');
  out.append(three, 0, static_cast<std::size_t>(whole));
  std::string fraction = three.substr(static_cast<std::size_t>(whole));
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  if (!fraction.empty()) out += "." + fraction;
  return out;
}

template <class T>
std::string FormatShortNotation(T value) {
  if (!std::isfinite(value) || !(std::fabs(value) >= 1000)) return FormatShortest(value);
  const Digits d = ShortestDigits(value);
  const int group = d.exponent / 3;  // 1 for thousands, 2 for millions...
  std::string out = ThreeDigits(d, d.exponent % 3 + 1);
  static constexpr const char* kNamed[] = {"", "K", "M", "B", "T"};
  if (group <= 4) return out + kNamed[group];
  // Past the trillions: aa, ab, ... az, ba, ... (a double ends at "dt").
  const int index = group - 5;
  out.push_back(static_cast<char>('a' + index / 26));
  out.push_back(static_cast<char>('a' + index % 26));
  return out;
}

template <class T>
std::string FormatScientificNotation(T value) {
  if (!std::isfinite(value) || !(std::fabs(value) >= 1000)) return FormatShortest(value);
  const Digits d = ShortestDigits(value);
  return ThreeDigits(d, 1) + "e" + std::to_string(d.exponent);
}

template <class I>
I Saturate(double value) {
  if (std::isnan(value)) return 0;
  // Compare against the limits as doubles: max() of a 64-bit type rounds up to 2^63 / 2^64,
  // so anything at or above that bound saturates.
  constexpr double lo = static_cast<double>(std::numeric_limits<I>::min());
  constexpr double hi = static_cast<double>(std::numeric_limits<I>::max());
  double t = std::trunc(value);
  if (t <= lo) return std::numeric_limits<I>::min();
  if (t >= hi) return std::numeric_limits<I>::max();
  return static_cast<I>(t);
}

}  // namespace

std::string FormatGeneral(float value) { return FormatShortest(value); }
std::string FormatGeneral(double value) { return FormatShortest(value); }
std::string FormatShort(float value) { return FormatShortNotation(value); }
std::string FormatShort(double value) { return FormatShortNotation(value); }
std::string FormatScientific(float value) { return FormatScientificNotation(value); }
std::string FormatScientific(double value) { return FormatScientificNotation(value); }

// std::nearbyint rounds in the current rounding mode, which the game never changes from the
// default round-to-nearest-even.
float RoundHalfEven(float value) { return std::nearbyint(value); }
double RoundHalfEven(double value) { return std::nearbyint(value); }

double RoundHalfEven(double value, int decimals) {
  if (!std::isfinite(value)) return value;
  if (decimals <= 0) return std::nearbyint(value);
  if (decimals > 15) return value;
  const double scale = std::pow(10.0, decimals);
  const double scaled = value * scale;
  // From 2^52 on a double has no fraction left at this scale: rounding would change nothing,
  // and dividing back could move the value by an ulp.
  if (!(std::fabs(scaled) < 4503599627370496.0)) return value;
  return std::nearbyint(scaled) / scale;
}

int32_t SaturateToInt32(double value) { return Saturate<int32_t>(value); }
int64_t SaturateToInt64(double value) { return Saturate<int64_t>(value); }
uint64_t SaturateToUint64(double value) { return Saturate<uint64_t>(value); }

bool ParseInt32(std::string_view text, int32_t& out) {
  if (text.empty()) return false;
  bool negative = false;
  if (text.front() == '+' || text.front() == '-') {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return false;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
    if (value > int64_t{1} << 32) return false;  // far past the range; stop before overflow
  }
  if (negative) value = -value;
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
    return false;
  out = static_cast<int32_t>(value);
  return true;
}

bool ParseUint64(std::string_view text, uint64_t& out) {
  if (text.empty() || text.size() > 20) return false;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    if (value > (UINT64_MAX - digit) / 10) return false;
    value = value * 10 + digit;
  }
  out = value;
  return true;
}

bool ParseDouble(std::string_view text, double& out) {
  if (text.empty()) return false;
  std::string_view body = text;
  bool negative = false;
  if (body.front() == '+' || body.front() == '-') {
    negative = body.front() == '-';
    body.remove_prefix(1);
  }
  if (body.empty() || body.front() == '+' || body.front() == '-') return false;
  // Our own spellings of the non-finite values, plus the usual ones.
  if (body == "Infinity" || body == "inf" || body == "Inf" || body == "INF" || body == "infinity") {
    out = negative ? -std::numeric_limits<double>::infinity()
                   : std::numeric_limits<double>::infinity();
    return true;
  }
  // NaN is neither finite nor infinite: refused, so no caller ever stores one from text.
  for (char c : body)
    if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-'))
      return false;  // no "nan", "inf" spellings other than the ones above, no hex
  double value = 0;
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
  auto res = std::from_chars(body.data(), body.data() + body.size(), value,
                             std::chars_format::general);
#else
  // Without floating-point from_chars: strtod on the same characters (checked above, so no
  // spaces, hex or other spellings reach it), in the "C" locale the game runs in.
  struct {
    const char* ptr;
    std::errc ec;
  } res{body.data(), std::errc()};
  {
    std::string copy(body);
    char* end = nullptr;
    errno = 0;
    value = std::strtod(copy.c_str(), &end);
    res.ptr = body.data() + (end - copy.c_str());
    if (end == copy.c_str()) res.ec = std::errc::invalid_argument;
    else if (errno == ERANGE && (value == 0 || std::isinf(value))) res.ec = std::errc::result_out_of_range;
  }
#endif
  if (res.ptr != body.data() + body.size()) return false;
  if (res.ec == std::errc::result_out_of_range) {
    // Too large or too small for a double: the nearest representable magnitude.
    // from_chars leaves `value` untouched then, so decide by the exponent's sign.
    bool tiny = body.find("e-") != std::string_view::npos || body.find("E-") != std::string_view::npos;
    value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
  } else if (res.ec != std::errc()) {
    return false;
  }
  out = negative ? -value : value;
  return true;
}

std::string AsciiUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

}  // namespace platform
