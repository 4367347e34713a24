// Pitch from half cycles and the tail hold. Thread: any.
#include "samples/PitchCurve.h"

#include <algorithm>
#include <cmath>

#include "samples/AnalysisMath.h"

namespace VELMOR::SampleAnalysis {
namespace {

struct Knot {
  double time;
  double value;
  double upper;
  double lower;
};

std::vector<Knot> MakeKnots(const std::vector<HalfCycle>& hc) {
  const size_t n = hc.size();
  std::vector<Knot> knots(n + 1);
  // The first and last knots have upper and lower equal to their value, so the correction in
  // PitchFromHalfCycles leaves both ends of the curve unchanged.
  knots[0] = {hc[0].Start, hc[0].Frequency, hc[0].Frequency, hc[0].Frequency};
  for (size_t k = 1; k < n; ++k) {
    const double before = hc[k - 1].Frequency, after = hc[k].Frequency;
    // Between half cycles of 100 and 80 Hz the knot is 90, with 100 and 80 as the limits it may be
    // moved towards.
    knots[k] = {hc[k - 1].End, (before + after) / 2.0, std::max(before, after), std::min(before, after)};
  }
  knots[n] = {hc[n - 1].End, hc[n - 1].Frequency, hc[n - 1].Frequency, hc[n - 1].Frequency};
  return knots;
}

double Slope(const Knot& a, const Knot& b) {
  // Knots at practically the same time count as flat, which avoids dividing by almost nothing.
  return b.time - a.time <= 1e-9 ? 0.0 : (b.value - a.value) / (b.time - a.time);
}

// 0, every inner knot where the slope changes sign, and n.
std::vector<size_t> SegmentBounds(const std::vector<Knot>& knots) {
  const size_t n = knots.size() - 1;
  std::vector<size_t> bounds{0};
  for (size_t k = 1; k < n; ++k) {
    const double before = Slope(knots[k - 1], knots[k]);
    const double after = Slope(knots[k], knots[k + 1]);
    // A flat stretch is no turning point: rising, level, then falling adds no bound, because
    // neither pair of slopes has opposite signs.
    if ((before > 0.0 && after < 0.0) || (before < 0.0 && after > 0.0)) bounds.push_back(k);
  }
  if (bounds.back() != n) bounds.push_back(n);
  return bounds;
}

}  // namespace

TimePoints PitchFromHalfCycles(const std::vector<HalfCycle>& hc) {
  const std::vector<Knot> knots = MakeKnots(hc);
  TimePoints pitch;
  pitch.reserve(knots.size());
  for (const Knot& k : knots) pitch.emplace_back(k.time, k.value);

  const std::vector<size_t> bounds = SegmentBounds(knots);
  for (size_t s = 0; s + 1 < bounds.size(); ++s) {
    const size_t a = bounds[s], b = bounds[s + 1];
    double counted = 0.0;  // half a cycle per half cycle
    for (size_t h = a; h < b; ++h) counted += (hc[h].End - hc[h].Start) * hc[h].Frequency;
    TimePoints segment, correction;
    for (size_t k = a; k <= b; ++k) segment.emplace_back(knots[k].time, knots[k].value);
    // Cycles the curve lacks over this segment; negative when it has too many.
    const double d = counted - Area(segment);
    if (std::abs(d) < 1e-9) continue;
    for (size_t k = a; k <= b; ++k) {
      // Moving towards the upper limit when cycles are missing, and the lower one otherwise, gives
      // room the same sign as d, so g is not negative.
      correction.emplace_back(knots[k].time, (d > 0.0 ? knots[k].upper : knots[k].lower) - knots[k].value);
    }
    const double room = Area(correction);
    // With equal frequencies throughout there is nowhere to move, and the division below would
    // have no usable divisor.
    if (std::abs(room) <= 1e-9) continue;
    // The share of the possible movement that is needed: d = 0.02 and room = 0.05 give 0.4,
    // lifting a knot from 90 towards 100 to 94. When the limits leave too little room, g stops at
    // 1 and part of the difference remains.
    const double g = std::clamp(d / room, 0.0, 1.0);
    for (size_t k = a; k <= b; ++k) pitch[k].second += g * correction[k - a].second;
  }
  return pitch;
}

void HoldTail(TimePoints& pitch, std::vector<HalfCycle>& halfCycles, const TimePoints& envelope, double tailDb,
              double endTime, double rate) {
  if (pitch.empty() || envelope.empty()) return;
  // -30 dB becomes a level of about 0.0316.
  const double level = std::pow(10.0, tailDb / 20.0);
  // Searching from the back finds the last loud point, so an earlier dip below the level does not
  // start the hold.
  auto held = std::find_if(pitch.rbegin(), pitch.rend(), [&](const TimePoint& p) { return Interpolate(envelope, p.first) > level; });
  if (held == pitch.rend()) return;
  const double th = held->first;
  if (th >= pitch.back().first - 1.0 / rate) return;

  const double v = Interpolate(pitch, th);
  TimePoints kept;
  for (const TimePoint& p : pitch) {
    if (p.first <= th) kept.push_back(p);
  }
  if (kept.empty() || th > kept.back().first) kept.emplace_back(th, v);
  // Repeating v at endTime makes the tail flat. An endTime at or before th is skipped, which keeps
  // the points sorted by time.
  if (endTime > th) kept.emplace_back(endTime, v);
  pitch = std::move(kept);
  // A half cycle that began before th stays, even if it ends after it.
  std::erase_if(halfCycles, [&](const HalfCycle& h) { return h.Start >= th; });
}

}  // namespace VELMOR::SampleAnalysis
