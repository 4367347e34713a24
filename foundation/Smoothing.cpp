// SmoothedValue and LinearRamp. Thread: audio (Process, Step), owner thread for setters.
#include "foundation/Smoothing.h"

#include <algorithm>
#include <cmath>

namespace VELMOR {

double SmoothedValue::Clamp(double x) const noexcept
{
  const double lo = min < max ? min : max;
  const double hi = min < max ? max : min;
  if (x < lo) return lo;
  if (x > hi) return hi;
  return x;
}

void SmoothedValue::SetRange(double newMin, double newMax) noexcept
{
  min = newMin;
  max = newMax;
  // Both are clamped again because a narrower range may leave them outside; the value then jumps
  // rather than glides.
  value = Clamp(value);
  target = Clamp(target);
}

void SmoothedValue::SetTime(double ms) noexcept { time = ms > 0.0 ? ms : 0.0; }

void SmoothedValue::SetTarget(double x) noexcept { target = Clamp(x); }

void SmoothedValue::SetValue(double x) noexcept { value = Clamp(x); }

bool SmoothedValue::Process(double sampleRate) noexcept
{
  // Within the threshold value stays where it is, not set to target. The negated rate test also
  // catches NaN.
  if (std::fabs(value - target) <= threshold || !(sampleRate > 0.0)) return false;
  if (time > 0.0) {
    // At 50 ms and 48000 Hz the constant is 2400 samples, so about 37% of the distance remains
    // after 2400 calls. The floor of one sample keeps d at e^-1 or more.
    const double d = std::exp(-1.0 / std::max(time * sampleRate / 1000.0, 1.0));
    value = value + (1.0 - d) * (target - value);
    if (std::fabs(target - value) >= threshold) return true;
  }
  value = target;
  return false;
}

bool LinearRamp::Step(float step, double divisor) noexcept
{
  if (value == target) return false;
  const bool up = target >= value;
  double delta;
  if (step > 0.f) delta = step;
  else if (divisor > 0.0) delta = std::fabs(target - value) / divisor;
  else delta = std::fabs(target - value); // no usable divisor: arrive at once
  if (up) {
    value += delta;
    // Landing on or past the target sets it exactly, so the equality test above ends later calls.
    if (!(value < target)) {
      value = target;
      return false;
    }
  } else {
    value -= delta;
    if (!(value > target)) {
      value = target;
      return false;
    }
  }
  return true;
}

} // namespace VELMOR
