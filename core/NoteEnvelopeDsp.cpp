// The note envelope's audio part.
// Thread: audio (Trigger, NoteOff, GetValue); any (setters).
#include "core/NoteEnvelopeDsp.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "foundation/PolyMathPair.h"
#include "render/BezierEvaluation.h"

namespace VELMOR {

namespace {

double Clamp01(double v) noexcept { return std::clamp(v, 0.0, 1.0); }

// A level easing down to `value` lands on it once it is within a
// millionth of a millionth (-240 dB) of it, rather than creeping on for
// thousands of samples through numbers too small to hear (and slow to
// multiply).
double Eased(double level, double value) noexcept { return level - value < 1e-12 ? value : level; }

enum EnvelopePoint { kStart = 0, kPeak, kDecayEnd, kSustainEnd, kReleaseEnd };

}  // namespace

NoteEnvelopeDsp::NoteEnvelopeDsp() {
  // Construction positions; every handle straight (0.5, 0.5).
  const double xs[] = {0.0, 0.1, 0.3, 0.6, 0.8};
  const double ys[] = {0.0, 1.0, 0.6, 0.6, 0.0};
  for (int i = 0; i < 5; ++i) {
    auto p = std::make_shared<BezierSplinePoint>(xs[i], ys[i], 0.5, 0.5, i == kStart || i == kSustainEnd,
                                                 i != kDecayEnd && i != kSustainEnd, i != kStart);
    if (i != kStart) p->dblattri = {static_cast<double>(i - 1)};
    mPoints.push_back(std::move(p));
  }
  for (auto& h : mHandles) h.store(0.5, std::memory_order_relaxed);
  for (auto& s : mSmooth) {
    s.SetRange(0.0, 1.0);
    s.SetTime(kSmoothingMs);
    s.threshold = 1e-9;
  }
  SetADSR(0.0, 0.0, 1.0, 0.0);
  Trigger();
}

double NoteEnvelopeDsp::StageMs(double position) noexcept {
  return std::pow(Clamp01(position), kTimeExponent) * kLongestMs;
}

void NoteEnvelopeDsp::SetHandles(const std::array<double, 6>& handles) noexcept {
  for (size_t i = 0; i < 6; ++i) mHandles[i].store(handles[i], std::memory_order_relaxed);
}

void NoteEnvelopeDsp::SetADSR(double a, double d, double s, double r) noexcept {
  const double g = kGap;
  const double A = kSpan * a;
  const double Dmax = A + kSpan;
  const double D = A + d * kSpan;
  const double R = Dmax + r * kSpan;
  const double A1 = std::max(A, g);
  const double D1 = std::max(D, A1 + g);
  const double E1 = std::max(Dmax, D1 + g);
  const double R1 = std::max(R, E1 + g);
  const double E = Clamp01(E1);
  const double R2 = Clamp01(R1);
  const double S = Clamp01(s);
  const double D2 = std::min(E - g, Clamp01(D1));
  const double E2 = std::min(R2 - g, E);
  const double A2 = std::min(D2 - g, Clamp01(A1));
  const double targets[5] = {A2, D2, E2, R2, S};
  for (int i = 0; i < 5; ++i) {
    // NaN stages (a NaN argument) stay where they were.
    if (!std::isnan(targets[i])) mTargets[i].store(Clamp01(targets[i]), std::memory_order_relaxed);
  }
  for (int i = 0; i < 6; ++i)
    mTargets[5 + i].store(Clamp01(mHandles[i].load(std::memory_order_relaxed)), std::memory_order_relaxed);
}

void NoteEnvelopeDsp::Trigger() noexcept {
  mGate = true;
  mSamples = 0;
  mElapsedMs = 0.0;
  mHeld = 0.0;
  mPrevious = 0.0;
  mActiveOn = mRequestedOn.load(std::memory_order_relaxed);
  for (size_t i = 0; i < mSmooth.size(); ++i) {
    mSmooth[i].SetTarget(mTargets[i].load(std::memory_order_relaxed));
    mSmooth[i].SetValue(mSmooth[i].target);
  }
}

void NoteEnvelopeDsp::NoteOff() noexcept {
  mReleaseStartMs = mElapsedMs;
  mGate = false;
}

void NoteEnvelopeDsp::Place(const double* m) noexcept {
  const double g = kGap;
  const double a0 = std::max(m[0], g);
  const double d1 = std::max(m[1], a0 + g);
  const double e1 = std::max(m[2], d1 + g);
  const double r1 = std::max(m[3], e1 + g);
  const double E = Clamp01(e1);
  const double R = Clamp01(r1);
  const double S = Clamp01(m[4]);
  BezierSplinePoint& start = *mPoints[kStart];
  BezierSplinePoint& peak = *mPoints[kPeak];
  BezierSplinePoint& decayEnd = *mPoints[kDecayEnd];
  BezierSplinePoint& sustainEnd = *mPoints[kSustainEnd];
  BezierSplinePoint& releaseEnd = *mPoints[kReleaseEnd];
  sustainEnd.xperc = std::min(R - g, E);
  decayEnd.xperc = std::min(E - g, Clamp01(d1));
  peak.xperc = std::min(decayEnd.xperc - g, Clamp01(a0));
  releaseEnd.xperc = R;
  decayEnd.yperc = S;
  sustainEnd.yperc = S;
  start.bxp = m[5];
  start.byp = m[6];
  peak.bxp = m[7];
  peak.byp = m[8];
  sustainEnd.bxp = m[9];
  sustainEnd.byp = m[10];
}

double NoteEnvelopeDsp::CurveAt(double x) noexcept {
  // A held sustain reads one place of an unchanged curve sample after sample.
  if (mCurveAtValid && x == mCurveAtX) return mCurveAtValue;
  mCurveAtX = x;
  // BezierEvaluation::GetValueAt without corner rounding, each segment's
  // shape made once when the curve was placed.
  const double at = std::clamp(x, 0.0, 1.0);
  // The segment of the last call first: a stage walks along one segment
  // (the points are placed in order, so it is the one FindSegment finds).
  const size_t last = mPoints.size() - 1;
  const auto inside = [&](size_t s) { return mPoints[s]->xperc <= at && at < mPoints[s + 1]->xperc; };
  const int i = mSegment < last && inside(mSegment) ? static_cast<int>(mSegment)
                                                    : BezierEvaluation::FindSegment(at, false, &mPoints);
  if (i >= 0) mSegment = static_cast<size_t>(i);
  if (i < 0) {
    mCurveAtValue = mPoints.front()->yperc;
  } else if (static_cast<size_t>(i) == last) {
    mCurveAtValue = mPoints[static_cast<size_t>(i)]->yperc;
  } else {
    mCurveAtValue = mShapes[static_cast<size_t>(i)].ValueAt(at);
  }
  mCurveAtValid = true;
  return mCurveAtValue;
}

bool NoteEnvelopeDsp::GlidesSettled() const noexcept {
  // SetTarget and Process would change nothing: every target as loaded
  // (the stored targets are within 0..1 already) and every value within
  // its snap distance of it.
  for (size_t i = 0; i < mSmooth.size(); ++i) {
    const SmoothedValue& s = mSmooth[i];
    if (mTargets[i].load(std::memory_order_relaxed) != s.target || std::fabs(s.value - s.target) > s.threshold)
      return false;
  }
  return true;
}

double NoteEnvelopeDsp::StageValue(double t, bool* holds) noexcept {
  const BezierSplinePoint& peak = *mPoints[kPeak];
  const BezierSplinePoint& decayEnd = *mPoints[kDecayEnd];
  const BezierSplinePoint& sustainEnd = *mPoints[kSustainEnd];
  const BezierSplinePoint& releaseEnd = *mPoints[kReleaseEnd];
  if (mGate) {
    double x;
    if (mTa > t) {
      const double u = mTa <= 0.0 ? 1.0 : Clamp01(t / mTa);
      x = peak.xperc * u;
    } else {
      const double u = mTd <= 0.0 ? 1.0 : Clamp01((t - mTa) / mTd);
      x = peak.xperc + (decayEnd.xperc - peak.xperc) * u;
      if (holds != nullptr) *holds = u >= 1.0;  // the sustain
    }
    x = std::clamp(x, 0.0, decayEnd.xperc);
    mHeld = CurveAt(x);
    return mHeld;
  }
  const double b = mTr == 0.0 ? 0.0 : Clamp01((t - mReleaseStartMs) / mTr);
  if (mTr < 1.0 || b >= 1.0) {
    if (holds != nullptr) *holds = true;  // the silence after the release
    return 0.0;
  }
  double x = sustainEnd.xperc + (releaseEnd.xperc - sustainEnd.xperc) * b;
  x = std::clamp(x, sustainEnd.xperc, releaseEnd.xperc);
  const double c = CurveAt(x);
  const double w = (3.0 - 2.0 * b) * b * b;
  return (1.0 - w) * mHeld + w * c;
}

double NoteEnvelopeDsp::Smoothed(double y, double rate) noexcept {
  if (rate != mFallRate) {  // the falling-edge coefficient, once per rate
    mFallRate = rate;
    mFallQ = std::exp(-1.0 / (rate * kFallMs / 1000.0));
  }
  const double q = mFallQ;
  if (mPrevious > y) y = Eased(y * (1.0 - q) + mPrevious * q, y);
  mPrevious = y;
  return y;
}

double NoteEnvelopeDsp::GetValue(double rate) noexcept {
  if (!(rate > 0.0)) return 0.0;
  if (!mActiveOn) return 1.0;

  // The curve and the stage times depend only on the eleven smoothed values:
  // once the glides have settled they are placed again only when one moves.
  bool moved = !mPlaced;
  for (size_t i = 0; i < 11; ++i) {
    if (mPlacedFrom[i] != mSmooth[i].value) {
      mPlacedFrom[i] = mSmooth[i].value;
      moved = true;
    }
  }
  if (moved) {
    Place(mPlacedFrom.data());
    const BezierSplinePoint& peak = *mPoints[kPeak];
    const BezierSplinePoint& decayEnd = *mPoints[kDecayEnd];
    const BezierSplinePoint& sustainEnd = *mPoints[kSustainEnd];
    const BezierSplinePoint& releaseEnd = *mPoints[kReleaseEnd];
    const double fa = peak.xperc / kSpan;
    const double fd =
        sustainEnd.xperc == peak.xperc ? 0.0 : (decayEnd.xperc - peak.xperc) / (sustainEnd.xperc - peak.xperc);
    const double fr = (releaseEnd.xperc - sustainEnd.xperc) / kSpan;
    mTa = StageMs(fa);
    mTd = StageMs(fd);
    mTr = StageMs(fr);
    for (size_t i = 0; i < mShapes.size(); ++i)
      mShapes[i] = BezierEvaluation::SegmentShape::Of(*mPoints[i], *mPoints[i + 1]);
    mPlaced = true;
    mCurveAtValid = false;
  }

  const double t = static_cast<double>(mSamples) / rate * 1000.0;
  mElapsedMs = t;
  const double value = StageValue(t);
  if (mSamples < 0x7fffffff) ++mSamples;
  const double y = Smoothed(Clamp01(value), rate);

  if (!GlidesSettled()) {
    for (size_t i = 0; i < mSmooth.size(); ++i) {
      mSmooth[i].SetTarget(mTargets[i].load(std::memory_order_relaxed));
      mSmooth[i].Process(rate);
    }
  }
  return y;
}

int64_t NoteEnvelopeDsp::SteadyRun(double rate) const noexcept {
  if (!mActiveOn || !(rate > 0.0) || rate != mFallRate || !mPlaced || !GlidesSettled()) return 0;
  for (size_t i = 0; i < 11; ++i)
    if (mPlacedFrom[i] != mSmooth[i].value) return 0;
  return int64_t{1} << 30;
}

int NoteEnvelopeDsp::ReleaseSpan(int count, double rate, double* levels) noexcept {
  using PolyMath::Pair;
  if (levels == nullptr || mGate || mTr < 1.0 || rate != mFallRate || mSamples > 0x7fffffff - count) return 0;
  // Past the release's end the value holds: nothing to form.
  if (!(Clamp01((static_cast<double>(mSamples) / rate * 1000.0 - mReleaseStartMs) / mTr) < 1.0)) return 0;
  const BezierSplinePoint& sustainEnd = *mPoints[kSustainEnd];
  const BezierSplinePoint& releaseEnd = *mPoints[kReleaseEnd];
  const BezierEvaluation::SegmentShape& shape = mShapes[kSustainEnd];
  const double from = sustainEnd.xperc, to = releaseEnd.xperc;
  constexpr int kRun = 64;
  double t[kRun], b[kRun], c[kRun];
  int k = 0;
  while (k < count) {
    const int m = std::min(kRun, count - k);
    // StageValue's times and blends, two at a time.
    int j = 0;
    for (; j + 2 <= m; j += 2) {
      const double sample = static_cast<double>(mSamples + j);
      const Pair tj = Pair{sample, sample + 1.0} / rate * 1000.0;
      Pair bj = (tj - mReleaseStartMs) / mTr;
      bj = PolyMath::Select(bj < 0.0, Pair{0.0, 0.0}, PolyMath::Select(1.0 < bj, Pair{1.0, 1.0}, bj));
      PolyMath::StorePair(t + j, tj);
      PolyMath::StorePair(b + j, bj);
    }
    for (; j < m; ++j) {
      t[j] = static_cast<double>(mSamples + j) / rate * 1000.0;
      b[j] = Clamp01((t[j] - mReleaseStartMs) / mTr);
    }
    // From the end of the release on the value holds: the caller takes it.
    int n = 0;
    while (n < m && b[n] < 1.0) ++n;
    // The curve's place along its release segment; CurveAt reads the
    // segment's shape there (the end point itself gives its y).
    bool inside = true;
    for (j = 0; j < n; ++j) {
      const double x = std::clamp(std::clamp(from + (to - from) * b[j], from, to), 0.0, 1.0);
      inside = inside && x < to && from <= x;
      c[j] = (x - shape.startX) * shape.perWidth;
    }
    if (inside) {
      shape.curve.YAtXMany(c, c, static_cast<size_t>(n));
    } else {
      for (j = 0; j < n; ++j) c[j] = CurveAt(std::clamp(from + (to - from) * b[j], from, to));
    }
    // Smoothed's falling edge on the stack (the rate is the one its
    // coefficient was made for: SteadyRun asks that).
    const double q = mFallQ, held = mHeld;
    double previous = mPrevious;
    for (j = 0; j < n; ++j) {
      const double w = (3.0 - 2.0 * b[j]) * b[j] * b[j];
      double y = Clamp01((1.0 - w) * held + w * c[j]);
      if (previous > y) y = Eased(y * (1.0 - q) + previous * q, y);
      levels[k + j] = previous = y;
    }
    mPrevious = previous;
    if (n > 0) mElapsedMs = t[n - 1];
    mSamples += n;
    k += n;
    if (n < m) break;
  }
  return k;
}

int NoteEnvelopeDsp::SteadyValues(int count, double rate, double* levels) noexcept {
  // Along the release its span's values at once (the same values).
  int k = ReleaseSpan(count, rate, levels);
  // Along a stage: GetValue's steps but the placing and the glides, which
  // change nothing while the glides are settled.
  for (; k < count; ++k) {
    const double t = static_cast<double>(mSamples) / rate * 1000.0;
    bool holds = false;
    const double value = StageValue(t, &holds);
    if (holds) break;
    mElapsedMs = t;
    if (mSamples < 0x7fffffff) ++mSamples;
    levels[k] = Smoothed(Clamp01(value), rate);
  }
  if (k == count) return count;
  // The sustain or the silence after the release: the same stage value for
  // every sample left (taken once, at the first); the sample count moves on
  // as the calls move it.
  const int rest = count - k;
  const double first = static_cast<double>(mSamples) / rate * 1000.0;
  const double value = Clamp01(StageValue(first));
  const int64_t last = std::min<int64_t>(int64_t{mSamples} + rest - 1, 0x7fffffff);
  mSamples = static_cast<int>(std::min<int64_t>(last + 1, 0x7fffffff));
  mElapsedMs = static_cast<double>(last) / rate * 1000.0;
  // Smoothed's step with its product of the value taken once (the same
  // product every step): the previous level eases down to the value.
  const double eased = value * (1.0 - mFallQ);
  const double q = mFallQ;
  double previous = mPrevious;
  for (; k < count && previous > value; ++k) levels[k] = previous = Eased(eased + previous * q, value);
  // Nothing left to ease: the rest are the value itself.
  const int varying = k;
  if (k < count) {
    previous = value;
    // Two at a time: a held value fills most of a block.
    if (levels != nullptr) {
      const PolyMath::Pair both{value, value};
      int j = k;
      for (; j + 4 <= count; j += 4) {
        PolyMath::StorePair(levels + j, both);
        PolyMath::StorePair(levels + j + 2, both);
      }
      for (; j < count; ++j) levels[j] = value;
    }
  }
  mPrevious = previous;
  return varying;
}

}  // namespace VELMOR
