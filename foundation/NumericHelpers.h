// Small numeric helpers: powers of two, decibels, a Hermite curve segment evaluated at x,
// monotone cubic interpolation and resampling, and the end points of a gradient line across
// a rectangle. Thread: any (pure functions). Owns nothing.
#pragma once

#include "foundation/IRECT.h"

#include <array>
#include <limits>
#include <vector>

namespace VELMOR {

struct CurvePoint
{
  double x = 0.0;
  double y = 0.0;
};

// A mid point whose x is this value means "no mid point": the middle of start and end is used.
constexpr double kNoMidPoint = -std::numeric_limits<double>::max();

// 2^ceil(log2 n) for n >= 1 (1 -> 1, 5 -> 8); 0 and negative n give 2. Results are capped at
// 2^30 so that they stay a valid int.
int NextPowerOfTwo(int n) noexcept;

// toDecibels false: 10^(x / 20); true: 20 log10(x), with 0 read as 1e-16 (giving -320 dB).
double GainDecibels(double x, bool toDecibels) noexcept;

// The two inner handles (H1.x, H1.y, H2.x, H2.y) of a segment from start s to end e, aimed
// at the direction points p and q, at the distances of the mid point m from s and e; each is
// pulled back along its line so that the curve's x stays monotone.
std::array<double, 4> CurveSegmentHandles(CurvePoint s, CurvePoint p, CurvePoint q, CurvePoint e,
                                          CurvePoint m) noexcept;

// The segment's y at x (x clamped into the segment), found by bisection on the curve
// parameter (at most 30 halvings, stopping within 1e-6).
double CurveSegmentValueAtX(CurvePoint s, CurvePoint p, CurvePoint q, CurvePoint e, double x,
                            double tangentScale, CurvePoint m = {kNoMidPoint, kNoMidPoint}) noexcept;

// Monotone cubic Hermite value between y1 (t = 0) and y2 (t = 1); never overshoots.
double MonotoneCubic(double y0, double y1, double y2, double y3, double t) noexcept;

// n values resampled from source with MonotoneCubic; the ends are extended linearly. An
// empty source or n < 1 gives an empty list; n = 1 from several values gives the first.
std::vector<double> ResampleMonotone(const std::vector<double>& source, int n);
// The same values into `out` (resized to them), whose memory is reused.
void ResampleMonotoneInto(const std::vector<double>& source, int n, std::vector<double>& out);

// The points where the line through the centre of bounds at angleDegrees (0 pointing right,
// 90 up on the screen) meets the border, ordered along the angle's direction. Both are
// (0, 0) when fewer than two points are found.
std::array<CurvePoint, 2> GradientLine(const ikit::igfx::IRECT& bounds, float angleDegrees) noexcept;

} // namespace VELMOR
