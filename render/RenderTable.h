// The render side of a wave table (WaveTable::RenderTable): a self-contained
// copy in which every custom wave is baked into 2048 processed values, so
// that a render worker reads a table position and a phase without touching
// a wave, a sample or the user-interface thread. A copy is current exactly
// while its Text equals the table's text.
// Thread: render (GetValue, on the worker that owns the copy); the copy is
// made on ui (WaveTable::GetRenderTable) and handed over with the device's
// state before the worker starts. No lock: the worker owns its copy.
// Owns its entries and their data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/WaveShapes.h"

namespace VELMOR {

struct WaveTableRenderWave {
  static constexpr int kCycleLength = 2048;

  double Pos = 0.0;
  int32_t WFT = kWaveCustom;
  std::vector<std::vector<double>> Data;  // WFT 6: one channel of kCycleLength values; else empty
  uint32_t NoiseSeed = kDefaultNoiseSeed;

  // Built-in shapes by formula; custom data by linear interpolation, never
  // across a jump of more than 0.1 at the wrap. 0 without data or for a
  // phase that is not finite.
  double GetValue(double phase) const noexcept;
};

struct WaveTableRenderTable {
  std::vector<WaveTableRenderWave> Entries;  // in the table's order, ascending Pos
  std::string Text;                          // the table text the entries were made from
  bool SnapToFullWave = false;
  int32_t HeldIndex = -1;  // snap mode: the entry being held; changes while the copy is read

  // The entries a table position reads: one alone (exactly on it, before
  // the first or past the last), or two neighbours and the crossfade weight
  // of the upper one.
  struct Blend {
    size_t lower = 0;
    size_t upper = 0;
    double weight = 0.0;
    bool single = true;
  };

  // The value at a phase and table position: a crossfade of the two
  // neighbouring entries, or in snap mode one whole entry that changes only
  // near the start of a cycle (the end when playing backwards). 0 for a
  // phase that is not finite. Allocates nothing; finds the neighbours by
  // bisection.
  double GetValue(double phase, double position, bool forward) noexcept;
  // The entries `position` reads (the bisection GetValue makes); only for a
  // table with entries.
  Blend BlendAt(double position) const noexcept;
  // GetValue at the position whose blend this is (the same value), for
  // readers that keep a position over many phases.
  double GetValue(double phase, const Blend& blend, bool forward) noexcept;
  // GetValue(phases[k] x ratio, blend, forward) into out[k] for k = 0 ...
  // count - 1, in that order (the arrays may be the same); a sine entry
  // read alone runs without the per-value checks of the other shapes.
  void GetValues(const double* phases, double ratio, int count, const Blend& blend, bool forward,
                 double* out) noexcept;
};

}  // namespace VELMOR
