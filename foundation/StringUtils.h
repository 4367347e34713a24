// Number and text helpers of the state texts and display texts: fixed
// notation, number parsing in the "C" conventions whatever the locale,
// splitting and searching, date and time stamps, raw bytes of doubles, and
// the tag writer. Texts are UTF-8 byte strings; positions are bytes.
// Thread: any (no state). Owns nothing.
#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace VELMOR {

// Fixed notation with `decimals` digits after the point (none for 0); with
// trim, trailing zeros and then a bare trailing "." go (0.25, 2, -0, 0).
// Results are those of printf in the "C" locale. A float is widened to
// double first; an int is written as a signed decimal integer (decimals and
// trim do not apply).
std::string FixedText(double value, int decimals, bool trim);
template <class T>
std::string ToStringFixed(T value, int decimals = 16, bool trim = true) {
  static_assert(std::is_arithmetic_v<T>, "ToStringFixed writes numbers");
  if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
    return std::to_string(value);
  } else {
    return FixedText(static_cast<double>(value), decimals, trim);
  }
}

// "1" or "0"; the trim flag changes nothing.
inline std::string BoolToString(bool value, bool trim = true) { return value ? "1" : "0"; }

template <class T>
std::string ToString(T value) {
  static_assert(std::is_integral_v<T>, "ToString writes integers");
  return std::to_string(value);
}

// The leading number of the text (up to its first NUL), white space skipped,
// "nan" and "inf" included, in the "C" conventions. Throws
// std::invalid_argument("invalid stod argument") when no number starts the
// text and std::out_of_range("stod argument out of range") when it lies
// outside the range of a double. Callers reading outside input catch them.
double ToDouble(std::string_view text);
// For readers of outside input whose value becomes an index, a size or a
// count: the number, or `fallback` when the text holds no number, is out of
// range, or reads as NaN or infinity. Never throws.
double ToFiniteDouble(std::string_view text, double fallback) noexcept;

// The pieces between the delimiter's occurrences, empty pieces removed; the
// empty list when the delimiter does not occur (or is empty).
std::vector<std::string> Split(std::string_view text, std::string_view delimiter);
// The text between the first `open` and the first `close` after it; empty
// when either is missing.
std::string Between(std::string_view text, std::string_view open, std::string_view close);
// Plain byte search; an empty part is always contained.
bool Contains(std::string_view text, std::string_view part);
// Every number of the text in order: from each digit or "-" a number is read
// by the C conversion and the scan goes on behind it; the scan stops where no
// number can be read, and also at a NaN, an infinity or an out-of-range
// value (never handed on as a number).
std::vector<double> ExtractNumbers(std::string_view text);
// Every occurrence of `from` replaced, left to right, never searching the
// inserted text; matches that start on a UTF-8 continuation byte are skipped.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);
// The IEEE 754 binary64 bytes of each value, little-endian, 8 per value.
std::string DoublesToBytes(const std::vector<double>& values);

// Local date "%d-%m-%Y" and time "%H:%M:%S"; DateTimeStamp joins them with one
// blank from a single reading of the clock, so date and time always belong
// together (also across midnight).
std::string DateStamp();
std::string TimeStamp();
std::string DateTimeStamp();
std::string DateTimeStampAt(std::time_t when);

// "<" + name + ">" + content + "</" + name + ">", nothing escaped.
std::string Tag(std::string_view name, std::string_view content);

// The 26 one-letter texts "a" to "z", in order.
const std::vector<std::string>& LowercaseLetters();
inline const std::vector<std::string>& LowerCaseLetters() { return LowercaseLetters(); }

}  // namespace VELMOR
