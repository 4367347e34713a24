// Small numeric helpers: powers of two, decibels, a Hermite curve segment evaluated at x,
// monotone cubic interpolation and resampling, and the end points of a gradient line across
// a rectangle. Thread: any (pure functions). Owns nothing.
#pragma once

#include "foundation/IRECT.h"

#include <algorithm>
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

// The values of ResampleMonotone one after the other, for a reader that uses each at once
// (the filter designs its sections along them): Next gives value 0, 1, ... n - 1 in turn.
// The source is observed and must outlive the resampler.
class MonotoneResampler {
 public:
  MonotoneResampler(const std::vector<double>& source, int n) noexcept;
  // How many values there are (0 for an empty source or n < 1).
  int Count() const noexcept { return mCount; }
  // The next value; only Count() times. Inline: a reader asks it per sample.
  double Next() noexcept {
    const int i = mNext++;
    if (mM == 1 || mN == 1) return mSource[0];
    // MonotoneCubic's arithmetic with the slopes of each source interval
    // formed once for all the outputs that fall in it (the same numbers).
    // The slope at a source value is the same for the intervals on both
    // sides of it, so an interval that follows the last one takes its first
    // slope from it.
    const double a = i + 1 == mN ? static_cast<double>(mM - 1) : static_cast<double>(i) * mStep;
    // a is never negative: truncation is its floor.
    const int c = std::min(mM - 2, static_cast<int>(a));
    if (c != mInterval) {
      const bool next = mInterval >= 0 && c == mInterval + 1;
      mInterval = c;
      mY1 = mSource[c], mY2 = mSource[c + 1];
      const double y0 = c > 0 ? mSource[c - 1] : 2.0 * mY1 - mY2;
      const double y3 = c + 2 < mM ? mSource[c + 2] : 2.0 * mY2 - mY1;
      mM1 = next ? mM2 : SlopeAt(y0, mY1, mY2);
      mM2 = SlopeAt(mY1, mY2, y3);
    }
    // MonotoneCubic's Hermite basis.
    const double t = a - c, t2 = t * t, t3 = t2 * t;
    const double h00 = 2.0 * t3 - 3.0 * t2 + 1.0, h01 = 3.0 * t2 - 2.0 * t3;
    const double h10 = t3 - 2.0 * t2 + t, h11 = t3 - t2;
    return h00 * mY1 + h10 * mM1 + h01 * mY2 + h11 * mM2;
  }

 private:
  static double SlopeAt(double before, double at, double after) noexcept {
    const double d0 = at - before, d1 = after - at;
    return d0 * d1 > 0.0 ? 2.0 * d0 * d1 / (d0 + d1) : 0.0;
  }

  const double* mSource;
  int mM;      // source values
  int mN;      // values asked for
  int mCount;  // values given
  int mNext = 0;
  double mStep = 0.0;
  int mInterval = -1;
  double mY1 = 0.0, mY2 = 0.0, mM1 = 0.0, mM2 = 0.0;
};

// n values resampled from source with MonotoneCubic; the ends are extended linearly. An
// empty source or n < 1 gives an empty list; n = 1 from several values gives the first.
std::vector<double> ResampleMonotone(const std::vector<double>& source, int n);
// The same values into `out` (resized to them), whose memory is reused.
void ResampleMonotoneInto(const std::vector<double>& source, int n, std::vector<double>& out);
// The same values again, two at a time: the slopes at all source values
// first, into `slopes` (a caller's scratch, kept for its memory).
void ResampleMonotoneInto(const std::vector<double>& source, int n, std::vector<double>& out,
                          std::vector<double>& slopes);

// The points where the line through the centre of bounds at angleDegrees (0 pointing right,
// 90 up on the screen) meets the border, ordered along the angle's direction. Both are
// (0, 0) when fewer than two points are found.
std::array<CurvePoint, 2> GradientLine(const ikit::igfx::IRECT& bounds, float angleDegrees) noexcept;

} // namespace VELMOR
