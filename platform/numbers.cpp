/*
 * Parses and formats numbers with std::from_chars and std::to_chars, which ignore the process
 * locale, and gives the answers atof, atol and printf give in the C locale. ParsePrefix is the
 * core that ParseDouble, NumberPrefixLength and TryParseDouble share; each of them asks a
 * different amount of the text to be number. The typed readers vet every character themselves
 * before converting, and FormatWith backs the fixed, scientific and %g formatters.
 */
#include "platform/numbers.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <system_error>

namespace platform {
namespace {

// These are the six characters isspace accepts in the C locale, tested directly so the process
// locale has no say.
bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view SkipLeadingSpace(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  return text.substr(i);
}

std::string_view Trim(std::string_view text) {
  text = SkipLeadingSpace(text);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

// Parses the longest number at the start of text (after an optional sign); returns the
// characters used, 0 when there is no number.
std::size_t ParsePrefix(std::string_view text, double& out) {
  // sign counts the one sign character taken here, so the returned length covers it: "-2.5x" gives
  // 4.
  std::size_t sign = 0;
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    sign = 1;
  }
  const char* first = text.data() + sign;
  const char* last = text.data() + text.size();
  // from_chars would accept a second sign after ours; atof does not.
  if (first < last && (*first == '+' || *first == '-')) return 0;
  double value = 0.0;
  auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
  if (ptr == first) return 0;
  // On a range error from_chars still moves ptr past the whole number but leaves value untouched,
  // so the result is chosen from the exponent's sign: "1e-999" gives 0, "1e999" gives HUGE_VAL.
  if (ec == std::errc::result_out_of_range) {
    // Same answer as strtod: overflow gives infinity, underflow gives zero.
    std::size_t digits = static_cast<std::size_t>(ptr - first);
    std::string copy(first, digits);
    std::size_t e = copy.find_first_of("eE");
    bool negativeExponent = e != std::string::npos && e + 1 < copy.size() && copy[e + 1] == '-';
    value = negativeExponent ? 0.0 : HUGE_VAL;
  }
  out = negative ? -value : value;
  return static_cast<std::size_t>(ptr - text.data());
}

// Whether whole, mark and fraction can be a number the desktop wrote with one thousands
// separator: the leading group has one to three digits and no leading 0, the next one three.
bool IsThousandsGroup(char mark, std::string_view whole, std::string_view fraction,
                      std::string_view groupSeparator) {
  // With separator ",": "1,250" passes (whole "1", fraction "250"), while "0,495" fails on its
  // leading 0 and "29,97" fails on its two-digit fraction.
  constexpr std::size_t kGroupDigits = 3;
  return mark != 0 && groupSeparator == std::string_view(&mark, 1) && !whole.empty() &&
         whole.size() <= kGroupDigits && whole.front() != '0' && fraction.size() == kGroupDigits;
}

std::string FormatWith(std::chars_format format, double value, int precision) {
  char buffer[512];
  // Precision is held between 0 and 300; when the text still does not fit the buffer, to_chars
  // reports an error and the result is empty.
  if (precision < 0) precision = 0;
  if (precision > 300) precision = 300;
  auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
  if (ec != std::errc()) return std::string();
  return std::string(buffer, ptr);
}

}  // namespace

double ParseDouble(std::string_view text) {
  double value = 0.0;
  if (ParsePrefix(SkipLeadingSpace(text), value) == 0) return 0.0;
  return value;
}

std::size_t NumberPrefixLength(std::string_view text) {
  std::string_view rest = SkipLeadingSpace(text);
  double value = 0.0;
  std::size_t used = ParsePrefix(rest, value);
  // The skipped white space is added back so the count runs from the start of text: "  12ab" gives
  // 2 plus 2, that is 4.
  return used == 0 ? 0 : used + (text.size() - rest.size());
}

bool TryParseDouble(std::string_view text, double& out) {
  text = Trim(text);
  double value = 0.0;
  // The prefix must use the whole trimmed text: " 3.5 " passes, "3.5x" fails because only 3 of its
  // 4 characters are used.
  if (text.empty() || ParsePrefix(text, value) != text.size()) return false;
  out = value;
  return true;
}

std::optional<TypedNumber> ReadTypedNumber(std::string_view text, bool commaIsPoint,
                                           std::string_view groupSeparator) {
  text = Trim(text);
  // Only a minus is taken here; a plus reaches the loop below and is refused.
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  std::string whole, fraction;
  char mark = 0;
  // Digits before the first mark go to whole and those after it to fraction; a second mark or any
  // other character refuses the text, and so does a comma when commaIsPoint is false.
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      (mark ? fraction : whole) += c;
    } else if ((c == '.' || (c == ',' && commaIsPoint)) && !mark) {
      mark = c;
    } else {
      return std::nullopt;
    }
  }
  if (whole.empty() && fraction.empty()) return std::nullopt;
  // The text is rebuilt with a point, and with 0 for an empty whole part: "-,5" gives "-0.5".
  TypedNumber number{0.0, std::string(negative ? "-" : "") + (whole.empty() ? "0" : whole)};
  if (!fraction.empty()) number.text += "." + fraction;
  // Digits alone: from_chars reads them whatever the process's locale.
  const char* first = number.text.data();
  const char* last = first + number.text.size();
  const auto [end, error] = std::from_chars(first, last, number.value);
  if (error != std::errc() || end != last || !std::isfinite(number.value)) return std::nullopt;
  // "-1.250" with separator "." gives the value -1.25 and grouped "-1250".
  if (IsThousandsGroup(mark, whole, fraction, groupSeparator))
    number.grouped = std::string(negative ? "-" : "") + whole + fraction;
  return number;
}

std::optional<long long> ReadTypedWhole(std::string_view text) {
  text = Trim(text);
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  // Only digits may follow the optional minus, so from_chars sees no sign and no space.
  if (text.empty() ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  unsigned long long magnitude = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  // A magnitude beyond LLONG_MAX is clamped, so "-9223372036854775808" gives LLONG_MIN, the very
  // value it names, and anything longer gives the nearer limit.
  if (error == std::errc::result_out_of_range || magnitude > LLONG_MAX)
    return negative ? LLONG_MIN : LLONG_MAX;
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  const auto value = static_cast<long long>(magnitude);
  // Negating cannot overflow here, because magnitude is at most LLONG_MAX.
  return negative ? -value : value;
}

long ParseLong(std::string_view text) {
  text = SkipLeadingSpace(text);
  bool negative = false;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    int digit = text[i] - '0';
    // Each bound is checked before the digit is added, so the value is clamped at the step that
    // would pass a limit. A negative value is built downward so that LONG_MIN itself is reachable:
    // 922337203685477580 followed by 8 gives exactly LONG_MIN, and by 9 is clamped.
    if (!negative && value > (LONG_MAX - digit) / 10) return LONG_MAX;
    if (negative && value < (LONG_MIN + digit) / 10) return LONG_MIN;
    value = negative ? value * 10 - digit : value * 10 + digit;
  }
  return value;
}

bool TryParseInt(std::string_view text, int& out) {
  text = Trim(text);
  // One plus is stripped because from_chars takes none; a second plus is refused, and a minus is
  // left for from_chars to read.
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  if (text.empty() || text[0] == '+') return false;
  int value = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A value outside int's range is a range error and fails rather than being clamped.
  if (ec != std::errc() || ptr != text.data() + text.size()) return false;
  out = value;
  return true;
}

std::string FormatG(double value, int precision) {
  // printf treats precision 0 of %g as 1.
  return FormatWith(std::chars_format::general, value, precision == 0 ? 1 : precision);
}

std::string FormatShortest(double value) {
  char buffer[64];
  auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (ec != std::errc()) return std::string();
  return std::string(buffer, ptr);
}

double FloatAsDecimal(float value) {
  char buffer[64];
  // When to_chars fails, from_chars is never called and decimal keeps the widened float.
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  double decimal = value;
  if (ec == std::errc()) std::from_chars(buffer, end, decimal);
  return decimal;
}

std::string FormatFixed(double value, int decimals) {
  return FormatWith(std::chars_format::fixed, value, decimals);
}

std::string FormatScientific(double value, int decimals) {
  return FormatWith(std::chars_format::scientific, value, decimals);
}

namespace {

// The digits of a number's text from its first one that is not 0 on.
int SignificantDigits(std::string_view text) {
  // The sign and the point are stepped over, and counting stops at an exponent: "0.00135" and
  // "1.35e-03" both give 3.
  int count = 0;
  for (char c : text) {
    if (c < '0' || c > '9') {
      if (c == 'e' || c == 'E') break;
      continue;
    }
    if (count > 0 || c != '0') ++count;
  }
  return count;
}

}  // namespace

std::string FormatKeepingDigits(double value, int decimals) {
  decimals = std::max(decimals, 0);
  // Formatting 0.0 instead of value keeps the minus sign off -0.
  if (value == 0.0) return FormatFixed(0.0, decimals);
  std::string fixed = FormatFixed(value, decimals);
  const int wanted = std::max(decimals, 1);
  // With decimals 3, 0.00135 gives fixed "0.001", which has 1 significant digit against the 3
  // wanted, so exponent notation with 2 decimals is used instead. An infinite value keeps its
  // fixed text.
  if (!std::isfinite(value) || SignificantDigits(fixed) >= wanted) return fixed;
  return FormatScientific(value, wanted - 1);
}

int ClampToInt(double value, int low, int high) {
  if (!(value >= low)) return low;  // not-a-number too
  // Comparing before the cast keeps any out-of-range double away from static_cast<int>. With high
  // 10, the value 10.7 still truncates to 10 below, and 11.0 returns high directly.
  if (value >= static_cast<double>(high) + 1.0) return high;
  return std::clamp(static_cast<int>(value), low, high);
}

}  // namespace platform
