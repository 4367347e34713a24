// SmoothedValue (one-pole smoothing towards a target, stepped once per sample) and
// LinearRamp (fixed steps towards a target). Thread: audio for Process/Step, the setters
// from whichever thread owns the value (no internal locking). Owns nothing.
#pragma once

namespace VELMOR {

class SmoothedValue
{
public:
  SmoothedValue() = default;

  // Stores both bounds as given; value and target are clamped into them (either order).
  void SetRange(double min, double max) noexcept;
  // Time constant in milliseconds; 0 or less means jump straight to the target.
  void SetTime(double ms) noexcept;
  void SetTarget(double x) noexcept;
  void SetValue(double x) noexcept;

  // One step at the given sample rate; true while the value is still moving. A rate that is
  // not positive (or NaN) changes nothing.
  bool Process(double sampleRate) noexcept;

  double value = 0.0;
  double target = 0.0;
  double min = 0.0;
  double max = 1.0;
  double time = 50.0;       // ms
  double threshold = 1e-9;  // snap distance

private:
  double Clamp(double x) const noexcept;
};

class LinearRamp
{
public:
  void SetTarget(double x) noexcept { target = x; }
  void SetValue(double x) noexcept { value = x; }

  // Moves value towards target by step (never past it); with a step that is not positive
  // it moves by (target - value) / divisor instead. True while still moving.
  bool Step(float step, double divisor = 1.0) noexcept;

  double value = 0.0;
  double target = 0.0;
};

} // namespace VELMOR
