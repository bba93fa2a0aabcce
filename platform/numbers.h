#pragma once

// Locale-free number parsing and formatting, and the checked conversions of floating-point
// values to integers. Every reader and writer of the program's files goes through these, so a
// desktop with a decimal comma still reads "25.5" as 25.5 and writes "0.495" with a point, and
// a value read from a file (or computed from one) never reaches an integer out of its range.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// atof semantics in the C locale: leading white space is skipped, the longest numeric prefix is
// converted, and text that begins with no number gives 0.0.
double ParseDouble(std::string_view text);

// The whole text, white space around it excepted, must be one number.
bool TryParseDouble(std::string_view text, double& out);

// A number as a user types it into a dialog field: an optional minus, digits, and at most one
// decimal mark with digits on at least one side of it; white space around it is allowed. The
// decimal mark is a point, or a comma taken as the point (how a German user types it) unless
// commaIsPoint is false. Nothing else passes: no exponent, no plus, no second mark, no letters,
// so a number is never cut off at a character it does not know.
//
// groupSeparator is the mark the user's desktop writes between thousands ("," for en_US, "."
// for de_DE; empty for none). Where the decimal mark is that separator, followed by exactly
// three digits and led by one to three digits of which the first is not 0 ("1,250" on a
// desktop that writes 1,250 for 1250, "-1.250" on a German one), the text names two numbers a
// thousand times apart: grouped then holds the other one. "29,97", "1,5", "0,495" and "1234,567"
// cannot be grouped numbers; text of several groups ("1,250,000") has two marks and is none.
struct TypedNumber {
  double value;
  std::string text;  // the number as the program writes it: "29,97" gives "29.97", ",5" "0.5"
  // The number the text is as the desktop groups thousands, as the program writes it ("1250").
  std::optional<std::string> grouped;
};
std::optional<TypedNumber> ReadTypedNumber(std::string_view text, bool commaIsPoint = true,
                                           std::string_view groupSeparator = {});

// A whole number as a user types it into a dialog field: an optional minus, then digits only;
// white space around it is allowed. Nothing else passes (no decimal mark, no plus, no letters),
// so "1,5" is never read as 15 nor "12a" as 12. A number too long for long long gives the
// nearer of its limits, which no field's range holds, so it is refused as out of range.
std::optional<long long> ReadTypedWhole(std::string_view text);

// atol semantics in base 10: optional sign, then digits; no digits gives 0. Values beyond the
// range of long are clamped.
long ParseLong(std::string_view text);

// The whole text, white space around it excepted, must be one integer that fits an int.
bool TryParseInt(std::string_view text, int& out);

// How many characters of text, after leading white space, form a number as ParseDouble reads
// it (0 when none); lets readers step over a number in a line.
std::size_t NumberPrefixLength(std::string_view text);

// The value truncated toward zero, as a cast would give it, when that lies within [low, high];
// otherwise the nearer bound. Not-a-number gives low. Converting a float outside an integer's
// range by a cast is undefined: every conversion of a value that comes from a file goes here.
int ClampToInt(double value, int low, int high);

// Device coordinates are clipped to +-kPixelLimit: far outside any window or printed page, and
// far enough from int's range that sums and differences of pixels cannot overflow.
inline constexpr int kPixelLimit = 1 << 24;
// A value in device units as a pixel coordinate: truncated, clipped to +-kPixelLimit.
inline int ToPixel(double value) { return ClampToInt(value, -kPixelLimit, kPixelLimit); }

// "%.<precision>g" in the C locale ("%g" by default: 1.0 gives "1", 0.495 gives "0.495").
std::string FormatG(double value, int precision = 6);

// The shortest text that ParseDouble reads back as exactly this value (162.5792 gives
// "162.5792", 1e-300 gives "1e-300").
std::string FormatShortest(double value);

// The double the float's shortest decimal names (29.97f gives 29.97, not 29.969999313...), so
// that a value kept as a float is shown as it was typed.
double FloatAsDecimal(float value);

// "%.<decimals>f" in the C locale.
std::string FormatFixed(double value, int decimals);

// "%.<decimals>e" in the C locale.
std::string FormatScientific(double value, int decimals);

// The value with at least max(decimals, 1) significant digits: "%.<decimals>f" where that
// shows them (1234.5 gives "1234.500" for 3), else exponent notation with that many
// significant digits (-4.49e-6 gives "-4.49e-06", 0.00135 "1.35e-03"), so that no value other
// than 0 reads as 0 and none loses its digits to the decimals. 0, also -0, gives "%.<decimals>f"
// of 0.
std::string FormatKeepingDigits(double value, int decimals);

}  // namespace platform
