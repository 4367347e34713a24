// Operations shared by the analysis steps: zero crossings, point-list
// interpolation and area, the band-pass biquad, and the peak of each
// stretch between zero crossings.
// Thread: any (pure). Owns nothing.
#pragma once

#include <cstddef>
#include <vector>

#include "samples/SampleAnalysis.h"

namespace VELMOR::SampleAnalysis {

// Crossing positions of a signal: between samples i - 1 and i when the
// earlier one is not 0 and the signs differ (a later 0 counts), at
// (i - 1) + |a| / (|a| + |b|). Ascending; none for fewer than two samples.
std::vector<double> ZeroCrossings(const std::vector<float>& signal);

// The value at x: the first value at or before the first point, the last at
// or after the last point, else linear between the neighbours around x (the
// earlier one's value when their times are less than 1e-9 apart). 0 for no
// points.
double Interpolate(const TimePoints& points, double x);

// Interpolate for ascending x, walking the list once instead of searching it.
class PointCursor {
 public:
  explicit PointCursor(const TimePoints& points) : mPoints(points) {}
  double At(double x);

 private:
  const TimePoints& mPoints;
  size_t mNext = 0;  // first point later than the last x
};

// Trapezoid area under the points; 0 for fewer than two.
double Area(const TimePoints& points);

// Band-pass biquad (0 dB peak gain) in direct form I, double arithmetic.
struct BandPass {
  double b0 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
  double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;

  void SetCoefficients(double centreHz, double rate, double q);
  double Step(double x) {
    const double y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
};

// Appends one point per stretch between crossings: the stretches are 0 to the
// first crossing, between neighbouring crossings (samples ceil(previous) to
// floor(current) - 1), and ceil(last) to length - 1. Each stretch gives its
// largest level |values[k]| / divisor (the first of equal ones) at time
// (offset + k) / rate when it exceeds 1e-9. Nothing without crossings.
void AppendStretchPeaks(const std::vector<double>& crossings, const float* values, size_t length, float divisor,
                        double offset, double rate, TimePoints& points);

}  // namespace VELMOR::SampleAnalysis
