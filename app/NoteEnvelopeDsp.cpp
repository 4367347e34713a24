// The note envelope's audio part.
// Thread: audio (Trigger, NoteOff, GetValue); any (setters).
#include "app/NoteEnvelopeDsp.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "render/BezierEvaluation.h"

namespace VELMOR {

namespace {

// Produces one envelope level per sample by reading a Bezier curve at a place chosen by the time
// since the note began. The setters only store targets; GetValue follows them with smoothed copies
// and places the curve again when one of those has moved. Trigger restarts the clock and jumps to
// the targets, and NoteOff marks where the release begins. From there GetValue blends from the
// last held level into the release segment.
double Clamp01(double v) noexcept { return std::clamp(v, 0.0, 1.0); }

// The values index mPoints, so their order must match the tables in the constructor.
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
  // The handles must be filled before SetADSR below, which copies them into the targets.
  for (auto& h : mHandles) h.store(0.5, std::memory_order_relaxed);
  for (auto& s : mSmooth) {
    s.SetRange(0.0, 1.0);
    s.SetTime(kSmoothingMs);
    s.threshold = 1e-9;
  }
  // Trigger comes after SetADSR so that the smoothers start on these targets and not on zero.
  SetADSR(0.0, 0.0, 1.0, 0.0);
  Trigger();
}

// The exponent gives short times more of the range: position 0.5 is about 633 ms, not 2000, and 1
// is 4000 ms.
double NoteEnvelopeDsp::StageMs(double position) noexcept {
  return std::pow(Clamp01(position), kTimeExponent) * kLongestMs;
}

// Stored only; the curve does not see new handles until the next SetADSR copies them into the
// targets.
void NoteEnvelopeDsp::SetHandles(const std::array<double, 6>& handles) noexcept {
  for (size_t i = 0; i < 6; ++i) mHandles[i].store(handles[i], std::memory_order_relaxed);
}

// Lays the stages end to end along x. With a, d and r at 0.5 the peak lies at 1/6, the decay end
// at 1/3, the sustain end at 1/2 and the release end at 2/3. The sustain end is always one span
// after the attack, whatever the decay.
void NoteEnvelopeDsp::SetADSR(double a, double d, double s, double r) noexcept {
  const double g = kGap;
  const double A = kSpan * a;
  const double Dmax = A + kSpan;
  const double D = A + d * kSpan;
  const double R = Dmax + r * kSpan;
  // This pass pushes points right to keep the gap: zero attack and decay give 1e-6 and 2e-6. After
  // the clamp to 1, the minimums below push back left from the release end.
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

// Smoothers jump to their targets, so a note does not begin with a glide left over from the last
// one. The on flag is taken only here, so switching during a note cannot make its level jump.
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
  // This is the time of the last computed sample, so the release starts there and not at a
  // wall-clock time.
  mReleaseStartMs = mElapsedMs;
  mGate = false;
}

// Repeats the gap rules of SetADSR because each value glides on its own and neighbours can come
// too close on the way. The sustain end is set first, since points are then limited from right to
// left.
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

// The exact comparison is enough, as a held sustain passes the identical x. GetValue clears the
// cache whenever it places the curve.
double NoteEnvelopeDsp::CurveAt(double x) noexcept {
  // A held sustain reads one place of an unchanged curve sample after sample.
  if (mCurveAtValid && x == mCurveAtX) return mCurveAtValue;
  mCurveAtX = x;
  mCurveAtValue = BezierEvaluation::GetValueAt(x, &mPoints, false);
  mCurveAtValid = true;
  return mCurveAtValue;
}

double NoteEnvelopeDsp::GetValue(double rate) noexcept {
  // Written as a negation so that a NaN rate also returns 0. Neither early return advances the
  // clock or the smoothers.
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
  const BezierSplinePoint& peak = *mPoints[kPeak];
  const BezierSplinePoint& decayEnd = *mPoints[kDecayEnd];
  const BezierSplinePoint& sustainEnd = *mPoints[kSustainEnd];
  const BezierSplinePoint& releaseEnd = *mPoints[kReleaseEnd];
  if (moved) {
    Place(mPlacedFrom.data());
    // Recovers the stage settings from the placed points: a peak at 1/6 gives 0.5, hence 633 ms. A
    // zero decay width is caught before the division.
    const double fa = peak.xperc / kSpan;
    const double fd = sustainEnd.xperc == peak.xperc
                          ? 0.0
                          : (decayEnd.xperc - peak.xperc) / (sustainEnd.xperc - peak.xperc);
    const double fr = (releaseEnd.xperc - sustainEnd.xperc) / kSpan;
    mTa = StageMs(fa);
    mTd = StageMs(fd);
    mTr = StageMs(fr);
    mPlaced = true;
    mCurveAtValid = false;
  }
  const double Ta = mTa;
  const double Td = mTd;
  const double Tr = mTr;

  // Computed from the sample count rather than summed up, so rounding errors do not build up over
  // a long note.
  const double t = static_cast<double>(mSamples) / rate * 1000.0;
  mElapsedMs = t;
  double value = 0.0;
  if (mGate) {
    double x;
    if (Ta > t) {
      const double u = Ta <= 0.0 ? 1.0 : Clamp01(t / Ta);
      x = peak.xperc * u;
    } else {
      // Once the decay is over u stays at 1, which holds x at the decay end; that is the sustain.
      const double u = Td <= 0.0 ? 1.0 : Clamp01((t - Ta) / Td);
      x = peak.xperc + (decayEnd.xperc - peak.xperc) * u;
    }
    x = std::clamp(x, 0.0, decayEnd.xperc);
    value = CurveAt(x);
    mHeld = value;
  } else {
    const double b = Tr == 0.0 ? 0.0 : Clamp01((t - mReleaseStartMs) / Tr);
    // A release shorter than 1 ms goes straight to zero and leaves the softening to the
    // falling-edge filter below.
    if (Tr < 1.0 || b >= 1.0) {
      value = 0.0;
    } else {
      double x = sustainEnd.xperc + (releaseEnd.xperc - sustainEnd.xperc) * b;
      x = std::clamp(x, sustainEnd.xperc, releaseEnd.xperc);
      const double c = CurveAt(x);
      // A smooth weight with flat ends: 0 at b = 0, about 0.16 at 0.25 and 0.5 at 0.5. The release
      // therefore starts exactly at mHeld, even when the note ends during its attack.
      const double w = (3.0 - 2.0 * b) * b * b;
      value = (1.0 - w) * mHeld + w * c;
    }
  }
  // Stops at the largest int instead of overflowing, which would be undefined.
  if (mSamples < 0x7fffffff) ++mSamples;

  double y = Clamp01(value);
  if (rate != mFallRate) {  // the falling-edge coefficient, once per rate
    mFallRate = rate;
    mFallQ = std::exp(-1.0 / (rate * kFallMs / 1000.0));
  }
  const double q = mFallQ;
  // Only falls are smoothed; rises pass at once. At 48000 Hz, 0.5 ms is 24 samples, so q is about
  // 0.96.
  if (mPrevious > y) y = y * (1.0 - q) + mPrevious * q;
  mPrevious = y;

  // Runs after the level is computed, so a note's first sample uses exactly the values Trigger
  // set.
  for (size_t i = 0; i < mSmooth.size(); ++i) {
    mSmooth[i].SetTarget(mTargets[i].load(std::memory_order_relaxed));
    mSmooth[i].Process(rate);
  }
  return y;
}

}  // namespace VELMOR
