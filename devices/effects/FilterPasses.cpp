// The filter's forward-backward passes. Thread: any (see FilterPasses.h).
#include "devices/effects/FilterPasses.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "devices/effects/IdenticalChannels.h"
#include "foundation/NumericHelpers.h"
#include "foundation/PolyMath.h"
#include "foundation/PolyMathPair.h"

namespace VELMOR {

namespace {

constexpr double kFilterHighestShare = 0.49;

// A lane's values as FilterLaneValues lists them, one after the other: its
// constant (or the fallback) throughout, or its table stretched over all n
// samples and mapped onto its range (a curve lane's table is never empty:
// the lane is Constant() then).
class LaneValues {
 public:
  LaneValues(const EffectLane* lane, size_t n, double fallback)
      : mCurve(lane != nullptr && !lane->Constant()),
        mValue(lane == nullptr ? fallback : lane->value),
        mResampler(mCurve ? *lane->table : NoTable(), static_cast<int>(n)),
        mLow(mCurve ? lane->low : 0.0),
        mHigh(mCurve ? lane->high : 0.0) {}

  bool Constant() const { return !mCurve; }
  double Next() { return mCurve ? mLow + mResampler.Next() * (mHigh - mLow) : mValue; }

 private:
  static const std::vector<double>& NoTable() {
    static const std::vector<double> none;
    return none;
  }
  bool mCurve;
  double mValue;
  MonotoneResampler mResampler;
  double mLow, mHigh;
};

// A lane's list into `values` when it changes, else nothing (its constant
// is read once).
// A curve lane's list is its table resampled (two values at a time, with
// the slopes in `slopes`) and mapped onto its range: LaneValues's numbers.
[[gnu::flatten]] bool ListLane(const EffectLane* lane, size_t n, double fallback, std::vector<double>& values,
                               double& constant, std::vector<double>& slopes) {
  LaneValues lister(lane, n, fallback);
  if (lister.Constant()) {
    constant = lister.Next();
    values.clear();
    return false;
  }
  ResampleMonotoneInto(*lane->table, static_cast<int>(n), values, slopes);
  const double low = lane->low, span = lane->high - lane->low;
  double* v = values.data();
  size_t i = 0;
  for (; i + 2 <= values.size(); i += 2) PolyMath::StorePair(v + i, low + PolyMath::LoadPair(v + i) * span);
  for (; i < values.size(); ++i) v[i] = low + v[i] * span;
  return true;
}

// The five normalised coefficients of every sample (one row when no list
// changes), so that the backward passes reuse what the forward passes
// designed: the same numbers a design from the reversed lists gives. A lane
// that holds a constant is read once, not listed.
[[gnu::flatten]] size_t DesignRows(FilterScratch& s, size_t n, const EffectLane* frequency, const EffectLane* q,
                                   const EffectLane* gain, const FilterPassSettings& settings) {
  const double top = kFilterHighestShare * settings.sampleRate;
  double hzConstant = 0.0, qConstant = 0.0, gainConstant = 0.0;
  const bool hzList = ListLane(frequency, n, 0.0, s.hz, hzConstant, s.slopes);
  const bool qList = ListLane(q, n, 0.1, s.q, qConstant, s.slopes);
  const bool gainList = ListLane(gain, n, -24.0, s.gain, gainConstant, s.slopes);
  if (frequency != nullptr) {
    if (hzList) {
      settings.axis.PositionsToHz(s.hz);
    } else {
      // A walk over equal positions gives its first value throughout.
      hzConstant = settings.axis.PositionToHz(hzConstant);
    }
  }
  // The lists' data on the stack: the rows written cannot alias them.
  const double* const hzData = s.hz.data();
  const double* const qData = s.q.data();
  const double* const gainData = s.gain.data();
  const auto hzAt = [&](size_t i) { return hzList ? hzData[i] : hzConstant; };
  const auto qAt = [&](size_t i) { return qList ? qData[i] : qConstant; };
  const auto gainAt = [&](size_t i) { return gainList ? gainData[i] : gainConstant; };
  const size_t rows = hzList || qList || gainList ? n : std::min<size_t>(n, 1);
  s.rowList.resize(rows);
  // The angle moves a little from row to row: its sine and cosine are walked
  // (within 1e-14 of the library's), one step for each row that differs
  // from the one before. The angles before and the sections after the walk
  // are formed two rows at a time, by the arithmetic of Angle and
  // DesignAtAngle (the same numbers); the peak and the shelves, which take
  // a power per row, are designed one at a time.
  using PolyMath::Pair;
  const FilterType type = static_cast<FilterType>(std::clamp(settings.type, 0, kFilterTypeCount - 1));
  const bool pairs = type == FilterType::LowPass || type == FilterType::HighPass || type == FilterType::BandPass ||
                     type == FilterType::Notch;
  constexpr size_t kBlock = 64;
  double cw[kBlock], sw[kBlock];
  PolyMath::SinCosWalk angle;
  bool uniform = true;
  double sine = 0.0, cosine = 1.0;
  const auto load = [](bool list, const double* values, double constant, size_t i) {
    return list ? PolyMath::LoadPair(values + i) : Pair{constant, constant};
  };
  for (size_t first = 0; first < rows; first += kBlock) {
    const size_t m = std::min(kBlock, rows - first);
    size_t k = 0;
    for (; k + 2 <= m; k += 2) {
      const Pair hz = load(hzList, hzData, hzConstant, first + k);
      PolyMath::StorePair(sw + k,
                          6.283185307179586 * PolyMath::Select(top < hz, Pair{top, top}, hz) / settings.sampleRate);
    }
    for (; k < m; ++k) sw[k] = FilterBiquad::Angle(settings.sampleRate, std::min(hzAt(first + k), top));
    for (k = 0; k < m; ++k) {
      const size_t i = first + k;
      if (i == 0 || hzAt(i) != hzAt(i - 1) || qAt(i) != qAt(i - 1) || gainAt(i) != gainAt(i - 1)) {
        if (i != 0) uniform = false;
        angle.Next(sw[k], sine, cosine);
      }
      cw[k] = cosine;
      sw[k] = sine;
    }
    FilterScratch::Row* out = s.rowList.data() + first;
    k = 0;
    if (pairs) {
      for (; k + 2 <= m; k += 2) {
        const Pair c = PolyMath::LoadPair(cw + k), sn = PolyMath::LoadPair(sw + k);
        const Pair alpha = sn / (2.0 * load(qList, qData, qConstant, first + k));
        Pair nb0, nb1, nb2;
        if (type == FilterType::LowPass) {
          nb0 = (1.0 - c) / 2.0, nb1 = 1.0 - c, nb2 = (1.0 - c) / 2.0;
        } else if (type == FilterType::HighPass) {
          nb0 = (1.0 + c) / 2.0, nb1 = -(1.0 + c), nb2 = (1.0 + c) / 2.0;
        } else if (type == FilterType::BandPass) {
          nb0 = alpha, nb1 = Pair{0.0, 0.0}, nb2 = -alpha;
        } else {
          nb0 = Pair{1.0, 1.0}, nb1 = -2.0 * c, nb2 = Pair{1.0, 1.0};
        }
        const Pair na0 = 1.0 + alpha, na1 = -2.0 * c, na2 = 1.0 - alpha;
        const Pair perA0 = 1.0 / na0;
        const Pair a1 = na1 * perA0, a2 = na2 * perA0, b0 = nb0 * perA0, b1 = nb1 * perA0, b2 = nb2 * perA0;
        for (int lane = 0; lane < 2; ++lane) out[k + lane] = {b0[lane], b1[lane], b2[lane], a1[lane], a2[lane]};
      }
    }
    FilterBiquad section;
    for (; k < m; ++k) {
      section.DesignAtAngle(settings.type, cw[k], sw[k], qAt(first + k), gainAt(first + k));
      out[k] = {section.b0, section.b1, section.b2, section.a1, section.a2};
    }
  }
  // When every row equals the first, only that one is kept.
  if (!uniform || rows <= 1) return rows;
  s.rowList.resize(1);
  return 1;
}

// One pass over one or two channels, forwards or backwards; `step` is 1 when
// every sample has its own row, 0 when all share row 0.
void RunFilterPass(std::vector<double>& left, std::vector<double>* right, const FilterScratch& c, size_t step,
                   bool forward) {
  const size_t n = left.size();
  double l1 = 0.0, l2 = 0.0, r1 = 0.0, r2 = 0.0;
  for (size_t k = 0; k < n; ++k) {
    const size_t i = forward ? k : n - 1 - k;
    const FilterScratch::Row& r = c.rowList[i * step];
    const double b0 = r.b0, b1 = r.b1, b2 = r.b2, a1 = r.a1, a2 = r.a2;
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

// Everything the rows depend on, as numbers: the length, the settings and
// each lane (missing, constant with its value, or its range and table).
void DesignKey(std::vector<double>& key, size_t n, const EffectLane* frequency, const EffectLane* q,
               const EffectLane* gain, const FilterPassSettings& settings) {
  key.assign({static_cast<double>(n), static_cast<double>(settings.type), settings.sampleRate, settings.axis.a4,
              settings.axis.firstNote, settings.axis.lastNote});
  for (const EffectLane* lane : {frequency, q, gain}) {
    if (lane == nullptr) {
      key.push_back(0.0);
    } else if (lane->Constant()) {
      key.insert(key.end(), {1.0, lane->value});
    } else if (lane->tableVersion != 0) {
      // The table stands for its values: the same table at the same
      // version holds the same heights.
      key.insert(key.end(), {3.0, lane->low, lane->high, static_cast<double>(lane->table->size()),
                             std::bit_cast<double>(lane->tableVersion),
                             std::bit_cast<double>(reinterpret_cast<uintptr_t>(lane->table))});
    } else {
      key.insert(key.end(), {2.0, lane->low, lane->high, static_cast<double>(lane->table->size())});
      key.insert(key.end(), lane->table->begin(), lane->table->end());
    }
  }
}

bool SameKey(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

}  // namespace

void FilterLaneValues(const EffectLane* lane, size_t n, double fallback, std::vector<double>& values) {
  LaneValues lister(lane, n, fallback);
  values.resize(n);
  for (double& value : values) value = lister.Next();
}

void FilterChannels(std::vector<double>& left, std::vector<double>& right, size_t n, const EffectLane* frequency,
                    const EffectLane* q, const EffectLane* gain, const FilterPassSettings& settings,
                    FilterScratch& scratch) {
  left.resize(n, 0.0);
  right.resize(n, 0.0);
  if (settings.order <= 0 || n == 0) return;
  DesignKey(scratch.nextKey, n, frequency, q, gain, settings);
  if (!scratch.designed || !SameKey(scratch.key, scratch.nextKey)) {
    scratch.rows = DesignRows(scratch, n, frequency, q, gain, settings);
    scratch.key.swap(scratch.nextKey);
    scratch.designed = true;
  }
  const size_t step = scratch.rows == n && n > 1 ? 1 : 0;
  const bool mono = IdenticalChannels(left, right);
  std::vector<double>* second = mono ? nullptr : &right;
  for (int pass = 0; pass < settings.order; ++pass) RunFilterPass(left, second, scratch, step, true);
  for (int pass = 0; pass < settings.order; ++pass) RunFilterPass(left, second, scratch, step, false);
  if (mono) right = left;
}

}  // namespace VELMOR
