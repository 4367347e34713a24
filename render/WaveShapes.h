// The pure wave arithmetic shared by waves, render tables and shape icons:
// the fifteen wave-form types, the built-in shapes, the seam blend that
// smooths the wrap of a cycle, and the symmetric cycle built around a zero
// crossing. WaveTable inherits these so that they read WaveTable::ShapeValue.
// Thread: any (render workers call ShapeValue; WFT 5 keeps its generator per
// thread). Owns nothing.
#pragma once

#include <cstdint>
#include <vector>

namespace VELMOR {

// Wave-form types as stored in texts ("WFT").
enum WaveForm : int32_t {
  kWaveSine = 0,
  kWaveCosine = 1,
  kWaveSquare = 2,
  kWaveTriangle = 3,
  kWaveSaw = 4,
  kWaveRandom = 5,
  kWaveCustom = 6,  // a cycle of doubles held by a library sample
  kWaveSeededNoise = 7,
  kWaveRamp = 8,
  kWaveHardClip = 9,
  kWaveSoftClip = 10,
  kWaveArcTangent = 11,
  kWaveDoubleS = 12,
  kWaveStaircase = 13,
  kWaveSignedSquare = 14,
};

inline constexpr uint32_t kDefaultNoiseSeed = 888;

struct WaveShapes {
  // The built-in shape `wft` at `phase`; 0 for custom data and unknown types.
  // Only the saw wraps the phase; the periodic shapes wrap by themselves, the
  // transfer shapes (8 to 14) read the phase as it is. WFT 5 draws a fresh
  // number from this thread's generator at every call; WFT 7 is a hash of
  // seed and phase, the same on every machine.
  static double ShapeValue(int wft, double phase, uint32_t seed) noexcept;
  // The seeded-noise hash alone (WFT 7): -1 to just under 1.
  static double SeededNoise(double phase, uint32_t seed) noexcept;

  // The cycle read at sample position g (0 <= g < n, wrapped otherwise) by
  // monotone cubic interpolation between its neighbours, wrapping around.
  // An empty cycle or a position that is not finite reads 0.
  static double ReadCycleAt(const std::vector<double>& cycle, double g) noexcept;
  // The cycle at `phase` with its seam (the wrap from the last value to the
  // first) replaced by a smooth curve over `blend` x n values on each side.
  // Fewer than 4 values read 0; a blend too small or too large for the
  // cycle reads the plain cycle.
  static double ReadWithSeamBlend(double phase, const std::vector<double>& cycle, double blend) noexcept;
  // ReadWithSeamBlend at i / n for every i: a table of the cycle's length.
  static std::vector<double> BuildSeamBlendTable(const std::vector<double>& cycle, double blend);
  // A cycle made of the part left (or right) of the zero crossing nearest the
  // middle and its negated mirror image: 2m - 2 values, m = max(n / 2, 2).
  // Empty for fewer than 4 values, no sign change, or a part of no length.
  static std::vector<double> MakeSymmetricCycle(const std::vector<double>& cycle, bool useLeft);
};

}  // namespace VELMOR
