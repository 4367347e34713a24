// The envelope's signal core. Thread: render (see EnvelopeRender.h).
#include "devices/generators/EnvelopeRender.h"

#include <algorithm>

#include "devices/generators/TailFade.h"

namespace VELMOR {

bool ApplyEnvelope(std::span<const double> curve, int signalLength, int tailLength, std::span<const double> inLeft,
                   std::span<const double> inRight, std::span<double> outLeft, std::span<double> outRight,
                   const RenderStop& stop) {
  const long long n = std::max(signalLength, 0);
  const long long total =
      std::min({n + std::max(tailLength, 0), static_cast<long long>(inLeft.size()),
                static_cast<long long>(inRight.size()), static_cast<long long>(outLeft.size()),
                static_cast<long long>(outRight.size())});
  if (total <= 0) return true;
  if (n == 0 || curve.empty()) {
    // No level to read: the signal passes.
    std::copy_n(inLeft.begin(), total, outLeft.begin());
    std::copy_n(inRight.begin(), total, outRight.begin());
    return true;
  }
  if (RenderStopped(stop)) return false;

  const GeneratorLane level = GeneratorLane::Table(curve);
  TailFade fade(signalLength, tailLength);
  // Within the curve and before the fade the gain is exactly 1 and the
  // level is read straight from the curve.
  long long i = 0;
  for (const long long plain = std::min(total, static_cast<long long>(curve.size())); i < plain && !fade.Fades(i);
       ++i) {
    const double c = curve[static_cast<size_t>(i)];
    const auto k = static_cast<size_t>(i);
    outLeft[k] = c * inLeft[k];
    outRight[k] = c * inRight[k];
    if (RenderStopped(stop)) return false;
  }
  for (; i < total; ++i) {
    const double gain = fade.Next(i);
    const double c = level.Height(i);
    const auto k = static_cast<size_t>(i);
    outLeft[k] = c * inLeft[k] * gain;
    outRight[k] = c * inRight[k] * gain;
    if (RenderStopped(stop)) return false;
  }
  return true;
}

}  // namespace VELMOR
