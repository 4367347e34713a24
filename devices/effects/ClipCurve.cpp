// The clip curve and the clipper's process. Thread: any (see ClipCurve.h).
#include "devices/effects/ClipCurve.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "devices/effects/IdenticalChannels.h"

namespace VELMOR {

// Limits samples with a curve in three pieces: unchanged up to the knee, a cubic across it and a
// straight line beyond. Set converts decibels and percentages into the values Evaluate reads, so
// it must run first. Evaluate works on the magnitude and restores the sign on return. ClipChannels
// applies both to two buffers, repeating Set per sample only when a lane varies.
void ClipCurve::Set(double ceilingDecibels, double softnessPercent, double ratioPercent) noexcept {
  ceilingDb = ceilingDecibels;
  ceiling = std::pow(10.0, ceilingDecibels / 20.0);
  softness = std::clamp(softnessPercent / 100.0, 0.0, 1.0);
  // A ratio of 50 gives divisor 2, a slope of 1/2 above the knee; 100 would divide by zero, hence
  // the infinity.
  divisor = ratioPercent >= 100.0 ? std::numeric_limits<double>::infinity() : 1.0 / (1.0 - ratioPercent / 100.0);
}

double ClipCurve::Evaluate(double x) noexcept {
  const double sign = x >= 0.0 ? 1.0 : -1.0;
  const double a = std::fabs(x);
  const double d = std::isinf(divisor) ? 0.0 : 1.0 / divisor;
  const double c = ceiling;
  const double s = softness;
  // The knee reaches s back along the slope-1 line and s onward along the upper line. With c = 1,
  // s = 0.5 and d = 0 it spans about 0.646 to 1.5.
  const double k = std::clamp(c - s / std::sqrt(2.0), 0.0, c);
  kneeStart = kneeStartCopy = k;
  const double w = d != 0.0 ? s / std::sqrt(d * d + 1.0) : s;
  const double e = c + w;
  kneeEnd = e;
  const double cOut = d != 0.0 ? c + w * d : c;
  kneeEndOutput = cOut;
  // With softness 0 the knee has no width; these two returns then take the sample before the
  // division by e - k.
  if (a <= k) return a * sign;
  if (a >= e) return (cOut + (a - e) * d) * sign;
  const double r = (a - k) / (e - k);
  if (d > 1.0) return (k + (cOut - k) * r) * sign;
  const double length = e - k + 1e-12;
  const double m = (cOut - k) / length;
  double m0 = 1.0;
  double m1 = d;
  if (std::fabs(m) < 1e-12) {
    m0 = m1 = 0.0;
  } else {
    if (m <= 0.0) m0 = 0.0;
    if (m * d <= 0.0) m1 = 0.0;
    const double alpha = m0 / m;
    const double beta = m1 / m;
    const double sum = beta * beta + alpha * alpha;
    // Keeping the slope ratios within a circle of radius 3 keeps the cubic monotone. For c = 0.1,
    // s = 1 and d = 0, alpha is about 11, so m0 drops from 1 to about 0.27.
    if (sum > 9.0) {
      const double scale = 3.0 / std::sqrt(sum);
      m0 *= scale;
      m1 *= scale;
    }
  }
  const double r2 = r * r;
  const double r3 = r2 * r;
  const double h00 = 2.0 * r3 - 3.0 * r2 + 1.0;
  const double h10 = r3 - 2.0 * r2 + r;
  const double h01 = -2.0 * r3 + 3.0 * r2;
  const double h11 = r3 - r2;
  return (h10 * length * m0 + h00 * k + h01 * cOut + h11 * length * m1) * sign;
}

namespace {

// Amplitude 0 gives minus infinity, which Set turns back into a ceiling of 0.
float CeilingDecibels(double amplitude) noexcept { return static_cast<float>(20.0 * std::log10(std::fabs(amplitude))); }

}  // namespace

bool ClipChannels(std::vector<double>& left, std::vector<double>& right, const EffectLane& ceiling,
                  const EffectLane& ratio, const EffectLane& softness, const std::function<bool()>& stop) {
  const size_t count = std::min(left.size(), right.size());
  const bool mono = IdenticalChannels(left, right);
  float db = CeilingDecibels(ceiling.value);
  float soft = static_cast<float>(softness.value);
  float rat = static_cast<float>(ratio.value);
  const bool constant = ceiling.Constant() && ratio.Constant() && softness.Constant();
  ClipCurve curve;
  curve.Set(db, soft, rat);
  for (size_t i = 0; i < count; ++i) {
    if (!constant) {
      if (!ceiling.Constant()) db = CeilingDecibels(ceiling.At(i));
      if (!softness.Constant()) soft = static_cast<float>(softness.At(i));
      if (!ratio.Constant()) rat = static_cast<float>(ratio.At(i));
      curve.Set(db, soft, rat);
    }
    left[i] = curve.Evaluate(left[i]);
    right[i] = mono ? left[i] : curve.Evaluate(right[i]);
    // Asked once both channels hold their result for sample i, first at i = 63.
    if ((i + 1) % kClipStopInterval == 0 && stop && stop()) return false;
  }
  return true;
}

}  // namespace VELMOR
