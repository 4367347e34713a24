// The wave's reads and the options behind a custom cycle.
// Thread: ui (see Wave.h).
#include "render/Wave.h"

#include <algorithm>
#include <cmath>

namespace VELMOR {

// Reads a wave at a phase, either from a built-in shape or from a custom cycle taken from a
// sample's first channel. ApplyOptions prepares what the custom reads rely on: the symmetric copy,
// the normalization and the zero-crossing offsets. GetValue gives the raw value, and
// GetProcessedValue adds the phase shift and the scaling. After the sample or an option changes,
// ApplyOptions has to run again, or these derived values still describe the earlier state.
const std::vector<double>* WaveTableWave::Cycle() const {
  if (SourceSample == nullptr) return nullptr;
  if (Symmetric) return SymmetricData.empty() ? nullptr : &SymmetricData.front();
  return &SourceSample->GetChannels().front();
}

double WaveTableWave::GetValue(double phase) const {
  if (WFT != kWaveCustom) return WaveShapes::ShapeValue(WFT, phase, NoiseSeed);
  const std::vector<double>* cycle = Cycle();
  if (cycle == nullptr || cycle->size() < 2) return 0.0;
  double v;
  if (WaveBlend > 0.0) {
    v = WaveShapes::ReadWithSeamBlend(phase, *cycle, WaveBlend);
  } else {
    double p = std::fmod(phase, 1.0);
    // fmod keeps the sign, so phase -0.25 becomes 0.75 here.
    if (p < 0.0) p += 1.0;
    v = WaveShapes::ReadCycleAt(*cycle, static_cast<double>(cycle->size()) * p);
  }
  return Invert ? -v : v;
}

double WaveTableWave::GetProcessedValue(double phase) const {
  const double z = NormalizeWave ? ZeroCrossOffsetNormalized : ZeroCrossOffset;
  const double v = GetValue(ZeroOffset ? phase - z : phase);
  return NormalizeWave ? (v - NormalizeOffset) * NormalizeGain : v;
}

void WaveTableWave::UpdateNormalization(const std::vector<double>& values) {
  if (values.empty()) {
    NormalizeOffset = 0.0;
    NormalizeGain = 1.0;
    return;
  }
  const auto [low, high] = std::minmax_element(values.begin(), values.end());
  double hi = *high, lo = *low;
  // GetValue negates before the scaling is applied, so the extremes are mirrored as well: -0.2 and
  // 0.6 become -0.6 and 0.2.
  if (Invert) {
    const double h = -lo;
    lo = -hi;
    hi = h;
  }
  NormalizeOffset = (hi + lo) / 2.0;
  // Maps the range onto -1 to 1: for -0.2 to 0.6 the offset is 0.2 and the gain 2.5. A flat cycle
  // keeps gain 1, which avoids a division by zero.
  NormalizeGain = hi - lo == 0.0 ? 1.0 : 2.0 / (hi - lo);
}

void WaveTableWave::ApplyOptions() {
  if (SourceSample == nullptr) return;
  SymmetricData.assign(1, WaveShapes::MakeSymmetricCycle(SourceSample->GetChannels().front(), SymmetryUseLeft));
  const std::vector<double>& cycle = Symmetric ? SymmetricData.front() : SourceSample->GetChannels().front();
  // The extremes come from the blended table because GetValue reads with the same blend.
  if (WaveBlend > 0.0) UpdateNormalization(WaveShapes::BuildSeamBlendTable(cycle, WaveBlend));
  else UpdateNormalization(cycle);
  // Must come last: the search reads through GetValue and, for the second offset, uses the
  // normalization just computed.
  ZeroCrossOffset = FindZeroCrossingOffset(false);
  ZeroCrossOffsetNormalized = FindZeroCrossingOffset(true);
}

double WaveTableWave::FindZeroCrossingOffset(bool normalized) const {
  if (SourceSample == nullptr || SourceSample->GetChannels().front().size() < 2) return 0.0;
  const auto read = [&](double phase) {
    const double v = GetValue(phase);
    return normalized ? (v - NormalizeOffset) * NormalizeGain : v;
  };
  // A step that starts exactly at zero does not count, which also keeps the divisor in the
  // interpolation above zero.
  const auto crosses = [](double e, double f) { return (e < 0.0 && f >= 0.0) || (e > 0.0 && f <= 0.0); };
  const auto at = [](double from, double e, double f) {
    return from + std::fabs(e) / (std::fabs(e) + std::fabs(f)) * kPhaseStep;
  };

  // Alternating from both ends, so the crossing nearest phase 0 is found
  // first (the forward one at equal distance).
  bool found = false;
  double x = 0.0;
  for (int k = 0; k <= 2048 && !found; ++k) {
    const double b = static_cast<double>(k) * kPhaseStep;
    double e = read(b), f = read(b + kPhaseStep);
    if (crosses(e, f)) {
      x = at(b, e, f);
      found = true;
      break;
    }
    e = read(1.0 - b);
    f = read(1.0 - b + kPhaseStep);
    if (crosses(e, f)) {
      x = at(1.0 - b, e, f);
      found = true;
    }
  }
  if (!found) return 0.0;
  // Negated because readers subtract the offset: a crossing at 0.25 gives 0.75, and phase 0 then
  // reads at -0.75, which wraps to 0.25.
  double offset = std::fmod(-x, 1.0);
  if (offset < 0.0) offset += 1.0;
  return offset;
}

void WaveTableWave::SetSourceSample(SampleLibrary::Sample* sample) {
  // Stores only the pointer and its id; the derived data stays as it was until ApplyOptions runs.
  SourceSample = sample;
  SourceSampleId = sample != nullptr ? sample->UniqueID : std::string();
}

}  // namespace VELMOR
