// Bar fractions. Thread: any. Owns nothing.
#include "foundation/BarFraction.h"

#include "foundation/StringUtils.h"

#include <cmath>
#include <vector>

namespace VELMOR {

namespace {

// Reduces fractions to small whole numbers, converts them to text and parses them back.
// ShortenBreak tries a whole quotient first, then whole multiples of the smaller-to-larger ratio,
// and falls back to Approximation if the caller allows rounding.
bool IsWhole(double x) { return std::floor(x) == x; }

Break Approximation(double n, double d)
{
  bool approximate = false;
  if (n < 1.0) {
    // Lifts the numerator to at least 1 so that rounding cannot turn it into 0: 0.35355 / 1 gets k
    // = 3, becomes 1.06 / 3 and ends as ~1 / 3.
    const double k = std::ceil(1.0 / n);
    n = k * n;
    d = k * d;
  }
  if (!IsWhole(d)) {
    n = n * std::ceil(d) / d;
    d = std::ceil(d);
  }
  if (!IsWhole(n)) {
    n = std::round(n);
    approximate = true;
  }
  if (n == d) return Break(1.0, 1.0, approximate);
  return Break(n, d, approximate);
}

} // namespace

Break ShortenBreak(Break b, bool approximateWhenNoFit)
{
  const double n = b.Numerator, d = b.Denominator;
  if (n == d) return Break(1.0, 1.0, false);
  const bool numeratorLarger = n > d;
  const double s = numeratorLarger ? d : n;
  const double g = numeratorLarger ? n : d;
  const double q = g / s;
  if (IsWhole(q)) return numeratorLarger ? Break(q, 1.0) : Break(1.0, q);

  // At most 1, so i becomes the larger term and m the smaller: 0.75 / 4 gives 0.1875, first whole
  // at i = 16, hence 3 / 16.
  const double ratio = s / g;
  const int limit = approximateWhenNoFit ? 50 : 1000;
  for (int i = 1; i <= limit; ++i) {
    const double m = ratio * i;
    if (IsWhole(m)) return numeratorLarger ? Break(i, m) : Break(m, i);
  }
  if (!approximateWhenNoFit) return numeratorLarger ? Break(1.0, ratio) : Break(ratio, 1.0);
  return Approximation(n, d);
}

void ShortenBreak(Break& out, const Break& in, int mode) { out = ShortenBreak(in, mode != 0); }

std::string BreakToString(const Break& b)
{
  return (b.Approximate ? "~" : "") + ToStringFixed(b.Numerator, 16, true) + " / " +
         ToStringFixed(b.Denominator, 16, true);
}

Break StringToBreak(const std::string& text)
{
  const std::vector<double> numbers = ExtractNumbers(text);
  if (numbers.size() != 2) return Break();
  return Break(numbers[0], numbers[1], false);
}

} // namespace VELMOR
