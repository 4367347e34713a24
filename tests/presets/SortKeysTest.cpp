// Dates and lengths of the browser's columns sort by what they mean.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "presets/SortKeys.h"

namespace {

// Taking the list by value leaves the caller's untouched, and the stable sort keeps texts that
// compare equal in their input order.
std::vector<std::string> SortedBy(std::vector<std::string> texts, bool (*before)(std::string_view, std::string_view)) {
  std::stable_sort(texts.begin(), texts.end(),
                   [before](const std::string& a, const std::string& b) { return before(a, b); });
  return texts;
}

TEST(SortKeys, DatesSortByTimeNotByTheirFirstDigits) {
  // Read digit by digit, 01-08-2025 would come before 02-07-2025. The bare date must also get a
  // key on the scale of full stamps: its own digits, 15012026, would sort before them.
  const std::vector<std::string> dates = {"02-07-2025 10:00:00", "01-08-2025 10:00:00",
                                          "31-12-2024 23:59:59", "no date",
                                          "01-08-2025 09:30:00", "15-01-2026"};
  EXPECT_EQ(SortedBy(dates, VELMOR::DateTextBefore),
            (std::vector<std::string>{"no date", "31-12-2024 23:59:59", "02-07-2025 10:00:00", "01-08-2025 09:30:00",
                                      "01-08-2025 10:00:00", "15-01-2026"}));
}

TEST(SortKeys, ForeignDateTextsFallBackToTheirDigits) {
  struct Case {
    const char* text;
    int64_t key;
  };
  // A valid stamp gives year, month, day, then time. Day 32 is refused, so its digits are taken as
  // they stand; the cut time's 010820251000 loses its leading zero. Twenty nines overflow int64_t
  // and give 0, like no digits.
  for (const Case& c : std::vector<Case>{{"01-08-2025 10:00:00", 20250801100000},
                                         {"2025/08/01", 20250801},
                                         {"32-01-2025 10:00:00", 32012025100000},
                                         {"01-08-2025 10:00", 10820251000},  // a cut time is not a stamp
                                         {"", 0},
                                         {"99999999999999999999", 0}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(VELMOR::DateSortKey(c.text), c.key);
  }
}

TEST(SortKeys, LengthsSortByValue) {
  // Units count: 0.25 s is 250 ms, so it falls between 80 ms and 500 ms.
  const std::vector<std::string> lengths = {"2000.00 ms", "500.00 ms", "1.5 s", "-", "80 ms", "0.25 s"};
  EXPECT_EQ(SortedBy(lengths, VELMOR::LengthTextBefore),
            (std::vector<std::string>{"-", "80 ms", "0.25 s", "500.00 ms", "1.5 s", "2000.00 ms"}));
}

}  // namespace
