// The conversion's analysis. Thread: any (see ConversionAnalysis.h).
#include "convert/ConversionAnalysis.h"

#include <algorithm>
#include <cmath>

#include "samples/AnalysisMath.h"

namespace VELMOR {

// Turns a rendered sound into curve points, cut positions and phase values for the conversion. The
// analyser's times become fractions of the kick, its frequencies become keyboard positions and its
// levels are divided by the largest. A failure returns the result as filled so far, so callers
// must test failed before using the rest.
double KeyboardPositionOf(double hz, double referenceA4, double firstKey, double lastKey) {
  // Dividing by 32 goes five octaves below A4, to note 9. So 440 Hz at a 440 reference gives 12 *
  // 5 + 9 = 69. The frequency must be positive.
  const double note = 12.0 * std::log2(hz / (referenceA4 / 32.0)) + 9.0;
  const double span = lastKey + 1.0 - firstKey;
  // On keys 0 to 131 the span is 132, so note 69 lands at 69.5 / 132, about 0.527. Notes outside
  // the keyboard fall outside 0 to 1, as nothing is limited here.
  return (note - firstKey) / span + 0.5 / span;
}

ConversionAnalysis AnalyseForConversion(const ConversionInput& input, const std::atomic<bool>& cancel,
                                        const std::function<void(const char*)>& status) {
  ConversionAnalysis out;
  const auto fail = [&out](const char* why) {
    out.failed = true;
    out.failure = why;
    return out;
  };
  const double rate = input.rate;
  status("Analyzing Signal");
  SampleAnalysis::AnalysisSettings settings;
  settings.ThresholdDb = input.thresholdDb;
  settings.BandCount = input.bandCount;
  settings.BandQ = input.bandQ;
  settings.TrackingQ = input.trackingQ;
  settings.Weighting = true;
  settings.BandWeights = {{20.0, 1.0}, {1000.0, 0.8}, {20000.0, 0.5}};
  settings.MinStepMs = 50.0;
  settings.HoldTail = true;
  settings.TailDb = -30.0;
  const std::vector<float> samples(input.signal.begin(), input.signal.end());
  SampleAnalysis::AnalysisResult result = SampleAnalysis::Analyzer().Analyze(samples, rate, settings);
  if (result.Pitch.empty() || result.Envelope.empty()) return fail("the analysis found nothing");
  const std::vector<double> crossings = SampleAnalysis::ZeroCrossings(result.Fundamental);
  out.result = result;
  // Cancelling is polled only here and before the final step; a running analysis is not
  // interrupted.
  if (cancel.load()) return fail("cancelled");

  status("Building Envelopes");
  out.peakLevel = result.Peak;
  out.normalized.assign(result.Normalized.begin(), result.Normalized.end());
  const double kick = static_cast<double>(input.kickLength);
  // At 48000 Hz with a kick of 24000 samples, 0.25 s becomes 0.5. A kick of zero length puts every
  // time at 0 instead of dividing by zero.
  const auto overKick = [&](double seconds) { return kick > 0.0 ? seconds * rate / kick : 0.0; };
  for (const auto& [t, f] : result.Pitch)
    out.pitchPoints.emplace_back(overKick(t), KeyboardPositionOf(f, input.referenceA4, input.firstKey, input.lastKey));
  if (!out.pitchPoints.empty()) {
    // Holds the first pitch back to the start: a first point at (0.02, 0.4) gets (0, 0.4) in front
    // of it.
    if (out.pitchPoints.front().first != 0.0) out.pitchPoints.insert(out.pitchPoints.begin(), {0.0, out.pitchPoints.front().second});
    if (out.pitchPoints.back().first != 1.0) out.pitchPoints.emplace_back(1.0, out.pitchPoints.back().second);
  }
  double largest = 0.0;
  for (const auto& point : result.Envelope) largest = std::max(largest, point.second);
  // A nearly silent envelope keeps its levels, since dividing by so small a maximum would blow
  // them up.
  if (result.Envelope.empty() || largest < 1e-9) largest = 1.0;
  for (const auto& [t, level] : result.Envelope) out.envelopePoints.emplace_back(overKick(t), level / largest);
  out.cutPositions.push_back(static_cast<double>(result.TrimStart));
  // Crossings count from the trimmed start, so adding it gives input positions: 100.5 after a trim
  // of 480 is 580.5.
  for (double z : crossings) out.cutPositions.push_back(static_cast<double>(result.TrimStart) + z);
  if (out.cutPositions.size() < 2) return fail("fewer than two cut positions");

  status("Applying Phase");
  out.phaseStart = overKick(result.PhaseAnchor);
  out.phaseInverted = result.PhaseOffset != 0.0;
  if (cancel.load()) return fail("cancelled");
  status("Finalizing Curves");
  out.trimRange = {result.TrimStart, result.TrimEnd};
  return out;
}

}  // namespace VELMOR
