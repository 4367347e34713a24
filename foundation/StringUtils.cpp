// Number and text helpers. Thread: any.
#include "foundation/StringUtils.h"

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <stdexcept>

namespace VELMOR {
namespace {

// The "C" numeric conventions, whatever locale the host process set.
locale_t ClassicLocale() {
  // Built on first use under the language's thread-safe static initialisation and never freed, so
  // all later parses share one handle. Only the numeric category matters here: it fixes the
  // decimal point as ".".
  static const locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
  return c;
}

// strtod in the "C" locale; `consumed` is 0 when nothing could be read.
double ParseNumber(const char* text, size_t& consumed, bool& outOfRange) {
  char* end = nullptr;
  // strtod_l sets errno on failure but does not clear it on success, so an ERANGE left by an
  // earlier call would otherwise be taken for this one.
  errno = 0;
  const double v = strtod_l(text, &end, ClassicLocale());
  // Underflow can raise ERANGE as well as overflow, so "1e-400" is reported as out of range just
  // like "1e400".
  outOfRange = errno == ERANGE;
  consumed = static_cast<size_t>(end - text);
  return v;
}

}  // namespace

std::string FixedText(double value, int decimals, bool trim) {
  // to_chars would read a negative precision as the printf default of six digits.
  if (decimals < 0) decimals = 0;
  if (decimals > 1074) decimals = 1074;  // enough for the smallest double exactly
  // The largest double has 309 digits before the point; with a sign and the point that makes 311
  // characters plus the decimals. The buffer therefore always suffices, and the result's error
  // code needs no test.
  std::string out(330 + static_cast<size_t>(decimals), '\0');
  const auto result = std::to_chars(out.data(), out.data() + out.size(), value, std::chars_format::fixed, decimals);
  out.resize(static_cast<size_t>(result.ptr - out.data()));
  // Without a point the zeros are significant: 100 with no decimals must not shrink to "1". With a
  // point, "2.500" becomes "2.5", and "2.000" becomes "2." and then "2".
  if (trim && out.find('.') != std::string::npos) {
    while (!out.empty() && out.back() == '0') out.pop_back();
    if (!out.empty() && out.back() == '.') out.pop_back();
  }
  return out;
}

double ToDouble(std::string_view text) {
  // A string_view need not end in a NUL, which strtod_l relies on to stop, so the text is copied.
  const std::string copy(text.substr(0, text.find('\0')));
  size_t consumed = 0;
  bool outOfRange = false;
  const double v = ParseNumber(copy.c_str(), consumed, outOfRange);
  // Only the start of the text has to be a number: "12abc" gives 12, and the rest is ignored.
  if (consumed == 0) throw std::invalid_argument("invalid stod argument");
  if (outOfRange) throw std::out_of_range("stod argument out of range");
  return v;
}

double ToFiniteDouble(std::string_view text, double fallback) noexcept {
  try {
    const double v = ToDouble(text);
    // The texts "nan" and "inf" parse without an exception, so they have to be filtered here.
    return std::isfinite(v) ? v : fallback;
  } catch (...) {
    return fallback;
  }
}

std::vector<std::string> Split(std::string_view text, std::string_view delimiter) {
  std::vector<std::string> pieces;
  // An empty delimiter would match at `start` without moving it, and the loop would never end.
  if (delimiter.empty() || text.find(delimiter) == std::string_view::npos) return pieces;
  size_t start = 0;
  while (true) {
    const size_t at = text.find(delimiter, start);
    const std::string_view piece = text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start);
    if (!piece.empty()) pieces.emplace_back(piece);
    if (at == std::string_view::npos) break;
    start = at + delimiter.size();
  }
  return pieces;
}

std::string Between(std::string_view text, std::string_view open, std::string_view close) {
  const size_t o = text.find(open);
  if (o == std::string_view::npos) return {};
  const size_t from = o + open.size();
  // Searching behind `open` lets both marks be the same: "|x|" between "|" and "|" gives "x".
  const size_t c = text.find(close, from);
  if (c == std::string_view::npos) return {};
  return std::string(text.substr(from, c - from));
}

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

std::vector<double> ExtractNumbers(std::string_view text) {
  std::vector<double> numbers;
  const std::string copy(text);  // NUL-terminated for the C conversion
  size_t pos = 0;
  while (pos < copy.size()) {
    const char c = copy[pos];
    // A "." or "+" does not start a number, so "3-4 x .5" gives 3, -4 and 5.
    if (!((c >= '0' && c <= '9') || c == '-')) {
      ++pos;
      continue;
    }
    size_t consumed = 0;
    bool outOfRange = false;
    const double v = ParseNumber(copy.c_str() + pos, consumed, outOfRange);
    if (consumed == 0 || outOfRange || !std::isfinite(v)) break;
    numbers.push_back(v);
    pos += consumed;
  }
  return numbers;
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  std::string out(text);
  // An empty pattern matches at every position, so the loop below would not end.
  if (from.empty()) return out;
  size_t pos = 0;
  while ((pos = out.find(from, pos)) != std::string::npos) {
    const auto byte = static_cast<unsigned char>(out[pos]);
    if (byte >= 0x80 && byte <= 0xBF) {
      ++pos;  // inside a UTF-8 character
      continue;
    }
    out.replace(pos, from.size(), to);
    // Stepping over the insertion lets "a" become "aa" without looping. Text joined by a removal
    // is not matched again either: taking "ab" out of "aabb" leaves "ab".
    pos += to.size();
  }
  return out;
}

std::string DoublesToBytes(const std::vector<double>& values) {
  std::string out(values.size() * 8, '\0');
  for (size_t i = 0; i < values.size(); ++i) {
    uint64_t bits;
    std::memcpy(&bits, &values[i], 8);
    // Shifting the bits puts the low byte first on any host byte order: 1.0 (0x3FF0000000000000)
    // gives six zero bytes, then F0 and 3F.
    for (int b = 0; b < 8; ++b) out[i * 8 + static_cast<size_t>(b)] = static_cast<char>((bits >> (8 * b)) & 0xFF);
  }
  return out;
}

namespace {
std::string FormatLocal(std::time_t when, const char* format) {
  std::tm local{};
  // The _r form fills the caller's struct instead of a shared static one, so threads do not
  // overwrite each other's time.
  localtime_r(&when, &local);
  char text[64];
  const size_t n = std::strftime(text, sizeof text, format, &local);
  return std::string(text, n);
}
}  // namespace

std::string DateStamp() { return FormatLocal(std::time(nullptr), "%d-%m-%Y"); }
std::string TimeStamp() { return FormatLocal(std::time(nullptr), "%H:%M:%S"); }
std::string DateTimeStamp() { return DateTimeStampAt(std::time(nullptr)); }
std::string DateTimeStampAt(std::time_t when) { return FormatLocal(when, "%d-%m-%Y %H:%M:%S"); }

std::string Tag(std::string_view name, std::string_view content) {
  std::string out;
  // The 5 counts the brackets and the slash: "<", ">", "</" and ">".
  out.reserve(content.size() + 2 * name.size() + 5);
  out.append("<").append(name).append(">").append(content).append("</").append(name).append(">");
  return out;
}

const std::vector<std::string>& LowercaseLetters() {
  // Filled once on first use and kept for the whole run, so the returned reference stays valid.
  static const std::vector<std::string> letters = [] {
    std::vector<std::string> v;
    for (char c = 'a'; c <= 'z'; ++c) v.emplace_back(1, c);
    return v;
  }();
  return letters;
}

}  // namespace VELMOR
