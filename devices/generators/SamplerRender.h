// The sampler's signal core: where a modified sample lands in the kick, the
// modified channels of just that part, their placement into the output
// under the amplitude curve, and the kick's length after a sample was loaded.
// Thread: render for the placement and the channels (the device copied the
// sample's channels at the render rate on ui); any for the rest.
// Owns nothing.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "devices/generators/GeneratorLane.h"
#include "devices/generators/SampleModifier.h"

namespace VELMOR {

// Which modified samples sound in an output of a given length.
struct SamplePlacement {
  size_t fullLength = 0;   // the whole modified sample, which the curve spans
  size_t first = 0;        // the first modified sample that sounds
  size_t count = 0;        // how many sound
  size_t outputStart = 0;  // the output index of the first
};

// The placement at DestStart (truncated towards zero): a negative start
// skips that many modified samples, a positive one leaves the output silent
// before it; the output's end cuts the rest.
SamplePlacement PlaceModifiedSample(const SampleModifier& modifier, size_t channelLength, size_t outputLength);

// The channel of the sounding part, modified (cut, re-sped, inverted).
std::vector<double> ModifiedPart(const SampleModifier& modifier, const std::vector<double>& channel,
                                 const SamplePlacement& placement);

// out[outputStart + k] = part[k] x curve[k] for the placement's count (both
// channels from `left` when `right` is empty). Nothing is read or written
// outside the spans. False when the stop test ended the render.
bool WriteModifiedSample(const SamplePlacement& placement, std::span<const double> left,
                         std::span<const double> right, std::span<const double> curve, std::span<double> outLeft,
                         std::span<double> outRight, const RenderStop& stop);

// How loading a sample changes the kick's length.
enum SampleLengthAdaption : int { kKeepLength = 0, kExtendLength = 1, kFitLength = 2 };
// The longest sample, in ms, whose length a load adapts to.
inline constexpr double kLongestAdaptedSampleMs = 16000.0;

// The kick's new length in samples after loading a sample of `lengthMs` at
// `sampleRate`, or nothing to change: Keep never changes it, Extend only
// lengthens it, Fit sets it (up to 16 s worth of samples).
std::optional<int> AdaptedViewLength(int mode, double lengthMs, double sampleRate, int currentLength);

}  // namespace VELMOR
