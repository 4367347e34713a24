// The filter's forward-backward passes. Thread: any (see FilterPasses.h).
#include "devices/effects/FilterPasses.h"

#include <algorithm>
#include <cmath>

#include "devices/effects/IdenticalChannels.h"
#include "foundation/NumericHelpers.h"
#include "foundation/PolyMath.h"

namespace VELMOR {

namespace {

constexpr double kFilterHighestShare = 0.49;

bool UniformList(const std::vector<double>& v) {
  return std::all_of(v.begin(), v.end(), [&](double x) { return x == v.front(); });
}

// The five normalised coefficients of every sample (one row when no list
// changes), so that the backward passes reuse what the forward passes
// designed: the same numbers a design from the reversed lists gives.
size_t DesignRows(FilterScratch& s, size_t n, const FilterPassSettings& settings) {
  const double top = kFilterHighestShare * settings.sampleRate;
  const bool constant = UniformList(s.hz) && UniformList(s.q) && UniformList(s.gain);
  const size_t rows = constant ? std::min<size_t>(n, 1) : n;
  for (auto* row : {&s.b0, &s.b1, &s.b2, &s.a1, &s.a2}) row->resize(rows);
  FilterBiquad section;
  // The angle moves a little from row to row: its sine and cosine are walked
  // (within 1e-14 of the library's).
  PolyMath::SinCosWalk angle;
  for (size_t i = 0; i < rows; ++i) {
    // A row equal to the one before is designed once (identical numbers).
    if (i == 0 || s.hz[i] != s.hz[i - 1] || s.q[i] != s.q[i - 1] || s.gain[i] != s.gain[i - 1]) {
      double sine = 0.0, cosine = 1.0;
      angle.Next(FilterBiquad::Angle(settings.sampleRate, std::min(s.hz[i], top)), sine, cosine);
      section.DesignAtAngle(settings.type, cosine, sine, s.q[i], s.gain[i]);
    }
    s.b0[i] = section.b0, s.b1[i] = section.b1, s.b2[i] = section.b2, s.a1[i] = section.a1, s.a2[i] = section.a2;
  }
  return rows;
}

// One pass over one or two channels, forwards or backwards; `step` is 1 when
// every sample has its own row, 0 when all share row 0.
void RunFilterPass(std::vector<double>& left, std::vector<double>* right, const FilterScratch& c, size_t step,
                   bool forward) {
  const size_t n = left.size();
  double l1 = 0.0, l2 = 0.0, r1 = 0.0, r2 = 0.0;
  for (size_t k = 0; k < n; ++k) {
    const size_t i = forward ? k : n - 1 - k;
    const size_t row = i * step;
    const double b0 = c.b0[row], b1 = c.b1[row], b2 = c.b2[row], a1 = c.a1[row], a2 = c.a2[row];
    const double x = left[i];
    const double y = b0 * x + l1;
    l1 = b1 * x + l2 - a1 * y;
    l2 = b2 * x - a2 * y;
    left[i] = y;
    if (right != nullptr) {
      const double xr = (*right)[i];
      const double yr = b0 * xr + r1;
      r1 = b1 * xr + r2 - a1 * yr;
      r2 = b2 * xr - a2 * yr;
      (*right)[i] = yr;
    }
  }
}

}  // namespace

void FilterLaneValues(const EffectLane* lane, size_t n, double fallback, std::vector<double>& values) {
  if (lane == nullptr || lane->Constant()) {
    values.assign(n, lane == nullptr ? fallback : lane->value);
    return;
  }
  ResampleMonotoneInto(*lane->table, static_cast<int>(n), values);
  values.resize(n, values.empty() ? lane->value : values.back());
  for (double& t : values) t = lane->low + t * (lane->high - lane->low);
}

void FilterChannels(std::vector<double>& left, std::vector<double>& right, size_t n, const EffectLane* frequency,
                    const EffectLane* q, const EffectLane* gain, const FilterPassSettings& settings,
                    FilterScratch& scratch) {
  left.resize(n, 0.0);
  right.resize(n, 0.0);
  if (settings.order <= 0 || n == 0) return;
  FilterLaneValues(frequency, n, 0.0, scratch.hz);
  if (frequency != nullptr)
    settings.axis.PositionsToHz(scratch.hz);
  FilterLaneValues(q, n, 0.1, scratch.q);
  FilterLaneValues(gain, n, -24.0, scratch.gain);
  const size_t step = DesignRows(scratch, n, settings) == n && n > 1 ? 1 : 0;
  const bool mono = IdenticalChannels(left, right);
  std::vector<double>* second = mono ? nullptr : &right;
  for (int pass = 0; pass < settings.order; ++pass) RunFilterPass(left, second, scratch, step, true);
  for (int pass = 0; pass < settings.order; ++pass) RunFilterPass(left, second, scratch, step, false);
  if (mono) right = left;
}

}  // namespace VELMOR
