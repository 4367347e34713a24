// The sample analysis engine: turns one mono signal (the rendered sound of a
// sampler) into what a synthesized kick needs to imitate it: the pitch curve
// of the fundamental, a level envelope, the half cycles of the fundamental
// (whose zero crossings later cut the signal into single-cycle waves), a
// phase anchor, and the intermediate data they were derived from.
// The sample-to-devices conversion reaches these types as its own
// SampleToDevices::Analyzer, AnalysisSettings, AnalysisResult, BandEnvelope
// and HalfCycle.
// Thread: any (Analyze is a pure function of its arguments). Owns nothing.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace VELMOR::SampleAnalysis {

// (time in seconds or position, value); lists are kept sorted by time.
using TimePoint = std::pair<double, double>;
using TimePoints = std::vector<TimePoint>;

// The parameters of one analysis; the defaults are the conversion's values.
struct AnalysisSettings {
  double ThresholdDb = -60.0;  // trim threshold relative to the peak
  int32_t BandCount = 20;      // analysis bands, log-spaced from 20 Hz to rate / 2
  double BandQ = 0.5;          // multiplier of each band's natural Q
  bool Weighting = true;       // apply BandWeights
  // (centre frequency in Hz, weight): lower bands win the dominant-band
  // choice more easily.
  std::vector<std::pair<double, double>> BandWeights{{20.0, 1.0}, {1000.0, 0.8}, {20000.0, 0.5}};
  double TrackingQ = 1.0;      // Q of the band-pass that follows the pitch
  double MinStepMs = 50.0;     // longer runs of one dominant band become plateaus
  bool HoldTail = true;        // hold the pitch once the envelope has decayed
  double TailDb = -30.0;       // envelope level below which the pitch is held
};

struct BandEnvelope {
  double Low = 0.0;   // edge in Hz
  double High = 0.0;  // edge in Hz
  TimePoints Points;  // (time, peak level)
};

struct HalfCycle {
  double Start = 0.0;      // s
  double End = 0.0;        // s
  double Frequency = 0.0;  // Hz
};

// Times are seconds from the input's first sample, frequencies Hz. An empty
// result (every list empty, Peak 1) means the input held nothing to analyse;
// callers treat an empty Pitch or Envelope as a failed analysis.
struct AnalysisResult {
  int64_t TrimStart = 0;     // first input index above the threshold
  int64_t TrimEnd = 0;       // last input index above the threshold (outside the span)
  double PhaseAnchor = 0.0;  // zero crossing at which the oscillator's phase starts
  double PhaseOffset = 0.0;  // 0, or pi when the fundamental falls through the anchor
  TimePoints Pitch;          // (s, Hz) of the fundamental
  TimePoints Envelope;       // (s, level) peak per half cycle, relative to Peak
  std::vector<float> Normalized;  // the whole input divided by Peak
  float Peak = 1.0f;              // largest absolute input value, at least 1e-12
  std::vector<BandEnvelope> Bands;                     // after weighting
  std::vector<std::pair<double, double>> DominantBand;  // per input sample: loudest band's edges; (0, 0) outside
  TimePoints RawPitch;       // centre of the dominant band per span sample
  std::vector<HalfCycle> HalfCycles;
  TimePoints SteppedPitch;   // RawPitch reduced to steps and plateaus
  std::vector<float> Fundamental;  // tracked fundamental, one value per span sample
};

class Analyzer {
 public:
  // Analyses `input` sampled at `rate` Hz. No failure but an empty or partly
  // empty result. Runs for a while on long inputs: call it off the ui thread.
  AnalysisResult Analyze(const std::vector<float>& input, double rate, const AnalysisSettings& settings) const;
};

}  // namespace VELMOR::SampleAnalysis
