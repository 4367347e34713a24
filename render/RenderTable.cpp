// Reading a render table. Thread: render (see RenderTable.h).
#include "render/RenderTable.h"

#include <algorithm>
#include <cmath>

#include "foundation/CpuFeatures.h"
#include "foundation/PolyMath.h"
#include "foundation/PolyMathPair.h"
#include "foundation/PolyMathQuad.h"

namespace VELMOR {

namespace {

// The phase within one cycle (0 <= p < 1); false for one that is not finite.
inline bool CyclePhase(double phase, double& p) noexcept {
  p = phase;
  if (p >= 0.0 && p < 1.0) return true;
  if (!std::isfinite(phase)) return false;
  // phase - floor(phase) is exact, and the same value fmod gives (plus one
  // for a negative phase, rounded once either way) at a fraction of its cost.
  p = phase - std::floor(phase);
  if (p >= 1.0) p = 0.0;
  return true;
}

inline double SineValue(double phase) noexcept {
  double p = 0.0;
  return CyclePhase(phase, p) ? PolyMath::SinOfCycle(p) : 0.0;
}

// SineValues four phases at a time (AVX2), as the pair loop below takes
// two; it returns how many it took.
[[gnu::target("avx2"), gnu::noinline]] int SineValuesFour(const double* phases, double ratio, int count,
                                                          double* out) noexcept {
  using PolyMath::Quad;
  int k = 0;
  constexpr double kLargest = 1099511627776.0;
  for (; k + 4 <= count; k += 4) {
    const Quad phase = PolyMath::LoadQuad(phases + k) * ratio;
    Quad a = phase - PolyMath::FloorQuad(phase);
    a = PolyMath::Select(a >= 1.0, PolyMath::Splat(0.0), a);
    if (PolyMath::All(PolyMath::Abs(phase) < kLargest) && PolyMath::SinQuadFits(a)) {
      PolyMath::StoreQuad(out + k, PolyMath::SinOfCycleQuad(a));
    } else {
      for (int lane = 0; lane < 4; ++lane) out[k + lane] = SineValue(phase[lane]);
    }
  }
  return k;
}

// The sine read at every phase times ratio: one loop with the polynomial
// inlined, so that the reads of neighbouring phases overlap, and two phases
// of one quarter cycle (nearly every pair) sharing their instructions; four
// where the processor has AVX2.
[[gnu::noinline, gnu::flatten]] void SineValues(const double* phases, double ratio, int count, double* out) noexcept {
  int k = CpuHasAvx2() ? SineValuesFour(phases, ratio, count, out) : 0;
  constexpr double kLargest = 1099511627776.0;  // 2^40: FloorPair's range with room to spare
  for (; k + 2 <= count; k += 2) {
    const PolyMath::Pair phase = PolyMath::LoadPair(phases + k) * ratio;
    // CyclePhase of both lanes: the phase less its floor, 0 for a rounding to 1.
    PolyMath::Pair a = phase - PolyMath::FloorPair(phase);
    a = PolyMath::Select(a >= 1.0, PolyMath::Pair{0.0, 0.0}, a);
    if (PolyMath::All(PolyMath::Abs(phase) < kLargest) && PolyMath::SinPairFits(a)) {
      PolyMath::StorePair(out + k, PolyMath::SinOfCyclePair(a));
    } else {
      out[k] = SineValue(phase[0]);
      out[k + 1] = SineValue(phase[1]);
    }
  }
  for (; k < count; ++k) out[k] = SineValue(phases[k] * ratio);
}

}  // namespace

double WaveTableRenderWave::GetValue(double phase) const noexcept {
  // The sine, an oscillator's usual wave, is read once per sample: it skips
  // the shape switch (the same value ShapeValue gives).
  if (WFT == kWaveSine) return PolyMath::SinOfCycle(phase);
  if (WFT != kWaveCustom) return WaveShapes::ShapeValue(WFT, phase, NoiseSeed);
  if (Data.empty() || Data.front().empty()) return 0.0;
  const std::vector<double>& d = Data.front();
  const size_t n = d.size();
  const double x = static_cast<double>(n) * phase;
  double i;
  size_t i0;
  if (x >= 0.0 && x < static_cast<double>(n)) {
    // The usual case, a phase within one cycle: no wrapping needed.
    i0 = static_cast<size_t>(x);
    i = static_cast<double>(i0);
  } else {
    if (!std::isfinite(x)) return 0.0;
    i = std::floor(x);
    double wrapped = std::fmod(i, static_cast<double>(n));
    if (wrapped < 0.0) wrapped += static_cast<double>(n);
    i0 = static_cast<size_t>(wrapped);
    if (i0 >= n) i0 = 0;
  }
  const size_t i1 = i0 + 1 == n ? 0 : i0 + 1;
  const double y0 = d[i0], y1 = d[i1];
  // A cycle that does not end where it starts keeps its last value up to
  // the wrap instead of sliding across the jump.
  if (i0 == n - 1 && std::fabs(y0 - y1) > 0.1) return y0;
  return y0 + (y1 - y0) * (x - i);
}

double WaveTableRenderTable::GetValue(double phase, double position, bool forward) noexcept {
  if (Entries.empty()) return 0.0;
  return GetValue(phase, BlendAt(position), forward);
}

WaveTableRenderTable::Blend WaveTableRenderTable::BlendAt(double position) const noexcept {
  const size_t count = Entries.size();
  const auto upperIt = std::lower_bound(Entries.begin(), Entries.end(), position,
                                        [](const WaveTableRenderWave& e, double x) { return e.Pos < x; });
  const size_t n = static_cast<size_t>(upperIt - Entries.begin());
  // One entry decides: exactly on it, below the first or above the last.
  if (n == 0) return {0, 0, 0.0, true};
  if (n == count) return {count - 1, count - 1, 0.0, true};
  if (Entries[n].Pos == position) return {n, n, 0.0, true};
  const size_t lower = n - 1, upper = n;
  return {lower, upper, (position - Entries[lower].Pos) / (Entries[upper].Pos - Entries[lower].Pos), false};
}

double WaveTableRenderTable::GetValue(double phase, const Blend& blend, bool forward) noexcept {
  double p = 0.0;
  if (!CyclePhase(phase, p)) return 0.0;
  if (blend.single) {
    if (SnapToFullWave) HeldIndex = static_cast<int32_t>(blend.lower);
    return Entries[blend.lower].GetValue(p);
  }

  const size_t count = Entries.size();
  const size_t lower = blend.lower, upper = blend.upper;
  const double g = blend.weight;
  if (!SnapToFullWave) {
    const double a = Entries[lower].GetValue(p);
    const double b = Entries[upper].GetValue(p);
    return a + (b - a) * g;
  }
  const double h = forward ? g : 1.0 - g;
  if (p < 0.1 && forward) HeldIndex = static_cast<int32_t>(h > 0.5 ? upper : lower);
  else if (p > 0.9 && !forward) HeldIndex = static_cast<int32_t>(h > 0.5 ? lower : upper);
  const size_t held = HeldIndex >= 0 && static_cast<size_t>(HeldIndex) < count ? static_cast<size_t>(HeldIndex) : lower;
  return Entries[held].GetValue(p);
}

void WaveTableRenderTable::GetValues(const double* phases, double ratio, int count, const Blend& blend, bool forward,
                                     double* out) noexcept {
  if (!SnapToFullWave && blend.single && Entries[blend.lower].WFT == kWaveSine) {
    SineValues(phases, ratio, count, out);
    return;
  }
  for (int k = 0; k < count; ++k) out[k] = GetValue(phases[k] * ratio, blend, forward);
}

}  // namespace VELMOR
