// Date and length sort keys (see the header).
// Thread: any.
#include "presets/SortKeys.h"

#include <cctype>
#include <charconv>
#include <limits>
#include <string>

namespace VELMOR {

namespace {

// Turns date and length texts into numbers that can be compared, so that columns sort by value.
// The date parser walks a position through the text with two small helpers, and falls back to the
// plain digits if the pattern breaks anywhere. Lengths are read as floating point and scaled to
// seconds. Nothing is stored between calls.
bool SortKeyIsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads 1..maxDigits digits at text[at]; false when there are none.
bool SortKeyReadField(std::string_view text, size_t& at, int maxDigits, int64_t& value) {
  const size_t start = at;
  value = 0;
  // Stops at maxDigits even if more digits follow: "123-01-2024" gives day 12, then the '-' check
  // meets the 3 and the text is not taken as a date.
  while (at < text.size() && SortKeyIsDigit(text[at]) && static_cast<int>(at - start) < maxDigits)
    value = value * 10 + (text[at++] - '0');
  return at > start;
}

bool SortKeyExpect(std::string_view text, size_t& at, char c) {
  if (at >= text.size() || text[at] != c) return false;
  ++at;
  return true;
}

}  // namespace

int64_t DigitsValue(std::string_view text) {
  int64_t value = 0;
  bool any = false;
  for (char c : text) {
    if (!SortKeyIsDigit(c)) continue;
    any = true;
    const int digit = c - '0';
    // Tested before multiplying, because signed overflow is undefined.
    if (value > (std::numeric_limits<int64_t>::max() - digit) / 10) return 0;
    value = value * 10 + digit;
  }
  return any ? value : 0;
}

int64_t DateSortKey(std::string_view text) {
  size_t start = 0;
  while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start])) != 0) ++start;
  size_t at = start;
  int64_t day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0;
  // The day limit is 31 for every month, since the key only needs an order and not a real calendar
  // date.
  bool dated = SortKeyReadField(text, at, 2, day) && SortKeyExpect(text, at, '-') &&
               SortKeyReadField(text, at, 2, month) && SortKeyExpect(text, at, '-') &&
               SortKeyReadField(text, at, 4, year) && day >= 1 && day <= 31 && month >= 1 && month <= 12;
  if (dated && at < text.size()) {
    // A time, when one follows, must be whole.
    size_t t = at;
    while (t < text.size() && text[t] == ' ') ++t;
    // Second 60 is accepted because %S can produce it for a leap second.
    dated = t < text.size() && SortKeyReadField(text, t, 2, hour) && SortKeyExpect(text, t, ':') &&
            SortKeyReadField(text, t, 2, minute) && SortKeyExpect(text, t, ':') &&
            SortKeyReadField(text, t, 2, second) && hour < 24 && minute < 60 && second < 61;
    if (dated) {
      while (t < text.size() && std::isspace(static_cast<unsigned char>(text[t])) != 0) ++t;
      dated = t == text.size();
    }
  }
  if (!dated) return DigitsValue(text);
  // Two decimal places per field make the year weigh most: "05-03-2024 14:30:00" becomes
  // 20240305143000, and without a time 20240305000000.
  return ((((year * 100 + month) * 100 + day) * 100 + hour) * 100 + minute) * 100 + second;
}

bool DateTextBefore(std::string_view a, std::string_view b) { return DateSortKey(a) < DateSortKey(b); }

double LengthSortKey(std::string_view text) {
  size_t at = 0;
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])) != 0) ++at;
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), value);
  // NaN is refused because it compares false with everything and would break the ordering a sort
  // relies on.
  if (error != std::errc() || !(value == value)) return -1.0;
  std::string_view unit(end, static_cast<size_t>(text.data() + text.size() - end));
  while (!unit.empty() && unit.front() == ' ') unit.remove_prefix(1);
  // "250 ms" becomes 0.25; any other unit, or none, leaves the number as seconds.
  if (unit.substr(0, 2) == "ms") value *= 0.001;
  return value;
}

bool LengthTextBefore(std::string_view a, std::string_view b) {
  const double ka = LengthSortKey(a), kb = LengthSortKey(b);
  // "1 s" and "1000 ms" both give 1.0, so the text decides and "1 s" comes first.
  if (ka != kb) return ka < kb;
  return a < b;
}

}  // namespace VELMOR
