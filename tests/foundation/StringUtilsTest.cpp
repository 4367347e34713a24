// Fixed notation, number parsing, splitting and searching, stamps and bytes.
#include "foundation/StringUtils.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace {

// Checks the helpers that turn numbers, lists and times into text and back. Formatting and parsing
// use a decimal point whatever the user's locale, so that written numbers can be read again.
// Parsing has a form that raises and one that returns a fallback, and the number extractor ends
// quietly at a candidate it cannot use. The locale and time zone are state of the whole process:
// the locale test puts back what it found, while the stamp test sets UTC before it compares fixed
// instants.
TEST(ToStringFixed, WritesStateAndDisplayNumbers) {
  struct Case {
    double value;
    int decimals;
    bool trim;
    const char* text;
  } cases[] = {
      {0.25, 16, true, "0.25"},   {2.0, 16, true, "2"},       {-0.0, 16, true, "-0"},
      {1e-20, 16, true, "0"},     {1.5, 2, false, "1.50"},    {100.0, 16, true, "100"},
      {-1e-17, 16, true, "-0"},   {22050.0, 16, true, "22050"}, {0.0, 16, true, "0"},
      {2.675, 2, false, "2.67"},  {1.0 / 3.0, 3, true, "0.333"}, {-12.5, 0, false, "-12"},
  };
  // Rounding comes before trimming: 1e-20 becomes sixteen zeros after the point and is cut to "0",
  // while -1e-17 keeps its sign as "-0". Trimming touches only zeros after the point, so 100 stays
  // "100". The double nearest 2.675 lies just below it and gives "2.67"; -12.5 is an exact tie and
  // goes to the even "-12".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(VELMOR::ToStringFixed(c.value, c.decimals, c.trim), c.text);
  }
  // The float is widened to double first, so sixteen decimals show the float's own error.
  EXPECT_EQ(VELMOR::ToStringFixed(0.1f, 16, true), "0.1000000014901161");
  // Untrimmed results are printf's in the "C" locale.
  const double values[] = {1e300, -1e-300, 0.125, 2.5, 3.5, 1234567.891, 5e-324, 0.1, 1.0 / 7.0};
  for (double v : values) {
    for (int decimals : {0, 1, 2, 16, 20}) {
      // The longest result is 1e300 with 20 decimals: 301 digits, the point and 20 more, 322
      // characters before the terminating zero.
      char expected[512];
      std::snprintf(expected, sizeof expected, "%.*f", decimals, v);
      EXPECT_EQ(VELMOR::ToStringFixed(v, decimals, false), expected) << v << " " << decimals;
    }
  }
  EXPECT_EQ(VELMOR::ToStringFixed(100, 0, false), "100");
  EXPECT_EQ(VELMOR::ToStringFixed(-1, 0, true), "-1");
  EXPECT_EQ(VELMOR::ToStringFixed(1), "1");
  EXPECT_EQ(VELMOR::ToString<int>(-42), "-42");
  EXPECT_EQ(VELMOR::BoolToString(true), "1");
  EXPECT_EQ(VELMOR::BoolToString(false, false), "0");
}

TEST(ToStringFixed, IgnoresTheUserLocale) {
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  // The name is copied because a later setlocale call may overwrite the storage that the returned
  // pointer refers to.
  const std::string saved = old ? old : "C";
  // The second locale is tried only if the first is missing. A failed call changes nothing, so
  // skipping here needs no restore.
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
    GTEST_SKIP() << "no comma-decimal locale installed";
  EXPECT_EQ(VELMOR::ToStringFixed(0.5, 2, false), "0.50");
  EXPECT_DOUBLE_EQ(VELMOR::ToDouble("0.5"), 0.5);
  // The locale belongs to the process, so without this the tests that run later would format with
  // a decimal comma.
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(ToDouble, ReadsTheLeadingNumberOrRaisesTheStandardTexts) {
  EXPECT_DOUBLE_EQ(VELMOR::ToDouble("  12.5 ms"), 12.5);
  EXPECT_DOUBLE_EQ(VELMOR::ToDouble("-3e2"), -300.0);
  EXPECT_TRUE(std::isnan(VELMOR::ToDouble("nan")));
  EXPECT_TRUE(std::isinf(VELMOR::ToDouble("inf")));
  // The explicit length keeps the zero byte and the 9 in the string; reading ends at the zero
  // byte.
  EXPECT_DOUBLE_EQ(VELMOR::ToDouble(std::string("7\0" "9", 3)), 7.0);
  // The last entry begins with a zero byte, so as a C string it is empty. Its literal is split
  // because "\05" would be a single octal escape.
  const char* invalid[] = {"", "abc", "-", ".", ("\0" "5")};
  for (const char* text : invalid) {
    SCOPED_TRACE(text);
    try {
      VELMOR::ToDouble(text);
      ADD_FAILURE() << "no error";
    } catch (const std::invalid_argument& e) {
      // The message is checked as well as the type, so changing the wording breaks this test.
      EXPECT_STREQ(e.what(), "invalid stod argument");
    }
  }
  try {
    VELMOR::ToDouble("1e999");
    ADD_FAILURE() << "no error";
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "stod argument out of range");
  }
}

TEST(ToDouble, FiniteFormNeverGivesNaNOrInfinity) {
  const std::pair<const char*, double> cases[] = {
      {"nan", -1}, {"-inf", -1}, {"1e999", -1}, {"junk", -1}, {"", -1}, {"42", 42}, {"-0.5x", -0.5},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    // The fallback replaces a missing or non-finite number only; "-0.5x" still gives its leading
    // -0.5.
    EXPECT_EQ(VELMOR::ToFiniteDouble(text, -1), expected);
  }
}

TEST(Split, DropsEmptyPiecesAndNeedsTheDelimiter) {
  using V = std::vector<std::string>;
  struct Case {
    const char* text;
    const char* delimiter;
    V pieces;
  } cases[] = {
      {"1;;2", ";", {"1", "2"}}, {"12", ";", {}},        {";1;", ";", {"1"}},
      {"a, b, c", ", ", {"a", "b", "c"}}, {"", ";", {}}, {"abc", "", {}}, {";;", ";", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // A text without the delimiter gives no pieces, not itself as one piece. An empty result can
    // therefore mean "12" as well as ";;".
    EXPECT_EQ(VELMOR::Split(c.text, c.delimiter), c.pieces);
  }
}

TEST(Between, FindsTheTextBetweenMarkers) {
  EXPECT_EQ(VELMOR::Between("<a>x</a>", "<a>", "</a>"), "x");
  // A missing marker on either side gives an empty string, the same result as two markers with
  // nothing between them.
  EXPECT_EQ(VELMOR::Between("<a>x", "<a>", "</a>"), "");
  EXPECT_EQ(VELMOR::Between("x</a>", "<a>", "</a>"), "");
  // The text starts after the first "[" and stops at the first "]" that follows, so the second "["
  // is kept.
  EXPECT_EQ(VELMOR::Between("[[1]]", "[", "]"), "[1");
  EXPECT_TRUE(VELMOR::Contains("abc", ""));
  EXPECT_TRUE(VELMOR::Contains("abc", "bc"));
  EXPECT_FALSE(VELMOR::Contains("abc", "cd"));
}

TEST(ExtractNumbers, ReadsEveryNumberInOrder) {
  using V = std::vector<double>;
  struct Case {
    const char* text;
    V numbers;
  } cases[] = {
      {"-3 , 50", {-3, 50}}, {"x-1.5y2", {-1.5, 2}}, {".5", {5}},           {"3-4", {3, -4}},
      {"a-b 5", {}},         {"1e3", {1000}},       {"", {}},              {"Start: 12.5 ms", {12.5}},
      {"1|2|3", {1, 2, 3}},  {"4 / 8", {4, 8}},     {"-inf 3", {}},        {"5 -nan 3", {5}},
      {"2 1e999 3", {2}},    {"C#4+25", {4, 25}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // A minus directly before a digit is a sign, so "3-4" gives 3 and -4. A point cannot start a
    // number, so ".5" gives 5. A candidate that fails ends the scan but keeps earlier numbers: "2
    // 1e999 3" gives only 2, and the minus in "a-b 5" stops it before the 5.
    EXPECT_EQ(VELMOR::ExtractNumbers(c.text), c.numbers);
  }
}

TEST(ReplaceAll, ReplacesLeftToRightWithoutRescanning) {
  struct Case {
    const char* text;
    const char* from;
    const char* to;
    const char* result;
  } cases[] = {
      {"aXbX", "X", "XX", "aXXbXX"},
      {"abc", "", "z", "abc"},
      {"aaa", "aa", "b", "ba"},
      {"\xC3\xA9", "\xA9", "!", "\xC3\xA9"},  // a continuation byte never starts a match
      {"x\xA9y", "\xA9", "!", "x\xA9y"},
      {"a.b.c", ".", "", "abc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.result);
    // The search goes on after the inserted text, so replacing X by XX ends. In "aaa" the first
    // two letters are used up and the last has no partner, giving "ba". An empty search text
    // changes nothing.
    EXPECT_EQ(VELMOR::ReplaceAll(c.text, c.from, c.to), c.result);
  }
}

TEST(DoublesToBytes, WritesLittleEndianBinary64) {
  // The bits of 1.0 are 3FF0000000000000, written lowest byte first. The length of 8 is needed
  // because the literal starts with zero bytes.
  EXPECT_EQ(VELMOR::DoublesToBytes({1.0}), std::string("\x00\x00\x00\x00\x00\x00\xF0\x3F", 8));
  EXPECT_EQ(VELMOR::DoublesToBytes({}), "");
  EXPECT_EQ(VELMOR::DoublesToBytes({1.0, -2.0}).size(), 16u);
}

TEST(DateTimeStamp, DateAndTimeComeFromOneReading) {
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  // One second before midnight: date and time belong to the same instant.
  EXPECT_EQ(VELMOR::DateTimeStampAt(86399), "01-01-1970 23:59:59");
  // 86400 seconds are one full day, so the day field, which comes first, moves to 02 and the month
  // stays 01.
  EXPECT_EQ(VELMOR::DateTimeStampAt(86400), "02-01-1970 00:00:00");
  const std::string now = VELMOR::DateTimeStamp();
  // Ten characters of date, a space and eight of time; the current time is unknown, so only the
  // layout is checked.
  ASSERT_EQ(now.size(), 19u);
  EXPECT_EQ(now[2], '-');
  EXPECT_EQ(now[10], ' ');
  EXPECT_EQ(now[13], ':');
  EXPECT_EQ(VELMOR::DateStamp().size(), 10u);
  EXPECT_EQ(VELMOR::TimeStamp().size(), 8u);
}

TEST(Tag, WrapsWithoutEscaping) {
  EXPECT_EQ(VELMOR::Tag("Gain", "0.5"), "<Gain>0.5</Gain>");
  // Content goes in as it is, which lets the result of one call be the content of another.
  EXPECT_EQ(VELMOR::Tag("A", "<B>x</B>"), "<A><B>x</B></A>");
  EXPECT_EQ(VELMOR::Tag("E", ""), "<E></E>");
  ASSERT_EQ(VELMOR::LowercaseLetters().size(), 26u);
  EXPECT_EQ(VELMOR::LowercaseLetters().front(), "a");
  EXPECT_EQ(VELMOR::LowercaseLetters().back(), "z");
  // Comparing addresses shows that both spellings return the same list, not two equal ones.
  EXPECT_EQ(&VELMOR::LowerCaseLetters(), &VELMOR::LowercaseLetters());
}

}  // namespace
