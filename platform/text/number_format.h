// Numbers as the player sees them, and the conversions that the rules use everywhere.
//
// General format: the shortest decimal digits that read back as the same value of that type;
// plain notation while the decimal exponent is from -5 to 14 ("150000000", "19.99998", "0.05",
// "3250000000"), otherwise d.dddE+XX ("1E+15", "2.5E-06"). No grouping. "Infinity",
// "-Infinity", "NaN". Negative zero is written "0".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

std::string FormatGeneral(float value);
std::string FormatGeneral(double value);

// The readable notations of large numbers, from the same shortest digits, cut (never rounded up)
// to three significant digits. From 1000 on, short: "1.5K", "999K", "2.3M", "4.1B", "7.7T", then
// two letters per thousandfold, "1.5aa" (1e15), "1ab", ... "340ah" (3.4e38); scientific:
// "1.5e3", "1.23e45". Below 1000, and for the non-finite values, both are FormatGeneral.
std::string FormatShort(float value);
std::string FormatShort(double value);
std::string FormatScientific(float value);
std::string FormatScientific(double value);

// Round to a whole number, halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
float RoundHalfEven(float value);
double RoundHalfEven(double value);
// Round to `decimals` digits after the point, halves to even, in double precision.
double RoundHalfEven(double value, int decimals);

// Truncate toward zero and saturate at the type's limits; NaN gives 0.
int32_t SaturateToInt32(double value);
int64_t SaturateToInt64(double value);
uint64_t SaturateToUint64(double value);

// Strict decimal parse of a whole 32-bit integer (optional sign, digits only, no spaces).
bool ParseInt32(std::string_view text, int32_t& out);
// Strict decimal parse of a whole unsigned 64-bit number (digits only: no sign, no spaces).
bool ParseUint64(std::string_view text, uint64_t& out);
// Strict parse of a finite or infinite float/double in any common notation ("2.5", ".5", "1E+15",
// "-Infinity", "inf"); no spaces, no hex, no NaN. Beyond a double's range: infinity, or 0.
bool ParseDouble(std::string_view text, double& out);

// ASCII upper case ("ru" -> "RU"); other bytes unchanged.
std::string AsciiUpper(std::string_view text);

}  // namespace platform
