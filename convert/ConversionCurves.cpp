// Point lists to device curves. Thread: any (see ConversionCurves.h).
#include "convert/ConversionCurves.h"

#include <algorithm>
#include <cmath>

#include "render/CurveFitting.h"

namespace VELMOR {
namespace {

// Turns an x-sorted list of points into a chain of quadratic segments in three stages: the list is
// reduced to a few corners, one control point per segment is fitted to the given points it spans,
// and both ends are pinned at x 0 and 1. BuildConversionCurves runs this once for the pitch, split
// at the phase start, and once for the envelope, then adds the zero pins and crops both. A false
// from a stage travels straight up. The work is done on local models there, so a cancelled build
// hands out no half-made points.
CurvePolyline AsPolyline(const ConversionPoints& points) {
  CurvePolyline line;
  line.reserve(points.size());
  for (const auto& [x, y] : points) line.emplace_back(x, y);
  return line;
}

double Unit(double v) { return std::clamp(v, 0.0, 1.0); }

// Simplifies the points before the phase start (backwards, so that the
// start is kept) and those from it on apart, and joins them into `reduced`;
// false when the build was cancelled.
bool SimplifyAroundPhaseStart(const CurvePolyline& given, double tolerance, const CurveBuildContext& context,
                              CurvePolyline& reduced) {
  size_t split = given.size();
  for (size_t i = 0; i < given.size(); ++i) {
    // The first point within 1e-6 of the phase start is the split. Without one the whole list
    // counts as the part before it and `b` stays empty.
    if (std::fabs(given[i].real() - context.phaseStart) <= 1e-6) {
      split = i;
      break;
    }
  }
  CurvePolyline a, b;
  if (split == given.size()) {
    a = given;
  } else {
    // The + 1 puts the split point into both parts: with five points and the split at index 2, `a`
    // gets 0 to 2 and `b` gets 2 to 4.
    a.assign(given.begin(), given.begin() + static_cast<std::ptrdiff_t>(split) + 1);
    b.assign(given.begin() + static_cast<std::ptrdiff_t>(split), given.end());
  }
  std::reverse(a.begin(), a.end());
  a = SimplifyPolyline(a, tolerance);
  std::reverse(a.begin(), a.end());
  if (!b.empty()) b = SimplifyPolyline(b, tolerance);
  for (const CurvePolyline* part : {&a, &b}) {
    for (const CurveVec& p : *part) {
      // Drops the split point's second copy. It also means that of several points at the same x
      // only the first survives.
      if (!reduced.empty() && std::fabs(p.real() - reduced.back().real()) <= 1e-6) continue;
      reduced.push_back(p);
      if (context.Cancelled()) return false;
    }
  }
  return true;
}

// Adds a point for every reduced point but the last, its control point
// fitted to the given points between it and the next; false when the build
// was cancelled.
bool AddFittedPoints(BezierChainModel& chain, const CurvePolyline& given, const CurvePolyline& reduced,
                     const CurveBuildContext& context) {
  const size_t n = reduced.size();
  for (size_t i = 1; i < n; ++i) {
    const CurveVec p0 = reduced[i - 1];
    const CurveVec p1 = reduced[i];
    const double x0 = p0.real(), x1 = p1.real();
    CurvePolyline samples;
    // Both bounds are inclusive, so a given point on a shared corner counts for the segments on
    // either side of it.
    for (const CurveVec& s : given) {
      if (s.real() >= x0 && s.real() <= x1) samples.push_back(s);
    }
    const CurveVec c = FitQuadraticControlPoint(p0, p1, samples);
    // The control point is stored as fractions of the segment's box, bxp from the left and byp
    // down from the higher end. From (0.2, 0.8) to (0.6, 0.4) with the control point (0.3, 0.5),
    // bxp is 0.25 and byp is 1 - 0.1 / 0.4 = 0.75. A box without width or height gets 0.5 instead
    // of a division by almost zero.
    const double bxp = std::fabs(x1 - x0) > 1e-9 ? (c.real() - x0) / (x1 - x0) : 0.5;
    const double ymin = std::min(p0.imag(), p1.imag());
    const double ymax = std::max(p0.imag(), p1.imag());
    double byp = ymax - ymin > 1e-9 ? 1.0 - (c.imag() - ymin) / (ymax - ymin) : 0.5;
    if (byp < 0.0) byp += 1.0;
    // A NaN would pass through Unit unchanged, because its comparisons are false, so such a
    // segment adds no point.
    if (std::isfinite(x0) && std::isfinite(p0.imag()) && std::isfinite(bxp) && std::isfinite(byp)) {
      if (BezierSplinePoint* added =
              chain.AddPoint(Unit(x0), Unit(p0.imag()), Unit(bxp), Unit(byp), false, false, true, {}, {}, false))
        added->smooth = static_cast<double>(0.02f);
      if (context.Cancelled()) return false;
    }
  }
  return true;
}

}  // namespace

bool PointsToChain(BezierChainModel& chain, const ConversionPoints& points, double tolerance, bool splitAtPhaseStart,
                   bool keepAllPoints, const CurveBuildContext& context) {
  const CurvePolyline given = AsPolyline(points);
  CurvePolyline reduced;
  if (keepAllPoints) {
    reduced = given;
  } else if (splitAtPhaseStart) {
    if (!SimplifyAroundPhaseStart(given, tolerance, context, reduced)) return false;
  } else {
    reduced = SimplifyPolyline(given, tolerance);
  }
  reduced = RemoveClosePoints(reduced, 1e-12);
  if (!reduced.empty()) {
    // A list that starts late or ends early is extended level: a single point (0.5, 0.4) becomes
    // the three points (0, 0.4), (0.5, 0.4) and (1, 0.4).
    if (reduced.front().real() > 1e-6) reduced.insert(reduced.begin(), CurveVec(0.0, reduced.front().imag()));
    if (reduced.back().real() < 0.999999) reduced.emplace_back(1.0, reduced.back().imag());
  }
  if (reduced.empty()) {
    // Nothing to build: the curve that was asked for (and only that one)
    // goes back to its two default end points.
    chain.Points.clear();
    chain.ForgetAllPoints();
    chain.ResetPoints(false, false, false);
    // The same answer as for a cancelled build, so a caller cannot tell the two apart by it.
    return false;
  }
  if (context.Cancelled()) return false;
  if (!AddFittedPoints(chain, given, reduced, context)) return false;
  // The last corner starts no segment, so it takes the neutral handle 0.5, 0.5.
  const CurveVec last = reduced.back();
  if (std::isfinite(last.real()) && std::isfinite(last.imag())) {
    if (BezierSplinePoint* added =
            chain.AddPoint(Unit(last.real()), Unit(last.imag()), 0.5, 0.5, false, false, true, {}, {}, true))
      added->smooth = static_cast<double>(0.02f);
  }
  chain.OrderPoints(true);
  if (!chain.Points.empty()) {
    for (auto* end : {chain.Points.front().get(), chain.Points.back().get()}) {
      end->deleteable = false;
      end->fixedx = true;
    }
    // Exact values are written because the checks above let a first x up to 1e-6 and a last x from
    // 0.999999 through.
    chain.Points.front()->xperc = 0.0;
    chain.Points.back()->xperc = 1.0;
  }
  return true;
}

ConversionCurves BuildConversionCurves(const ConversionPoints& pitchPoints, const ConversionPoints& envelopePoints,
                                       const ConversionCurveOptions& options, const std::atomic<bool>* cancel) {
  ConversionCurves out;
  CurveBuildContext context;
  context.cancel = cancel;
  context.phaseStart = options.phaseStart;
  BezierChainModel pitch, level;
  // The smooth flags are passed negated: with smoothing off all points are kept and the precision
  // is not used.
  if (!PointsToChain(pitch, pitchPoints, options.pitchPrecision, true, !options.smoothPitch, context)) return out;
  if (!PointsToChain(level, envelopePoints, options.envelopePrecision, false, !options.smoothEnvelope, context))
    return out;
  if (options.trimRange.second > options.trimRange.first) {
    const double kick = options.kickLength;
    // Sample position to fraction of the kick: 12000 of 48000 gives 0.25, a position past the end
    // gives 1, and a kick length of 0 gives 0.
    const auto at = [kick](int64_t position) {
      return kick > 0.0 ? std::clamp(static_cast<double>(position) / kick, 0.0, 1.0) : 0.0;
    };
    PinZeroPoint(level, at(options.envelopeRange.first));
    PinZeroPoint(level, at(options.envelopeRange.second));
    // The pins may be new points, so the order is set again before the crop.
    level.OrderPoints(true);
  }
  for (auto& point : level.Points)
    if (point->yperc <= 1e-6) point->smooth = 0.0;
  pitch.CropToUnitRange(true);
  level.CropToUnitRange(true);
  out.pitch = pitch.GetPointsCopy();
  out.envelope = level.GetPointsCopy();
  out.built = true;
  return out;
}

void PinZeroPoint(BezierChainModel& chain, double x) {
  BezierSplinePoint* point = nullptr;
  for (const auto& p : chain.Points) {
    // Reusing a near point avoids two corners at almost the same place; the reused one keeps its
    // own x.
    if (std::fabs(static_cast<float>(p->xperc - x)) <= 1e-4f) {
      point = p.get();
      break;
    }
  }
  if (point == nullptr) point = chain.AddPoint(x, 0.0, 0.5, 0.5, false, false, true, {}, {}, false);
  if (point == nullptr) return;
  point->yperc = 0.0;
  point->smooth = 0.0;
  point->fixedx = true;
  point->deleteable = false;
}

}  // namespace VELMOR
