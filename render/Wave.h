// One single-cycle wave of a wave table (WaveTable::Wave): a built-in shape
// or a custom cycle held by a library sample, placed at a table position,
// with the options that shape a custom cycle (normalise, invert, zero
// offset, seam blend, symmetry) and the values derived from them.
// Thread: ui. Render workers never read a wave; they read the values baked
// into a render table (RenderTable.h).
// Owns its derived values and its designer text; the source sample belongs
// to the sample library, which never removes a sample, and is only observed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Storage.h"
#include "samples/SampleLibrary.h"
#include "render/WaveShapes.h"

namespace VELMOR {

struct WaveTableWave {
  // Phase step of the zero-crossing search and of the baked render data.
  static constexpr double kPhaseStep = 1.0 / 2048.0;

  std::string SourceSampleId;          // id of SourceSample; empty without one
  bool ZeroOffset = false;             // start the cycle at a zero crossing
  bool NormalizeWave = false;          // map the cycle's range onto -1..1
  bool Invert = false;                 // negate the custom cycle
  double WaveBlend = 0.0;              // seam blend zone, fraction of the cycle; <= 0 off
  double ZeroCrossOffset = 0.0;        // derived: crossing found on the raw cycle
  double ZeroCrossOffsetNormalized = 0.0;  // derived: crossing found on the normalised cycle
  double NormalizeOffset = 0.0;        // derived: centre of the cycle's range
  double NormalizeGain = 1.0;          // derived: 2 / the cycle's range
  uint32_t NoiseSeed = kDefaultNoiseSeed;  // seed of WFT 7
  SampleLibrary::Sample* SourceSample = nullptr;  // first channel is the custom cycle
  bool Symmetric = false;              // read SymmetricData instead of the sample
  bool SymmetryUseLeft = true;         // symmetric cycle from the part left of the crossing
  std::vector<std::vector<double>> SymmetricData;  // derived: one channel after ApplyOptions
  double Pos = 0.0;                    // table position, 0..1
  std::string WaveDesignerStorage;     // designer chain text; empty when none
  int32_t WFT = kWaveCustom;           // wave-form type (WaveShapes.h)

  // The raw value at a phase (any real phase); custom cycles inverted here.
  double GetValue(double phase) const;
  // The value every reader uses: zero offset and normalisation applied.
  double GetProcessedValue(double phase) const;
  // Rebuilds the derived values of a custom wave; without a sample nothing
  // changes. Must follow every change of the sample, Symmetric,
  // SymmetryUseLeft, WaveBlend or Invert.
  void ApplyOptions();
  // The phase offset that puts the crossing nearest phase 0 at phase 0;
  // 0 when there is none (or no sample).
  double FindZeroCrossingOffset(bool normalized) const;
  // NormalizeOffset and NormalizeGain from the values the wave reads.
  void UpdateNormalization(const std::vector<double>& values);
  // Sets the sample and its id (null clears both); the caller then runs
  // ApplyOptions.
  void SetSourceSample(SampleLibrary::Sample* sample);

  // The wave's text: its elements in their fixed order, no wrapping element.
  // withDesigner adds "WaveDesignerStorage" when there is one.
  std::string WaveToString(bool withDesigner) const;
  // Reads the options of a wave text into this wave; a missing element
  // leaves its field. False when a number element holds no finite number
  // that fits its field: the reading stopped there, fields read before it
  // are set.
  bool ReadOptions(const StorageItem& item, std::string_view text);

 private:
  // The cycle GetValue reads: the symmetric cycle or the sample's first
  // channel; null without one.
  const std::vector<double>* Cycle() const;
};

}  // namespace VELMOR
