// The dispersion engine. Thread: any (see DispersionEngine.h).
#include "devices/effects/DispersionEngine.h"

#include <algorithm>
#include <cmath>

namespace VELMOR {

namespace {

// Smears the phase of one frequency band while the rest of the signal bypasses the filters.
// Configure turns parameters into coefficients, ProcessBand handles one sample, and the latency is
// applied last. Run does this for a whole buffer and shifts it at the end; ProcessSample does it
// per call and looks back into a history. Both use the same sections and states, so Run discards
// any per-sample stream in progress.
constexpr double kDispersionPi = 3.141592653589793;
constexpr double kTiltFactor = 0.25;
constexpr double kLowestCentreHz = 50.0;
constexpr double kLowestCornerHz = 5.0;

}  // namespace

// At tilt 100 the outer stages move by 962.5 Hz in opposite directions: stage 3 goes from 8000 to
// 8962.5, while stage 0 would fall below zero and is held at 50.
double DispersionEngine::CentreFrequency(int stage, double tilt) const noexcept {
  const double top = 0.49 * sampleRate_;
  const double spread = (kCorners[3] - kCorners[0]) * (tilt / 100.0) * kTiltFactor * (stage / 3.0 - 0.5);
  return std::max(kLowestCentreHz, std::min(kCorners[static_cast<size_t>(stage)] + spread, top));
}

// Falls from 1 at amount 0 to 0.85 for stage 0 and 0.95 for stage 3 at full amount.
double DispersionEngine::PoleRadius(int stage, double amountFraction) noexcept {
  return 1.0 + amountFraction * (0.85 + (stage / 3.0) * (0.95 - 0.85) - 1.0);
}

long DispersionEngine::LatencySamples(double latencyMs) const noexcept {
  const double samples = std::round(latencyMs / 1000.0 * sampleRate_);
  // The negated test sends NaN to 0 along with negative latencies.
  if (!(samples > 0.0)) return 0;
  return samples >= 1e15 ? static_cast<long>(1e15) : static_cast<long>(samples);
}

void DispersionEngine::DesignBandSplit(double bandLow, double bandHigh, Section& highPass, Section& lowPass) const noexcept {
  const double top = 0.49 * sampleRate_;
  const double low = std::max(bandLow, kLowestCornerHz);
  const double fl = std::min(low, top);
  // Keeps the low-pass corner at least 5 Hz above the high-pass one until the upper limit applies:
  // corners of 1000 and 200 become 1000 and 1005.
  const double fh = std::min(std::max(low + kLowestCornerHz, bandHigh), top);
  const auto design = [&](double f, bool high, Section& s) {
    const double w = 2.0 * kDispersionPi * f / sampleRate_;
    const double cw = std::cos(w);
    const double alpha = std::sin(w) / 1.4142;
    const double a0 = 1.0 + alpha;
    if (high) {
      s.b0 = s.b2 = (1.0 + cw) / 2.0 / a0;
      s.b1 = -(1.0 + cw) / a0;
    } else {
      s.b0 = s.b2 = (1.0 - cw) / 2.0 / a0;
      s.b1 = (1.0 - cw) / a0;
    }
    s.a1 = -2.0 * cw / a0;
    s.a2 = (1.0 - alpha) / a0;
  };
  design(fl, true, highPass);
  design(fh, false, lowPass);
}

// The sample rate is not among the compared values, so a new rate reaches the coefficients in full
// only through first, that is, after Reset.
void DispersionEngine::Configure(const Params& p, bool first) {
  if (first || p.bandLow != params_.bandLow || p.bandHigh != params_.bandHigh)
    DesignBandSplit(p.bandLow, p.bandHigh, highPass_, lowPass_);
  const double n = std::max(0.0, std::min(p.amount / 100.0, 1.0));
  if (first || p.tilt != params_.tilt || p.amount != params_.amount) {
    for (int k = 0; k < 4; ++k) {
      const double r = PoleRadius(k, n);
      const double c = std::cos(2.0 * kDispersionPi * CentreFrequency(k, p.tilt) / sampleRate_);
      Section& s = stages_[static_cast<size_t>(k)];
      // The numerator is the denominator reversed, which gives gain 1 at every frequency and
      // changes only the phase.
      s.b0 = r * r;
      s.b1 = -2.0 * r * c;
      s.b2 = 1.0;
      s.a1 = -2.0 * r * c;
      s.a2 = r * r;
    }
  }
  derived_.amount = n;
  derived_.mix = std::max(0.0, std::min(p.mix / 100.0, 1.0));
  if (first || p.trim != params_.trim) derived_.gain = std::pow(10.0, p.trim / 20.0);
  // Stored last, because the comparisons above need the previous parameters.
  params_ = p;
  configured_ = true;
}

double DispersionEngine::ProcessBand(double x) noexcept {
  const double d = SplitBand(x, highPass_, lowPass_);
  double p = d;
  for (Section& s : stages_) p = s.Step(p);
  const double n = derived_.amount;
  const double l = derived_.mix;
  const double y = (((p - d) * n + d) * l + d * (1.0 - l)) * derived_.gain;
  // Trim and mix act on the band alone; x - d returns unscaled.
  return (x - d) + y;
}

void DispersionEngine::Reset(size_t expectedSamples) {
  // This also wipes the coefficients, so configured_ must drop to false to force a full redesign.
  highPass_ = lowPass_ = Section{};
  stages_ = {};
  configured_ = false;
  history_.clear();
  history_.reserve(expectedSamples);
}

std::vector<double> DispersionEngine::Run(const Params& params, const std::vector<double>& input) {
  std::vector<double> output;
  Run(params, input, output);
  return output;
}

void DispersionEngine::Run(const Params& params, const std::vector<double>& input, std::vector<double>& output) {
  output.resize(input.size());
  if (input.empty()) return;
  Reset();
  Configure(params, true);
  for (size_t i = 0; i < input.size(); ++i) output[i] = ProcessBand(input[i]);
  const long x = LatencySamples(params.latency);
  if (x > 0) {
    const size_t shift = std::min(static_cast<size_t>(x), output.size());
    // The ranges overlap, so copying runs from the end. With a shift of 2, samples a b c d e
    // become 0 0 a b c.
    std::copy_backward(output.begin(), output.end() - static_cast<std::ptrdiff_t>(shift), output.end());
    std::fill(output.begin(), output.begin() + static_cast<std::ptrdiff_t>(shift), 0.0);
  }
  Reset();
}

double DispersionEngine::ProcessSample(double x, const Params& params) {
  Configure(params, !configured_);
  history_.push_back(ProcessBand(x));
  const size_t i = history_.size() - 1;
  const long delay = LatencySamples(params.latency);
  if (delay <= 0) return history_[i];
  // Comparing before subtracting keeps the unsigned index from wrapping: with a delay of 3,
  // samples 0 to 2 give 0 and sample 3 gives history_[0].
  return static_cast<size_t>(delay) > i ? 0.0 : history_[i - static_cast<size_t>(delay)];
}

}  // namespace VELMOR
