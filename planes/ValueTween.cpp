// ValueTween passes and TweenSequence steps.
// Thread: ui. Owns nothing beyond its members.
#include "planes/ValueTween.h"

#include <algorithm>
#include <utility>

#include "planes/SteadyClock.h"

namespace VELMOR {

void ValueTween::Start() {
  Done = 0;
  StartMs = SteadyNowMs();
  Running = true;
}

std::vector<double> ValueTween::GetValues() {
  if (!Running) return (Mode == OnceHold && Reverse == 0) ? To : From;
  const int64_t now = SteadyNowMs();
  // A pass without length is complete at once (no division by zero, no NaN).
  double p = Duration > 0 ? static_cast<double>(now - StartMs) / static_cast<double>(Duration) : 1.0;
  p = std::min(p, 1.0);
  const double weight = Reverse == 1 ? 1.0 - p : p;
  std::vector<double> values(From.size());
  for (size_t i = 0; i < From.size(); ++i) {
    const double to = i < To.size() ? To[i] : From[i];
    values[i] = (to - From[i]) * weight + From[i];
  }
  if (p == 1.0) {
    switch (Mode) {
      case Once:
      case OnceHold:
        Running = false;
        break;
      case PingPong:
        Reverse = Reverse == 1 ? 0 : 1;
        [[fallthrough]];
      case Loop:
        StartMs = now;
        ++Done;
        if (Done >= Loops) Running = false;
        break;
      default:
        Running = false;
        break;
    }
  }
  return values;
}

void TweenSequence::AddStep(std::vector<double> values, double durationMs) {
  if (Steps.empty()) durationMs = 0.0;
  Steps.push_back({std::move(values), durationMs});
  Total += durationMs;
}

}  // namespace VELMOR
