// The note envelope's curve, knobs and their sync.
// Thread: ui.
#include "core/NoteEnvelopeModel.h"

#include <algorithm>
#include <cmath>

#include "core/NoteEnvelopeDsp.h"
#include "foundation/StringUtils.h"

namespace VELMOR {

namespace {

double ClampToUnit(double v) { return std::clamp(v, 0.0, 1.0); }

// A knob's percent read from a curve position, kept to 1e-9 %: positions
// written as text and read back land a few ulps off, and the host must see
// the value it saved (10, not 9.999999999999998).
double Percent(double normalized) { return std::round(ClampToUnit(normalized) * 1e11) / 1e9; }

}  // namespace

// BuildPoints already places the curve from the default knobs. SyncAll then hands the handles and
// knob values to the audio part, if there is one, without telling the host.
NoteEnvelopeModel::NoteEnvelopeModel(NoteEnvelopeDsp* dsp) : mDsp(dsp) {
  Curve.Name = "PointChain";
  BuildPoints();
  SyncAll(false);
}

void NoteEnvelopeModel::BuildPoints() {
  Curve.ForgetAllPoints();
  Curve.Points.clear();
  struct P {
    double x, y;
    bool fixedX, fixedY;
    int tag;
  };
  // For the tagged points the x values here are only provisional: KnobsToCurve overwrites them,
  // along with the heights of decay end and sustain end. What stays is the start at (0, 0), the
  // peak height 1 and the release height 0.
  const P points[] = {{0.0, 0.0, true, true, -1},
                      {0.1, 1.0, false, true, kAttack},
                      {0.3, 0.6, false, false, kDecay},
                      {0.6, 0.6, true, false, kSustain},
                      {0.8, 0.0, false, true, kRelease}};
  for (const P& p : points) {
    std::vector<double> numbers;
    // The start point gets no number, so PointOfTag cannot match it and a sync for it changes no
    // knob.
    if (p.tag >= 0) numbers.push_back(p.tag);
    Curve.AddPoint(p.x, p.y, 0.5, 0.5, p.fixedX, p.fixedY, p.tag >= 0, {}, numbers, false);
  }
  Curve.OrderPoints(false);
  KnobsToCurve();
}

BezierSplinePoint* NoteEnvelopeModel::PointOfTag(int tag) {
  // The finite test has to come before the cast, because converting NaN or infinity to int is
  // undefined.
  for (const auto& p : Curve.Points)
    if (p && !p->dblattri.empty() && std::isfinite(p->dblattri[0]) && static_cast<int>(p->dblattri[0]) == tag)
      return p.get();
  return nullptr;
}

void NoteEnvelopeModel::KnobsToCurve() {
  BezierSplinePoint* peak = PointOfTag(kAttack);
  BezierSplinePoint* decayEnd = PointOfTag(kDecay);
  BezierSplinePoint* sustainEnd = PointOfTag(kSustain);
  BezierSplinePoint* releaseEnd = PointOfTag(kRelease);
  if (!peak || !decayEnd || !sustainEnd || !releaseEnd) return;
  const double s = kGap;
  const double nA = ClampToUnit(Knobs[kAttack] / 100.0), nD = ClampToUnit(Knobs[kDecay] / 100.0);
  const double nS = ClampToUnit(Knobs[kSustain] / 100.0), nR = ClampToUnit(Knobs[kRelease] / 100.0);
  // Each point is placed from the one before, so the order of these four lines matters. The lower
  // limits keep points at least kGap apart when a knob is 0; the upper limits leave room for the
  // points still to come. Defaults 10, 50, 80, 20 give x = 0.0333, 0.2, 0.3667, 0.4333.
  peak->xperc = std::min(std::max(kSpan * nA, s), 1.0 - 3 * s);
  decayEnd->xperc = std::min(std::max(peak->xperc + nD * kSpan, peak->xperc + s), 1.0 - 2 * s);
  sustainEnd->xperc = std::min(std::max(peak->xperc + kSpan, decayEnd->xperc + s), 1.0 - s);
  releaseEnd->xperc = std::min(std::max(sustainEnd->xperc + nR * kSpan, sustainEnd->xperc + s), 1.0);
  decayEnd->yperc = nS;
  sustainEnd->yperc = nS;
}

// Only the tag of the given point is used; positions are read from the curve's current points, so
// a pointer to a replaced point still selects the right stage while it is alive.
void NoteEnvelopeModel::PointToKnobs(BezierSplinePoint* point, bool moveFollowers) {
  if (point == nullptr || point->dblattri.empty() || !std::isfinite(point->dblattri[0])) return;
  BezierSplinePoint* peak = PointOfTag(kAttack);
  BezierSplinePoint* decayEnd = PointOfTag(kDecay);
  BezierSplinePoint* sustainEnd = PointOfTag(kSustain);
  BezierSplinePoint* releaseEnd = PointOfTag(kRelease);
  if (!peak || !decayEnd || !sustainEnd || !releaseEnd) return;
  const double s = kGap;
  switch (static_cast<int>(point->dblattri[0])) {
    case kAttack: {
      peak->xperc = ClampToUnit(std::min(std::max(peak->xperc, s), kSpan));
      Knobs[kAttack] = Percent(kSpan == 0.0 ? 0.0 : peak->xperc / kSpan);
      if (!moveFollowers) break;
      // The curve after the peak moves with it.
      const double nD = ClampToUnit(Knobs[kDecay] / 100.0), nR = ClampToUnit(Knobs[kRelease] / 100.0);
      // Decay and release keep their knob values, so the segments keep their lengths. With decay
      // 50 and release 20, a peak dragged to 0.2 puts the followers at 0.3667, 0.5333 and 0.6.
      decayEnd->xperc = std::min(std::max(peak->xperc + nD * kSpan, peak->xperc + s), 1.0 - 2 * s);
      sustainEnd->xperc = std::min(std::max(peak->xperc + kSpan, decayEnd->xperc + s), 1.0 - s);
      releaseEnd->xperc = std::min(std::max(sustainEnd->xperc + nR * kSpan, sustainEnd->xperc + s), 1.0);
      break;
    }
    case kDecay: {
      decayEnd->xperc = ClampToUnit(std::min(std::max(decayEnd->xperc, peak->xperc + s), sustainEnd->xperc - s));
      decayEnd->yperc = ClampToUnit(decayEnd->yperc);
      // Both ends of the sustain share one height, whichever of the two was moved.
      sustainEnd->yperc = decayEnd->yperc;
      // The x that counts as 100 % decay: one kSpan after the peak, or the sustain end if that is
      // nearer. With the peak at 0.0333, e is 0.3667 and a decay end at 0.2 reads as 50 %. The
      // test below avoids dividing by an empty range.
      const double e = std::min(sustainEnd->xperc, std::max(peak->xperc + kSpan, peak->xperc + s));
      const double n =
          (e <= peak->xperc + s || e == peak->xperc) ? 0.0 : (decayEnd->xperc - peak->xperc) / (e - peak->xperc);
      Knobs[kDecay] = Percent(n);
      Knobs[kSustain] = Percent(decayEnd->yperc);
      break;
    }
    case kSustain:
      sustainEnd->yperc = ClampToUnit(sustainEnd->yperc);
      decayEnd->yperc = sustainEnd->yperc;
      Knobs[kSustain] = Percent(sustainEnd->yperc);
      break;
    case kRelease: {
      releaseEnd->xperc = ClampToUnit(std::max(releaseEnd->xperc, sustainEnd->xperc + s));
      // The x that counts as 100 % release. A release end beyond it stays where it is, while
      // Percent holds the knob at 100.
      const double r = std::min(1.0, std::max(sustainEnd->xperc + kSpan, sustainEnd->xperc + s));
      const double n = (r <= sustainEnd->xperc + s || r == sustainEnd->xperc)
                           ? 0.0
                           : (releaseEnd->xperc - sustainEnd->xperc) / (r - sustainEnd->xperc);
      Knobs[kRelease] = Percent(n);
      break;
    }
    default:
      break;
  }
}

void NoteEnvelopeModel::Sync(bool knobsToCurve, bool pointToKnobs, bool tellHost, BezierSplinePoint* point,
                             bool moveFollowers) {
  if (mSyncing) return;  // a sync asked for while one runs is dropped
  // Covers the TellHost call below: a hook that calls straight back into HostChanged or SetKnob
  // still writes its knob, but its nested Sync returns at once instead of recursing.
  mSyncing = true;
  // A curve without its tagged points has no shape: rebuild it from the knobs.
  if (!PointOfTag(kAttack) || !PointOfTag(kDecay) || !PointOfTag(kSustain) || !PointOfTag(kRelease) ||
      Curve.Points.empty()) {
    BuildPoints();
    // The point belonged to the replaced curve. Null makes the steps below skip reading it back
    // and telling the host.
    point = nullptr;
  }
  // Knobs go first, so when both directions are asked for, the read-back sees the newly placed
  // points.
  if (knobsToCurve) KnobsToCurve();
  if (pointToKnobs) PointToKnobs(point, moveFollowers);
  if (tellHost && point != nullptr && !point->dblattri.empty() && std::isfinite(point->dblattri[0])) {
    const int tag = static_cast<int>(point->dblattri[0]);
    if (tag >= kAttack && tag <= kRelease) TellHost(2 + tag, ClampToUnit(Knobs[static_cast<size_t>(tag)] / 100.0));
  }
  if (mDsp != nullptr) {
    // A segment's handle is stored on the point it starts from: start for attack, peak for decay,
    // sustain end for release. The first point in the list must therefore be the start.
    const BezierSplinePoint& start = *Curve.Points.front();
    const BezierSplinePoint& peak = *PointOfTag(kAttack);
    const BezierSplinePoint& sustainEnd = *PointOfTag(kSustain);
    mDsp->SetHandles({start.bxp, start.byp, peak.bxp, peak.byp, sustainEnd.bxp, sustainEnd.byp});
    mDsp->SetADSR(Knobs[kAttack] / 100.0, Knobs[kDecay] / 100.0, Knobs[kSustain] / 100.0, Knobs[kRelease] / 100.0);
  }
  Curve.Changed = true;
  mSyncing = false;
}

void NoteEnvelopeModel::SetKnob(int stage, double percent) {
  if (stage < kAttack || stage > kRelease || !std::isfinite(percent)) return;
  Knobs[static_cast<size_t>(stage)] = std::clamp(percent, 0.0, 100.0);
  Sync(true, false, true, PointOfTag(stage));
}

// The knobs must not be applied first, or their old values would put the moved point back.
void NoteEnvelopeModel::PointMoved(BezierSplinePoint* point) { Sync(false, true, true, point); }

void NoteEnvelopeModel::HandlesChanged() { Sync(false, false, false, nullptr); }

void NoteEnvelopeModel::HostChanged(int stage, double normalized) {
  if (stage < kAttack || stage > kRelease || !std::isfinite(normalized)) return;
  Knobs[static_cast<size_t>(stage)] = ClampToUnit(normalized) * 100.0;
  // The host is not told, since the value came from it.
  Sync(true, true, false, PointOfTag(stage));
}

void NoteEnvelopeModel::SyncAll(bool tellHost) {
  // Copies: a rebuild inside a sync replaces the points.
  const SplinePointList points = Curve.Points;
  for (const auto& p : points) Sync(true, true, tellHost, p.get());
}

void NoteEnvelopeModel::SetOn(bool on) {
  mOn = on;
  if (mDsp != nullptr) mDsp->SetOn(on);
}

// The knobs are not written; loading derives them from the curve's positions.
std::string NoteEnvelopeModel::StateToString() const {
  return Tag("BezierChain", Curve.ChainToString()) + Tag("IsOn", BoolToString(mOn));
}

// A null item switches the envelope off but leaves curve and knobs as they were.
void NoteEnvelopeModel::StringToState(const StorageItem* item, std::string_view text) {
  if (item == nullptr) {
    SetOn(false);
    return;
  }
  if (const StorageItem* curve = item->Find("BezierChain")) {
    if (Curve.StringToChain(curve->GetContent(text), true, false)) {
      // Knobs, host and audio part follow the loaded curve, which keeps its
      // positions (read back, it writes the same text); without its tagged
      // points it is rebuilt from the knobs instead.
      const SplinePointList points = Curve.Points;
      for (const auto& p : points) Sync(false, true, true, p.get(), false);
      // With no points the loop above never ran, so this one call triggers the rebuild from the
      // knobs.
      if (points.empty()) Sync(true, false, false, nullptr);
    }
  }
  if (const StorageItem* on = item->Find("IsOn")) {
    // NaN stands for an unreadable value and leaves the switch unchanged, as a missing element
    // does.
    const double v = on->GetFiniteDouble(text, std::nan(""));
    if (!std::isnan(v)) SetOn(v != 0.0);
  }
}

}  // namespace VELMOR
