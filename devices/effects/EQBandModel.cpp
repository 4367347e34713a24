// Thread: ui for the shown editor's model; a processing copy as EQBandModel.h says.
#include "devices/effects/EQBandModel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace VELMOR::EQMath {

namespace {

// Keeps each band's point, its six numbers and its filter record in step. The chain's hooks
// prepare the numbers of an added, moved or loaded point and pass it to UpdateFilterMod, which
// settles frequency, order, gain and Q in turn and then rebuilds the record. GetResponseAt
// multiplies the magnitudes of those records, and UpdateResponse samples it across the keyboard.
// The hooks only set ResponseDirty, while AddFilter samples at once. Points hold plain pointers to
// their filters; Filters holds the ownership.
struct HandleCurve
{
  int order;
  double m, o, r;
};

// Q = m / (o e^(r h) + 1) for a handle height h in dB.
constexpr HandleCurve kHandleCurves[] = {
  {1, 2.134e7, 2.142e7, -0.23},   {2, 1367.0, 1410.0, -0.1163},     {4, -57.8, -70.42, -0.0555},
  {6, -21.79, -28.75, -0.03592},  {8, -12.94, -17.97, -0.02619},    {12, -2.331, -4.153, -0.01338},
  {16, -1.121, -2.54, -0.007934},
};

const HandleCurve& CurveFor(int order)
{
  const HandleCurve* best = &kHandleCurves[0];
  // The strict comparison keeps the earlier entry on a tie, so the table must stay in ascending
  // order: order 3 is one away from both 2 and 4 and takes the curve of 2.
  for (const auto& c : kHandleCurves)
    if (std::abs(c.order - order) < std::abs(best->order - order))
      best = &c;
  return *best;
}

double Finite(double v, double fallback) { return std::isfinite(v) ? v : fallback; }

}  // namespace

// Note 9 lies at a4 / 32, 13.75 Hz for a4 = 440; note 69 is five octaves higher and gives 440 Hz.
double KeyAxis::NoteFrequency(double note) const { return a4 / 32.0 * std::pow(2.0, (note - 9.0) / 12.0); }
// The half-note shift puts a key's own pitch in the middle of its slot: with the default 132 keys,
// x = 0.5 / 132 gives note 0.
double KeyAxis::FrequencyAt(double x) const { return NoteFrequency(first + x * Keys() - 0.5); }
double KeyAxis::PositionOf(double hz) const
{
  const double n = Keys();
  return (12.0 * std::log2(hz / (a4 / 32.0)) + 9.0 - first) / n + 0.5 / n;
}
double KeyAxis::LowEdge() const { return NoteFrequency(first - 0.5); }
double KeyAxis::HighEdge() const { return NoteFrequency(last + 0.5); }

double GainAtY(double y) { return 2.0 * kMaxGainDb * (y - 0.5); }
double YForGain(double gainDb) { return 0.5 + gainDb / (2.0 * kMaxGainDb); }

double HandleToQ(int order, double handleDb)
{
  const HandleCurve& c = CurveFor(order);
  return c.m / (c.o * std::exp(c.r * handleDb) + 1.0);
}

// Solves HandleToQ's formula for the height without limiting it to the 30 dB span; the caller
// tests for a finite result and clamps it.
double QToHandle(int order, double q)
{
  const HandleCurve& c = CurveFor(order);
  return std::log((c.m / q - 1.0) / c.o) / c.r;
}

bool IsBand(const BezierSplinePoint& p) { return p.dblattri.size() >= kBandFields; }

BandFilter* BandFilterOf(const BezierSplinePoint& p) { return dynamic_cast<BandFilter*>(p.ownerptr); }

EQBandModel::EQBandModel(BezierChainModel& chain) : Chain(chain)
{
  MakeBandFilter = [] { return std::make_shared<BandFilter>(); };
}

// Needs all six numbers in place. NaN would pass through std::clamp, so each number is made finite
// first; type and order also lose their fraction, so 3.7 becomes 3.
void EQBandModel::ClampBandNumbers(BezierSplinePoint& p) const
{
  auto& d = p.dblattri;
  d[kType] = std::clamp(std::trunc(Finite(d[kType], Bell)), 0.0, static_cast<double>(Peaking));
  d[kFrequency] = std::clamp(Finite(d[kFrequency], Axis.FrequencyAt(p.xperc)), Axis.LowEdge(), Axis.HighEdge());
  d[kQ] = std::clamp(Finite(d[kQ], kDefaultQ), kMinQ, kMaxQ);
  d[kOrder] = std::clamp(std::trunc(Finite(d[kOrder], kMinOrder)), double(kMinOrder), double(kMaxOrder));
  d[kGain] = std::clamp(Finite(d[kGain], 0.0), -kMaxGainDb, kMaxGainDb);
  d[kOff] = Finite(d[kOff], 0.0);
}

// A true flag moves the point to the number; a false one, or a number that is not finite, reads
// the point instead. Order is settled before Q because the handle curve depends on it.
void EQBandModel::UpdateFilterMod(BezierSplinePoint* point, bool gainToPoint, bool frequencyToPoint, bool qToPoint)
{
  if (!point || !IsBand(*point))
    return;
  BezierSplinePoint& p = *point;
  auto& d = p.dblattri;

  // Frequency.
  if (frequencyToPoint && std::isfinite(d[kFrequency]) && d[kFrequency] > 0.0) {
    const double x = Axis.PositionOf(d[kFrequency]);
    p.xperc = std::clamp(x, 0.0, 1.0);
    // Rewritten only when x was clamped, so a frequency on the axis keeps its exact value.
    if (p.xperc != x)
      d[kFrequency] = Axis.FrequencyAt(p.xperc);
  } else {
    d[kFrequency] = Axis.FrequencyAt(p.xperc);
  }

  // Order.
  const int order = static_cast<int>(std::clamp(std::trunc(Finite(d[kOrder], kMinOrder)), double(kMinOrder), double(kMaxOrder)));
  d[kOrder] = order;

  // Gain, or the handle height.
  double h = 0.0;
  if (gainToPoint && std::isfinite(d[kGain])) {
    const double gain = std::clamp(d[kGain], -kMaxGainDb, kMaxGainDb);
    if (!p.fixedy)
      p.yperc = YForGain(gain);
    // With this model's hooks installed this runs PointMoved, which comes back here with all flags
    // false; that inner pass calls no hook, so the nesting ends there.
    Chain.OnPointMoved(point);
    Chain.Changed = true;
    h = p.fixedy ? GainAtY(p.yperc) : gain;
  } else {
    h = GainAtY(p.yperc);
  }

  // Low- and high-pass: Q follows the handle, or the handle follows Q.
  const int type = static_cast<int>(Finite(d[kType], Bell));
  if (type == LowPass || type == HighPass) {
    if (qToPoint) {
      const double q = std::clamp(Finite(d[kQ], kDefaultQ), kMinQ, kMaxQ);
      // From here h is the handle height, which kGain then stores. Order 8 with Q 0.707 gives
      // about -2.7 dB.
      const double wanted = QToHandle(order, q);
      if (std::isfinite(wanted)) {
        h = std::clamp(wanted, -kMaxGainDb, kMaxGainDb);
        if (!p.fixedy)
          p.yperc = YForGain(h);
        Chain.OnPointMoved(point);
        Chain.Changed = true;
      }
      // The hook's inner pass derives Q from the height, so the requested value is written back.
      d[kQ] = q;
    } else {
      d[kQ] = HandleToQ(order, h);
    }
    d[kQ] = std::clamp(Finite(d[kQ], kDefaultQ), kMinQ, kMaxQ);
  }
  d[kGain] = h;

  // An existing filter is kept and only its record replaced, so pointers to it stay valid.
  if (!BandFilterOf(p)) {
    auto filter = MakeBandFilter();
    p.ownerptr = filter.get();
    Filters.push_back(std::move(filter));
  }
  BandFilterOf(p)->filter = MakeFilterRecord(SampleRate, type, d[kFrequency], d[kQ], d[kGain], order);
}

double EQBandModel::GetResponseAt(double hz, bool fitMode) const
{
  double result = 1.0;
  const auto& points = Chain.Points;
  // The first and last points are the curve's ends, not bands; writing i + 1 < size also keeps an
  // empty chain from wrapping below zero.
  for (size_t i = 1; i + 1 < points.size(); ++i) {
    const BezierSplinePoint& p = *points[i];
    if (!IsBand(p) || p.dblattri[kOff] == 1.0)
      continue;
    const BandFilter* band = BandFilterOf(p);
    result *= band ? static_cast<float>(BandMagnitude(&band->filter, hz, SampleRate)) : 0.0;
    const int type = band ? band->filter.type : -1;
    // The floor acts on the running product, so point order matters: a bell of 2 followed by a
    // low-pass of 0.1 ends at 1, the reverse at 2.
    if (fitMode && (type == LowPass || type == Notch || type == HighPass) && result < 1.0)
      result = 1.0;
  }
  // The negated test also catches NaN, as from infinity times 0.
  if (!(result >= 0.0))
    return 0.0;
  return std::min(result, std::numeric_limits<double>::max());
}

void EQBandModel::UpdateResponse()
{
  const int n = std::max(ResponsePoints, 0);
  Response.resize(static_cast<size_t>(n));
  const double first = std::trunc(Axis.first);
  const double keys = std::trunc(Axis.last) + 1.0 - first;
  ResponseMax = -std::numeric_limits<double>::max();
  for (int i = 0; i < n; ++i) {
    const double d = n > 1 ? double(i) / double(n - 1) : 0.0;
    const double note = first + d * keys - 0.5;
    Response[static_cast<size_t>(i)] = GetResponseAt(Axis.NoteFrequency(note), false);
    ResponseMax = std::max(ResponseMax, Response[static_cast<size_t>(i)]);
  }
}

BezierSplinePoint* EQBandModel::AddFilter(double hz, int type, double q, double gainDb)
{
  BezierSplinePoint* p = Chain.AddPoint(Axis.PositionOf(hz), 0.5, 0.5, 0.5, false, false, true, {}, {}, false);
  if (!p)
    return nullptr;
  p->dblattri = {double(type), hz, q, 8.0, gainDb, 0.0};
  ClampBandNumbers(*p);
  // Only the gain drives the point here; the frequency is read back from x. For low- and high-pass
  // bands, gainDb acts as the handle height and decides Q.
  UpdateFilterMod(p, true, false, false);
  Chain.OrderPoints(true);
  ResponseDirty = true;
  UpdateResponse();
  return p;
}

void EQBandModel::TransposeFilters(double semitones)
{
  const double first = Axis.first;
  const double keys = Axis.Keys();
  for (const auto& sp : Chain.Points) {
    BezierSplinePoint& p = *sp;
    if (p.fixedx || !IsBand(p))
      continue;
    const double note = 12.0 * std::log2(p.dblattri[kFrequency] / (Axis.a4 / 32.0)) + 9.0 + semitones;
    p.dblattri[kFrequency] = Axis.NoteFrequency(note);
    const double x = (note - first) / keys + 0.5 / keys;
    // UpdateFilterMod derives the frequency from x again, so a band pushed past the keyboard stops
    // just inside its end.
    p.xperc = std::clamp(Finite(x, 0.5), 1e-7, 0.9999999);
    UpdateFilterMod(&p, false, false, false);
  }
  Chain.Changed = true;
}

void EQBandModel::RebuildFilters()
{
  Filters.clear();
  // Every pointer is cleared before the first update, because BandFilterOf would otherwise inspect
  // filters that the clear above may have destroyed.
  for (const auto& p : Chain.Points)
    p->ownerptr = nullptr;
  for (const auto& p : Chain.Points)
    UpdateFilterMod(p.get(), false, false, false);
  ResponseDirty = true;
}

void EQBandModel::PointAdded(BezierSplinePoint* p)
{
  if (!p)
    return;
  p->dblattri = {double(Bell), Axis.FrequencyAt(p->xperc), kDefaultQ, 1.0, 20.0 * std::log10(2.0), 0.0};
  UpdateFilterMod(p, false, false, false);
  ResponseDirty = true;
}

void EQBandModel::PointMoved(BezierSplinePoint* p)
{
  if (!p || !IsBand(*p))
    return;
  p->dblattri[kFrequency] = Axis.FrequencyAt(p->xperc);
  UpdateFilterMod(p, false, false, false);
  ResponseDirty = true;
}

void EQBandModel::PointDeleted(BezierSplinePoint* p)
{
  if (!p)
    return;
  if (BandFilter* band = BandFilterOf(*p)) {
    std::erase_if(Filters, [band](const auto& f) { return f.get() == band; });
    p->ownerptr = nullptr;
  }
  ResponseDirty = true;
}

void EQBandModel::PointsLoaded(SplinePointList* points)
{
  Filters.clear();
  if (!points)
    return;
  for (const auto& sp : *points) {
    BezierSplinePoint& p = *sp;
    p.ownerptr = nullptr;
    if (p.fixedx || p.fixedy) {
      p.dblattri.clear();
      continue;
    }
    // Missing numbers become 0, which ClampBandNumbers then lifts to the lowest Q and order.
    if (p.dblattri.size() < kBandFields)
      p.dblattri.resize(kBandFields, 0.0);
    if (!std::isfinite(p.xperc))
      p.xperc = 0.5;
    if (!std::isfinite(p.yperc))
      p.yperc = 0.5;
    ClampBandNumbers(p);
  }
  for (const auto& sp : *points)
    UpdateFilterMod(sp.get(), false, false, false);
  ResponseDirty = true;
}

void EQBandModel::InstallChainHooks()
{
  // The hooks capture this model's address, so they must not be called once it is gone.
  Chain.OnPointAdded = [this](BezierSplinePoint* p) {
    PointAdded(p);
    return p;
  };
  Chain.OnPointMoved = [this](BezierSplinePoint* p) {
    PointMoved(p);
    return p;
  };
  Chain.OnPointDeleted = [this](BezierSplinePoint* p) {
    PointDeleted(p);
    return p;
  };
  Chain.OnPointsLoaded = [this](SplinePointList* points) {
    PointsLoaded(points);
    return points;
  };
}

}  // namespace VELMOR::EQMath
