#include "platform/numbers.h"
#include "platform/numeric_locale.h"
#include "platform/strings.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace {

struct ParseCase {
  const char* text;
  double expected;
};

TEST(Numbers, ParseDoubleReadsLikeAtofInTheCLocale) {
  const ParseCase cases[] = {
      {"0.495", 0.495}, {"  25.5 mm", 25.5}, {"-1e-3", -0.001},   {"+7", 7.0},
      {"abc", 0.0},     {"", 0.0},           {"1,5", 1.0},        {"--2", 0.0},
      {".5", 0.5},      {"3.", 3.0},         {"1e400", HUGE_VAL},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::ParseDouble(c.text), c.expected) << c.text;
}

TEST(Numbers, TryParseWantsTheWholeText) {
  double d = -1;
  EXPECT_TRUE(platform::TryParseDouble(" 12.25 ", d));
  EXPECT_EQ(d, 12.25);
  EXPECT_FALSE(platform::TryParseDouble("12.25x", d));
  EXPECT_FALSE(platform::TryParseDouble("", d));
  int i = -1;
  EXPECT_TRUE(platform::TryParseInt("+42", i));
  EXPECT_EQ(i, 42);
  EXPECT_FALSE(platform::TryParseInt("4.2", i));
  EXPECT_FALSE(platform::TryParseInt("99999999999", i));
  EXPECT_EQ(platform::ParseLong(" -17abc"), -17);
  EXPECT_EQ(platform::ParseLong("x1"), 0);
  EXPECT_EQ(platform::NumberPrefixLength("  1.5;2"), 5u);
  EXPECT_EQ(platform::NumberPrefixLength(";2"), 0u);
}

TEST(Numbers, FormattingMatchesPrintfInTheCLocale) {
  EXPECT_EQ(platform::FormatG(1.0), "1");
  EXPECT_EQ(platform::FormatG(0.495), "0.495");
  EXPECT_EQ(platform::FormatG(static_cast<double>(0.495f)), "0.495");
  EXPECT_EQ(platform::FormatG(1234567.0), "1.23457e+06");
  EXPECT_EQ(platform::FormatG(0.0001), "0.0001");
  EXPECT_EQ(platform::FormatG(0.00001), "1e-05");
  EXPECT_EQ(platform::FormatFixed(2.5, 3), "2.500");
  EXPECT_EQ(platform::FormatFixed(-0.0005, 3), "-0.001");
  EXPECT_EQ(platform::FormatScientific(1500.0, 2), "1.50e+03");
}

// Fixed decimals where they show the significant digits, exponent notation where they would
// not; a value other than 0 never reads as 0, and 0 stays the fixed 0.
TEST(Numbers, FormattingKeepsTheSignificantDigits) {
  struct Row {
    double value;
    int decimals;
    const char* text;
  };
  const Row rows[] = {
      {1234.5, 3, "1234.500"}, {-4.49e-6, 3, "-4.49e-06"},    {0.00135, 3, "1.35e-03"},
      {0.135, 3, "0.135"},     {-0.0135, 3, "-1.35e-02"},     {0.0, 3, "0.000"},
      {-0.0, 3, "0.000"},      {1e-9, 10, "1.000000000e-09"}, {0.5, 0, "5e-01"},
      {2.5, 0, "2"},           {0.00995, 2, "1.0e-02"},       {0.0995, 2, "0.10"},
  };
  for (const Row& row : rows)
    EXPECT_EQ(platform::FormatKeepingDigits(row.value, row.decimals), row.text)
        << row.value << " with " << row.decimals;
}

// A desktop with a decimal comma must not change how the program's files read or write.
// A number typed into a dialog field: what each text becomes (its value and the text the field
// then shows), or that it is refused (no value). Nothing is cut off at a character it does not
// know. The same table holds under a German numeric locale.
TEST(Numbers, TypedNumbersTakeACommaAsThePointAndRefuseTheRest) {
  struct Case {
    const char* typed;
    std::optional<double> value;
    const char* shown;
  };
  const std::string beyondADouble(400, '9');
  const Case cases[] = {
      {"29,97", 29.97, "29.97"},
      {"29.97", 29.97, "29.97"},
      {"0,0083", 0.0083, "0.0083"},
      {"-1,5", -1.5, "-1.5"},
      {"1,2,3", std::nullopt, ""},
      {"1.2.3", std::nullopt, ""},
      {"1,2.3", std::nullopt, ""},
      {"12a", std::nullopt, ""},
      {"", std::nullopt, ""},
      {",5", 0.5, "0.5"},
      {"5,", 5.0, "5"},
      {" 25,5 ", 25.5, "25.5"},
      {",", std::nullopt, ""},
      {"-", std::nullopt, ""},
      {"+3", std::nullopt, ""},
      {"1e5", std::nullopt, ""},
      {"1 5", std::nullopt, ""},
      {beyondADouble.c_str(), std::nullopt, ""},
  };
  const std::string old = std::setlocale(LC_ALL, nullptr);
  for (const char* locale : {"C", "de_DE.UTF-8"}) {
    if (!std::setlocale(LC_ALL, locale)) {
      ADD_FAILURE() << "locale " << locale << " is not installed (scripts/install-deps.sh)";
      continue;
    }
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(locale) + " \"" + c.typed + '"');
      const auto number = platform::ReadTypedNumber(c.typed);
      ASSERT_EQ(number.has_value(), c.value.has_value());
      if (!number) continue;
      EXPECT_EQ(number->value, *c.value);
      EXPECT_EQ(number->text, c.shown);
    }
  }
  std::setlocale(LC_ALL, old.c_str());
  // A field whose dialog asks for a point takes no comma.
  EXPECT_FALSE(platform::ReadTypedNumber("1,5", false));
  EXPECT_EQ(platform::ReadTypedNumber("-12.5", false)->value, -12.5);
}

// A typed number under the desktop's locale (a QLocale of its own, so no system locale needs
// installing): its value, and the grouped number it also is where the text could be written with
// the locale's thousands separator; no value where it is refused.
TEST(Numbers, TypedNumbersThatCanBeThousandsGroupsNameBothReadings) {
  struct Case {
    const char* locale;
    const char* typed;
    std::optional<double> value;
    std::optional<std::string> grouped;
  };
  const Case cases[] = {
      // A comma groups thousands, a point is the decimal mark.
      {"en_US", "1,250", 1.25, "1250"},
      {"ja_JP", "1,250", 1.25, "1250"},
      {"hi_IN", "1,250", 1.25, "1250"},
      {"en_US", " -1,250 ", -1.25, "-1250"},
      {"en_US", "999,999", 999.999, "999999"},
      {"en_US", "1,5", 1.5, std::nullopt},
      {"en_US", "0,495", 0.495, std::nullopt},
      {"en_US", "12,5", 12.5, std::nullopt},
      {"en_US", "01,250", 1.25, std::nullopt},
      {"en_US", "1,2500", 1.25, std::nullopt},
      {"en_US", "1234,567", 1234.567, std::nullopt},
      {"en_US", "1.250", 1.25, std::nullopt},
      {"ja_JP", "1250.5", 1250.5, std::nullopt},
      {"en_US", "1,250,000", std::nullopt, std::nullopt},
      {"hi_IN", "1,250.0", std::nullopt, std::nullopt},
      {"hi_IN", "1,25,000", std::nullopt, std::nullopt},
      // A point groups thousands, a comma is the decimal mark.
      {"de_DE", "1.250", 1.25, "1250"},
      {"de_DE", "-1.250", -1.25, "-1250"},
      {"de_DE", "-1,250", -1.25, std::nullopt},
      {"de_DE", "29,97", 29.97, std::nullopt},
      {"de_DE", "1.250.000", std::nullopt, std::nullopt},
      {"de_DE", "1.250,5", std::nullopt, std::nullopt},
      // Separators no field takes: an apostrophe, a no-break space, Arabic-Indic digits.
      {"de_CH", "1\u2019250", std::nullopt, std::nullopt},
      {"de_CH", "1'250", std::nullopt, std::nullopt},
      {"de_CH", "1.250", 1.25, std::nullopt},
      {"fr_FR", "1\u202f250", std::nullopt, std::nullopt},
      {"fr_FR", "1,250", 1.25, std::nullopt},
      {"ru_RU", "1\u00a0250", std::nullopt, std::nullopt},
      {"ar_EG", "\u0661\u066b\u0665", std::nullopt, std::nullopt},
      // The C locale writes no thousands separator.
      {"C", "1,250", 1.25, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " \"" + c.typed + '"');
    const std::string group = platform::GroupSeparatorOf(QLocale(QString::fromLatin1(c.locale)));
    const auto number = platform::ReadTypedNumber(c.typed, true, group);
    ASSERT_EQ(number.has_value(), c.value.has_value());
    if (!number) continue;
    EXPECT_EQ(number->value, *c.value);
    EXPECT_EQ(number->grouped, c.grouped);
  }
  // A field that takes only a point: the comma is no mark there, the point still can group.
  const std::string german = platform::GroupSeparatorOf(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(platform::ReadTypedNumber("1.250", false, german)->grouped, "1250");
  EXPECT_FALSE(platform::ReadTypedNumber("1,250", false,
                                         platform::GroupSeparatorOf(QLocale(QLocale::English))));
}

TEST(Numbers, TypedWholeNumbersAreDigitsAlone) {
  struct Case {
    const char* typed;
    std::optional<long long> value;
  };
  const Case cases[] = {
      {"15", 15},
      {" -3 ", -3},
      {"007", 7},
      {"1,5", std::nullopt},
      {"1.5", std::nullopt},
      {"12a", std::nullopt},
      {"+3", std::nullopt},
      {"-", std::nullopt},
      {"", std::nullopt},
      {"1 5", std::nullopt},
      {"1e3", std::nullopt},
      {"--3", std::nullopt},
      {"99999999999", 99999999999LL},
      // Beyond long long: its limit, which no range of a field holds.
      {"99999999999999999999999999", std::numeric_limits<long long>::max()},
      {"-99999999999999999999999999", std::numeric_limits<long long>::min()},
      {"9223372036854775808", std::numeric_limits<long long>::max()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.typed + '"');
    EXPECT_EQ(platform::ReadTypedWhole(c.typed), c.value);
  }
}

TEST(Numbers, GermanNumericLocaleChangesNothing) {
  std::string old = std::setlocale(LC_ALL, nullptr);
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "no German locale installed";
  char probe[32];
  std::snprintf(probe, sizeof probe, "%g", 0.5);
  EXPECT_STREQ(probe, "0,5");  // the locale really is in force
  EXPECT_EQ(platform::ParseDouble("0.495"), 0.495);
  EXPECT_EQ(platform::FormatG(0.495), "0.495");
  EXPECT_EQ(platform::FormatFixed(25.5, 1), "25.5");
  std::setlocale(LC_ALL, old.c_str());
}

}  // namespace

TEST(Numbers, FloatToIntConversionsStayInRange) {
  constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  constexpr int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
  struct Case {
    double value;
    int clamped;  // ClampToInt over the whole int range
    int pixel;    // ToPixel
  };
  const Case cases[] = {
      {0.0, 0, 0},
      {2.9, 2, 2},
      {-2.9, -2, -2},
      {1e7, 10000000, 10000000},
      {2147483647.9, kMax, platform::kPixelLimit},
      {2147483648.0, kMax, platform::kPixelLimit},
      {-2147483648.9, kMin, -platform::kPixelLimit},
      {-2147483649.0, kMin, -platform::kPixelLimit},
      {3e21, kMax, platform::kPixelLimit},
      {-1e15, kMin, -platform::kPixelLimit},
      {kInf, kMax, platform::kPixelLimit},
      {-kInf, kMin, -platform::kPixelLimit},
      {kNan, kMin, -platform::kPixelLimit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(platform::ClampToInt(c.value, kMin, kMax), c.clamped);
    EXPECT_EQ(platform::ToPixel(c.value), c.pixel);
  }
  EXPECT_EQ(platform::ClampToInt(-0.5, 0, 10), 0);
  EXPECT_EQ(platform::ClampToInt(10.5, 0, 10), 10);
}

// A rate kept as a float is shown as typed: 29.97f as 29.97, not as 29.969999.
TEST(Numbers, AFloatIsTakenAsItsShortestDecimal) {
  EXPECT_EQ(platform::FloatAsDecimal(29.97f), 29.97);
  EXPECT_EQ(platform::FloatAsDecimal(0.1f), 0.1);
  EXPECT_EQ(platform::FloatAsDecimal(25.0f), 25.0);
  EXPECT_EQ(platform::FloatAsDecimal(-1.5e-7f), -1.5e-7);
  EXPECT_EQ(platform::Format("%lf", platform::FloatAsDecimal(29.97f)), "29.970000");
}
