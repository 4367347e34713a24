// Sort keys of the browser's column texts that are not plain words: dates as
// the preset writer stamps them ("%d-%m-%Y %H:%M:%S") sort by time, not by
// their first digits, and lengths ("2000.00 ms", "1.5 s") by their value, not
// as text. Column comparators of the owners are built from these.
// Thread: any (pure functions). Owns nothing.
#pragma once

#include <cstdint>
#include <string_view>

namespace VELMOR {

// The decimal digits of a text, in order, read as one number; 0 without
// digits or when they do not fit a signed 64-bit integer.
int64_t DigitsValue(std::string_view text);

// A stamped date (day-month-year, then hours:minutes:seconds; the time may be
// missing) as the number yyyymmddHHMMSS; any other text as its DigitsValue.
int64_t DateSortKey(std::string_view text);
// a is older than b (texts without a date first).
bool DateTextBefore(std::string_view a, std::string_view b);

// A length text as seconds: its leading number, times 0.001 when the unit is
// "ms"; a text that does not begin with a number gives -1 (first).
double LengthSortKey(std::string_view text);
// a is shorter than b; equal values keep text order.
bool LengthTextBefore(std::string_view a, std::string_view b);

}  // namespace VELMOR
