// Bar fractions: VELMOR::Break (numerator / denominator, maybe approximate), their reduction
// to small whole numbers and their texts ("3 / 16", "~1 / 9").
// Thread: any (pure). Owns nothing.
#pragma once

#include <limits>
#include <string>

namespace VELMOR {

struct Break
{
  // (-L, -L), L the largest finite double, means "no fraction".
  static constexpr double kNone = -std::numeric_limits<double>::max();

  double Numerator = kNone;
  double Denominator = kNone;
  bool Approximate = false;

  constexpr Break() = default;
  constexpr Break(double numerator, double denominator, bool approximate = false)
    : Numerator(numerator), Denominator(denominator), Approximate(approximate) {}

  constexpr bool IsNone() const { return Numerator == kNone && Denominator == kNone; }
  double Value() const { return Numerator / Denominator; }
};

// Reduces to small whole numbers: exact multiples first, then the first whole multiple
// within 50 (approximate allowed) or 1000 steps; failing that the exact non-whole ratio, or
// with approximateWhenNoFit a rounded fraction marked approximate.
Break ShortenBreak(Break b, bool approximateWhenNoFit);
// The same with the mode as a number (0: no approximation).
void ShortenBreak(Break& out, const Break& in, int mode);

// "~" when approximate, then numerator " / " denominator, each with up to 16 decimals.
std::string BreakToString(const Break& b);
// Exactly two numbers give the fraction; anything else gives "no fraction".
Break StringToBreak(const std::string& text);

} // namespace VELMOR
