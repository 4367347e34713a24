// The clipper's signal core: a ceiling with a knee. Below the knee the
// signal passes; above it the output rises with the slope that the ratio
// leaves (0 at 100 %, a hard ceiling); the softness widens the knee into a
// monotone cubic segment. The curve is odd: f(-x) = -f(x).
// Thread: any (plain values and pure functions; the render worker runs the
// process, the clipper's view evaluates the curve on ui). Owns nothing.
#pragma once

#include <functional>
#include <vector>

#include "devices/effects/EffectLane.h"

namespace VELMOR {

struct ClipCurve {
  double ceilingDb = 0.0;
  double ceiling = 1.0;   // c = 10^(dB / 20)
  double softness = 0.0;  // s, 0..1
  double divisor = 0.0;   // q: the ratio q : 1, infinite at 100 %
  // Filled by every evaluation.
  double kneeStart = 0.0;
  double kneeStartCopy = 0.0;
  double kneeEnd = 0.0;
  double kneeEndOutput = 0.0;

  // From the ceiling in dB, the softness and the ratio in percent.
  void Set(double ceilingDecibels, double softnessPercent, double ratioPercent) noexcept;
  // The curve at x (double precision).
  double Evaluate(double x) noexcept;
};

// Clips both channels in place below the left channel's length (the right
// one must be at least as long). Ceiling is a linear amplitude (a curve
// height is used as the amplitude itself), Ratio and Softness are percent;
// lanes are taken in single precision. `stop` is asked every
// kClipStopInterval samples; when it answers true the process returns false
// at once and the samples not yet reached keep their input values.
constexpr size_t kClipStopInterval = 64;
bool ClipChannels(std::vector<double>& left, std::vector<double>& right, const EffectLane& ceiling,
                  const EffectLane& ratio, const EffectLane& softness, const std::function<bool()>& stop);

}  // namespace VELMOR
