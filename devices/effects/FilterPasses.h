// The filter device's processing: one cookbook section, designed anew for
// every sample from the frequency, Q and gain lanes, run `order` times
// forwards over the whole signal and `order` times backwards, so the signal
// gets the section's magnitude to the power 2 x order and no phase shift.
// Thread: any (pure; the render worker runs it). Owns nothing.
#pragma once

#include <cstddef>
#include <vector>

#include "devices/effects/EffectLane.h"
#include "devices/effects/FilterBiquad.h"

namespace VELMOR {

struct FilterPassSettings {
  int type = 0;   // FilterType; a lane's curve never changes it
  int order = 1;  // passes each way; 0 or less leaves the signal unchanged
  double sampleRate = 44100.0;
  FilterKeyAxis axis;
};

// The per-sample coefficients of one render. The caller keeps it from
// render to render, so that its rows keep their memory, and so that a render
// whose lanes and settings equal the last one's (bit for bit: a curve lane's
// table -- or its table and version, where the lane has one --, its range, a
// constant, the type, rate and axis, the length) keeps the coefficients
// designed then.
struct FilterScratch {
  struct Row {
    double b0, b1, b2, a1, a2;
  };
  std::vector<double> hz, q, gain;   // the lanes that change, one value per sample
  std::vector<double> slopes;        // a curve table's slopes while it is resampled
  std::vector<Row> rowList;          // one row per sample, or one for all
  std::vector<double> key, nextKey;  // what the rows were designed from
  size_t rows = 0;
  bool designed = false;
};

// The lane's per-sample values over n samples into `values`. A lane with a
// curve is stretched over all n samples (ResampleMonotone of its table); a
// missing lane gives the fallback.
void FilterLaneValues(const EffectLane* lane, size_t n, double fallback, std::vector<double>& values);

// Filters both channels, resized to n, in place. `frequency` holds keyboard
// positions (0..1; missing: 0 Hz), `q` 0.1..10 (missing: 0.1), `gain` dB
// -24..24 (missing: -24). Frequencies are held below 0.49 fs, where the
// section is stable.
void FilterChannels(std::vector<double>& left, std::vector<double>& right, size_t n, const EffectLane* frequency,
                    const EffectLane* q, const EffectLane* gain, const FilterPassSettings& settings,
                    FilterScratch& scratch);

}  // namespace VELMOR
