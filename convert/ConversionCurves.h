// Point lists of the sample-to-devices conversion turned into device curves:
// a list of (x, y) points over the kick's length is reduced within a
// tolerance (optionally simplified outwards from the phase-start point),
// each segment's quadratic handle is fitted to the points it replaces,
// every point gets a small fixed rounding and the ends are pinned to x 0
// and 1. Also the zero-level point the envelope gets at the ends of the
// analysed range.
// Thread: any (the caller owns the curve it builds; the cancel flag is read
// atomically). Owns nothing.
#pragma once

#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

#include "render/BezierChainModel.h"

namespace VELMOR {

// (x over the kick's length 0..1, y 0..1).
using ConversionPoint = std::pair<double, double>;
using ConversionPoints = std::vector<ConversionPoint>;

struct CurveBuildContext {
  const std::atomic<bool>* cancel = nullptr;  // a set flag stops the build (false)
  double phaseStart = 0.0;                    // where a split list is split
  bool Cancelled() const { return cancel != nullptr && cancel->load(); }
};

// Builds `chain` (whose points the caller has emptied) from `points` (sorted
// by x). False when the build was cancelled or nothing was left to build; in
// the latter case the target curve is reset to its two default end points.
bool PointsToChain(BezierChainModel& chain, const ConversionPoints& points, double tolerance,
                   bool splitAtPhaseStart, bool keepAllPoints, const CurveBuildContext& context);

// The pitch and envelope curves of a conversion, built from its point
// lists as the devices will take them (deep copies, owned by nobody else).
struct ConversionCurveOptions {
  float pitchPrecision = 0.002f;
  float envelopePrecision = 0.005f;
  bool smoothPitch = true;
  bool smoothEnvelope = true;
  double phaseStart = 0.0;
  std::pair<int64_t, int64_t> trimRange{0, 0};
  std::pair<int64_t, int64_t> envelopeRange{0, 0};
  double kickLength = 0.0;
};
struct ConversionCurves {
  bool built = false;  // false: cancelled, or a list left nothing to build
  SplinePointList pitch, envelope;
};
// The pitch curve (split at the phase start), the envelope curve with its
// zero pins at the ends of the analysed range, flat corners at silence, both
// cropped to the unit range.
ConversionCurves BuildConversionCurves(const ConversionPoints& pitchPoints, const ConversionPoints& envelopePoints,
                                       const ConversionCurveOptions& options, const std::atomic<bool>* cancel);

// Makes the curve pass through level 0 at x: the point within 1e-4 of x, or
// a new one, gets y 0, no rounding, a fixed x and cannot be deleted.
void PinZeroPoint(BezierChainModel& chain, double x);

}  // namespace VELMOR
