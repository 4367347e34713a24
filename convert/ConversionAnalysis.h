// What the sample-to-devices conversion computes off the user-interface
// thread: the sample's analysis and, from it, the oscillator's pitch points
// on its keyboard, the envelope's points, the cut positions of the
// wave-table cycles, the peak level and the phase start. It reads only its
// arguments and writes only its result; the devices are changed afterwards,
// on the user-interface thread, from this result.
// Thread: any (the conversion's worker task). Owns nothing.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "convert/ConversionCurves.h"
#include "samples/SampleAnalysis.h"

namespace VELMOR {

struct ConversionInput {
  std::vector<double> signal;  // the source sampler's rendered sound, mono, at `rate`
  double rate = 48000.0;
  int kickLength = 0;          // samples of the kick (the main chain's signal length)
  double referenceA4 = 440.0;  // the tuning's concert pitch
  double firstKey = 0.0;       // the oscillator's keyboard: first and last note
  double lastKey = 131.0;
  double thresholdDb = -60.0;
  int32_t bandCount = 20;
  double bandQ = 0.5;
  double trackingQ = 1.0;
};

struct ConversionAnalysis {
  bool failed = false;
  std::string failure;  // why, when failed
  SampleAnalysis::AnalysisResult result;
  ConversionPoints pitchPoints;     // x over the kick, y the keyboard position
  ConversionPoints envelopePoints;  // x over the kick, y the level over the largest
  std::vector<double> cutPositions; // input positions of the cycles' cuts
  std::vector<double> normalized;   // the input over its peak
  double peakLevel = 1.0;
  double phaseStart = 0.0;  // 0..1 of the kick (may lie outside before it is limited)
  bool phaseInverted = false;
  std::pair<int64_t, int64_t> trimRange{0, 0};
};

// The keyboard position of a frequency on a keyboard from `firstKey` to
// `lastKey` tuned to `referenceA4`: the centre of its key's span.
double KeyboardPositionOf(double hz, double referenceA4, double firstKey, double lastKey);

// Analyses the input and derives the conversion's results. `status` is
// called with each step's text; a set `cancel` makes the result failed.
ConversionAnalysis AnalyseForConversion(const ConversionInput& input, const std::atomic<bool>& cancel,
                                        const std::function<void(const char*)>& status);

}  // namespace VELMOR
