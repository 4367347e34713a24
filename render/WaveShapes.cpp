// The built-in shapes, the seam blend and the symmetric cycle.
// Thread: any (see WaveShapes.h).
#include "render/WaveShapes.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>

#include "foundation/NumericHelpers.h"
#include "foundation/PolyMath.h"

namespace VELMOR {
namespace {

constexpr double kPi = std::numbers::pi;

// WFT 5: a linear congruential generator per thread, never seeded by the
// system. Its top 15 bits run through every value 0..32767 equally often
// over the generator's full period of 2^32 steps.
uint32_t NextRandom15() noexcept {
  thread_local uint32_t state = 0x2545F491u;
  state = state * 1664525u + 1013904223u;
  return state >> 17;
}

// floor(g) wrapped into 0..n-1, for a finite g.
size_t WrappedIndex(double g, size_t n) noexcept {
  double i = std::fmod(std::floor(g), static_cast<double>(n));
  if (i < 0.0) i += static_cast<double>(n);
  const size_t index = static_cast<size_t>(i);
  return index < n ? index : 0;
}

}  // namespace

double WaveShapes::SeededNoise(double phase, uint32_t seed) noexcept {
  const uint64_t bits = std::bit_cast<uint64_t>(phase);
  const uint32_t hi = static_cast<uint32_t>(bits >> 32);
  const uint32_t lo = static_cast<uint32_t>(bits & 0xFFFFFFFFu);
  uint32_t h = (seed ^ hi) * 0x85EBCA6Bu;
  h = (h ^ lo) * 0xC2B2AE35u;
  h ^= h >> 13;
  h *= 0x85EBCA6Bu;
  h ^= h >> 16;
  return static_cast<double>(h) * (1.0 / 4294967296.0) * 2.0 - 1.0;
}

double WaveShapes::ShapeValue(int wft, double phase, uint32_t seed) noexcept {
  const double a = phase;
  const double r = 2.0 * a - 1.0;
  switch (wft) {
    // The polynomial forms: oscillators read these once per sample, and they
    // are within a few units in the last place of the library's.
    case kWaveSine: return PolyMath::SinOfCycle(a);
    case kWaveCosine: return PolyMath::CosOfCycle(a);
    case kWaveSquare: return std::sin(2.0 * kPi * a) >= 0.0 ? 1.0 : -1.0;
    case kWaveTriangle: return std::asin(std::sin(2.0 * kPi * a)) * 0.6366197723675814;
    case kWaveSaw: return 2.0 * std::fmod(a, 1.0) - 1.0;
    case kWaveRandom: return 2.0 * static_cast<double>(NextRandom15()) / 32767.0 - 1.0;
    case kWaveCustom: return 0.0;
    case kWaveSeededNoise: return SeededNoise(phase, seed);
    case kWaveRamp: return r;
    case kWaveHardClip: return std::max(std::min(3.0 * r, 1.0), -1.0);
    case kWaveSoftClip: {
      const double d = std::tanh(3.0);
      return d == 0.0 ? r : std::tanh(3.0 * r) / d;
    }
    case kWaveArcTangent: {
      const double d = std::atan(5.0);
      return d == 0.0 ? r : std::atan(5.0 * r) / d;
    }
    case kWaveDoubleS:
      if (a < 0.5) return (std::sin(2.0 * a * kPi - kPi / 2.0) + 1.0) * 0.5 - 1.0;
      return (std::sin((a - 0.5) * 2.0 * kPi - kPi / 2.0) + 1.0) * 0.5;
    case kWaveStaircase: return std::round((r + 1.0) * 0.5 * 15.0) / 15.0 * 2.0 - 1.0;
    case kWaveSignedSquare: return std::fabs(r) * r;
    default: return 0.0;
  }
}

double WaveShapes::ReadCycleAt(const std::vector<double>& c, double g) noexcept {
  const size_t n = c.size();
  if (n == 0 || !std::isfinite(g)) return 0.0;
  const size_t i = WrappedIndex(g, n);
  const double t = g - std::floor(g);
  return MonotoneCubic(c[(i + n - 1) % n], c[i], c[(i + 1) % n], c[(i + 2) % n], t);
}

double WaveShapes::ReadWithSeamBlend(double phase, const std::vector<double>& c, double blend) noexcept {
  const size_t count = c.size();
  if (count < 4 || !std::isfinite(phase)) return 0.0;
  const double n = static_cast<double>(count);
  const double g = (phase - std::floor(phase)) * n;

  // L values on each side of the seam are blended; a blend that leaves no
  // zone, or zones that would meet, reads the plain cycle.
  const double zone = std::trunc(n * blend) - 1.0;
  if (!(zone > 0.0) || n <= 2.0 * zone + 1.0) return ReadCycleAt(c, g);
  const size_t L = static_cast<size_t>(zone);
  const size_t M = count - L - 1;
  const double Ld = static_cast<double>(L), Md = static_cast<double>(M);
  if (g >= Ld && g < Md) return ReadCycleAt(c, g);

  const double o = (c[count - 1] + c[0]) / 2.0;
  const double half = Ld / 2.0;
  const double t = g >= Md ? (g - Md) / half : (Ld - g) / half;
  const double u = std::clamp(t, 0.0, 1.0);
  const double w = (3.0 - 2.0 * u) * u * u;
  const double plain = ReadCycleAt(c, g);
  if (w <= 0.0) return plain;

  // The seam curve: value n - 1 at X = 0, value 0 at X = 1.
  const double X = g >= Md ? g - (n - 1.0) : g + 1.0;
  const double shrink = (Ld - 1.0) / Ld;
  const CurvePoint p0{-Ld, c[M]};
  const CurvePoint p1{1.0 - Ld, o + (c[M] - o) * shrink};
  const CurvePoint p2{Ld, o + (c[L] - o) * shrink};
  const CurvePoint p3{Ld + 1.0, c[L]};
  const double s = CurveSegmentValueAtX(p0, p1, p2, p3, X, 2.0);
  if (w >= 1.0) return s;
  return plain * (1.0 - w) + s * w;
}

std::vector<double> WaveShapes::BuildSeamBlendTable(const std::vector<double>& cycle, double blend) {
  const size_t n = cycle.size();
  std::vector<double> table(n);
  const double step = n > 0 ? 1.0 / static_cast<double>(n) : 0.0;
  for (size_t i = 0; i < n; ++i) table[i] = ReadWithSeamBlend(static_cast<double>(i) * step, cycle, blend);
  return table;
}

std::vector<double> WaveShapes::MakeSymmetricCycle(const std::vector<double>& c, bool useLeft) {
  const size_t n = c.size();
  if (n < 4 || n > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return {};

  // The zero crossing nearest the middle; the earlier one wins a tie.
  const double middle = (static_cast<double>(n) - 1.0) / 2.0;
  double crossing = 0.0;
  double bestDistance = std::numeric_limits<double>::infinity();
  for (size_t i = 0; i + 1 < n; ++i) {
    const double a = c[i], b = c[i + 1];
    if (a * b > 0.0) continue;
    const double x = static_cast<double>(i);
    double g;
    if (std::fabs(a) < 1e-12) g = x;
    else if (std::fabs(b) < 1e-12) g = x + 1.0;
    else if (std::fabs(b - a) < 1e-9) g = x + 0.5;
    else g = std::clamp(x - a / (b - a), x, x + 1.0);
    const double distance = std::fabs(g - middle);
    if (distance < bestDistance) {
      bestDistance = distance;
      crossing = g;
    }
  }
  if (bestDistance == std::numeric_limits<double>::infinity()) return {};

  const double start = useLeft ? 0.0 : crossing;
  const double end = useLeft ? crossing : static_cast<double>(n) - 1.0;
  if (std::fabs(end - start) < 1e-9) return {};

  const size_t m = std::max<size_t>(n / 2, 2);
  std::vector<double> part(m);
  for (size_t j = 0; j < m; ++j) {
    const double x = start + static_cast<double>(j) / static_cast<double>(m - 1) * (end - start);
    part[j] = ReadCycleAt(c, x);
  }
  if (!useLeft) {
    std::reverse(part.begin(), part.end());
    for (double& v : part) v = -v;
  }

  std::vector<double> result;
  result.reserve(2 * m - 2);
  result.insert(result.end(), part.begin(), part.end());
  for (size_t j = m - 2; j >= 1; --j) result.push_back(-part[j]);
  return result;
}

}  // namespace VELMOR
