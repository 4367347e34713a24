// The sampler's signal core. Thread: render (see SamplerRender.h).
#include "devices/generators/SamplerRender.h"

#include <algorithm>
#include <cmath>

namespace VELMOR {

SamplePlacement PlaceModifiedSample(const SampleModifier& modifier, size_t channelLength, size_t outputLength) {
  SamplePlacement placement;
  placement.fullLength = SampleModifier::ModifiedLength(&modifier, channelLength);
  // Far outside any output: such a start places nothing either way.
  const double limit = 9.0e15;
  // A start that is not finite counts as 0. The clamp keeps the cast to long long, and the
  // negation below, within range.
  const double start = std::isfinite(modifier.DestStart) ? std::clamp(std::trunc(modifier.DestStart), -limit, limit) : 0.0;
  const auto s = static_cast<long long>(start);
  // At most one of the two is non-zero: DestStart -10.7 gives first 10 and outputStart 0, 10.7
  // gives first 0 and outputStart 10.
  placement.first = s < 0 ? static_cast<size_t>(-s) : 0;
  placement.outputStart = s > 0 ? static_cast<size_t>(s) : 0;
  // Both tests must hold before the unsigned subtractions, which would otherwise wrap; if one
  // fails, count stays 0.
  if (placement.outputStart < outputLength && placement.first < placement.fullLength) {
    placement.count = std::min(outputLength - placement.outputStart, placement.fullLength - placement.first);
  }
  return placement;
}

std::vector<double> ModifiedPart(const SampleModifier& modifier, const std::vector<double>& channel,
                                 const SamplePlacement& placement) {
  if (placement.count == 0) return {};
  return SampleModifier::ApplyRange(&modifier, channel, placement.first, placement.count);
}

bool WriteModifiedSample(const SamplePlacement& placement, std::span<const double> left,
                         std::span<const double> right, std::span<const double> curve, std::span<double> outLeft,
                         std::span<double> outRight, const RenderStop& stop) {
  if (right.empty()) right = left;
  const size_t start = placement.outputStart;
  const size_t room = std::min(outLeft.size(), outRight.size());
  // Nothing to place still counts as a finished render; past this test room - start cannot wrap.
  if (start >= room) return true;
  const size_t count =
      std::min({placement.count, left.size(), right.size(), curve.size(), room - start});
  for (size_t k = 0; k < count; ++k) {
    // Index 0 of left, right and curve is the first sounding sample, not the start of the whole
    // modified sample.
    outLeft[start + k] = left[k] * curve[k];
    outRight[start + k] = right[k] * curve[k];
    // Tested after the write, so a stopped render leaves samples 0 ... k in the output.
    if (RenderStopped(stop)) return false;
  }
  return true;
}

std::optional<int> AdaptedViewLength(int mode, double lengthMs, double sampleRate, int currentLength) {
  if (mode != kExtendLength && mode != kFitLength) return std::nullopt;
  const double samples = std::min(kLongestAdaptedSampleMs, lengthMs) * (sampleRate / 1000.0);
  // The negated test also turns away NaN, and the upper bound keeps the cast to int in range.
  if (!(samples >= 1.0) || samples > 1.0e9) return std::nullopt;
  const int length = static_cast<int>(samples);
  if (mode == kExtendLength && length <= currentLength) return std::nullopt;
  return length;
}

}  // namespace VELMOR
