// The oscillator's signal core: a wave (read from a wave table at a morph
// position, or a sum of harmonics of it, crossfaded by the harmonics mix)
// at a pitch that follows a table of keyboard positions over the kick's
// length. The phase is anchored at the phase-start point: it runs forward
// from there through the tail, which is faded out, and backward to sample 0.
// Thread: render (on the worker, from a snapshot the device took on ui).
// Owns its per-render constants; observes the wave and the tables.
#pragma once

#include <limits>
#include <span>
#include <utility>
#include <vector>

#include "devices/generators/GeneratorLane.h"
#include "devices/generators/HarmonicList.h"
#include "foundation/PolyMath.h"

namespace VELMOR {

// The wave an oscillator reads: its wave table's render copy. Any phase,
// negative ones included, is reduced to one cycle by the wave.
class OscillatorWave {
 public:
  virtual ~OscillatorWave() = default;
  virtual double Value(double phase, double position, bool forward) = 0;
  // Value at phases[k] x ratio into out[k] for k = 0 ... count - 1, read in
  // that order (the arrays may be the same).
  virtual void Values(const double* phases, double ratio, int count, double position, bool forward, double* out) {
    for (int k = 0; k < count; ++k) out[k] = Value(phases[k] * ratio, position, forward);
  }
};

// What one render needs besides the tables, taken from the device on ui.
struct OscillatorSettings {
  int signalLength = 0;        // n, samples of the kick without the tail
  int tailLength = 0;          // samples rendered after the kick
  double phaseStart = 1.0;     // phase-start point, a fraction of n
  bool inverted = false;       // the output is negated
  double startNote = 0.0;      // MIDI note of the keyboard's first key
  double lastKeyNote = 131.0;  // MIDI note of its last key
  double referenceFrequency = 440.0;  // A4
  double sampleRate = 0.0;     // the render rate, snapshotted with the rest
  std::vector<Harmonic> harmonics;

  bool operator==(const OscillatorSettings&) const = default;
};

class OscillatorRender {
 public:
  // `pitchTable`: n keyboard positions 0..1; `morph`: the WaveTableMorph
  // lane (a table is read as 1 - height); `mix`: the HarmoMix lane (its
  // constant in percent, its table 0..1).
  OscillatorRender(const OscillatorSettings& settings, std::span<const double> pitchTable, OscillatorWave& wave,
                   GeneratorLane morph, GeneratorLane mix);

  // The frequency in Hz at keyboard position v.
  double FrequencyAt(double v) const noexcept;
  // Writes the first n + tail samples of both channels (fewer when a channel
  // is shorter). A signal of no samples, or no pitch table, renders silence.
  // False when the stop test ended the render (asked after every sample);
  // unwritten samples keep what the channels held.
  bool Render(std::span<double> left, std::span<double> right, const RenderStop& stop);
  // The phase (cycles) of each of the first `total` samples as Render finds
  // it, into `phases` (sized to `total`); empty when Render gives silence.
  // The phases depend on the pitch table, the lengths, the phase-start
  // point, the keyboard, A4 and the rate, nothing else, so a caller whose
  // table and settings are unchanged may keep them for the next render.
  // With `exact` false the powers of two along the pitch are walked
  // (PolyMath::Exp2Walk, within 1e-14) and each step is the frequency times
  // the reciprocal rate: phases within about 1e-12 cycles of the exact
  // ones, for waves that read the phase smoothly. A wave that hashes it
  // (noise) needs the exact bits.
  void PhasesInto(long long total, std::vector<double>& phases, bool exact = true);
  // Render from phases PhasesInto made for the channels' sample count with
  // the same table and settings (the pitch table is not read).
  bool Render(std::span<double> left, std::span<double> right, const RenderStop& stop, std::span<const double> phases);

 private:
  // Samples whose phases are taken, then their values read, then written
  // (each followed by the stop test), so the reads of a block do not wait
  // on each other.
  static constexpr int kBlockSamples = 64;
  // The phase steps (cycles per sample) of `count` samples from `first` on
  // in the given direction into `out`, two at a time where the arithmetic
  // allows (the numbers of one at a time: the rate over the frequency, and
  // its reciprocal).
  void Increments(long long first, int count, long long direction, double* out) noexcept;
  // FrequencyAt's exponent (note - 9) / 12 of those samples, two at a time.
  void Exponents(long long first, int count, long long direction, double* out) const noexcept;
  // Increments with the walked power and the reciprocal rate (PhasesInto's
  // `exact` false).
  void WalkedIncrements(long long first, int count, long long direction, double* out) noexcept;
  // The value at sample j read at `phase` (the wave, the harmonics or their
  // crossfade).
  double ValueAt(long long j, double phase, bool forward);
  // ValueAt for `count` samples from `first` on in the pass's direction:
  // `values` holds their phases on entry and their values on return.
  void ValuesAt(long long first, int count, bool forward, double* values);
  // The samples written and the phase-start sample (-1 when nothing is).
  std::pair<long long, long long> Extent(long long total) const noexcept;
  // One pass from sample `from` to `to` (inclusive, either direction) at
  // the given phases; the forward pass fades the tail.
  bool RenderPass(long long from, long long to, std::span<double> left, std::span<double> right, const RenderStop& stop,
                  std::span<const double> phases);

  const OscillatorSettings& mSettings;
  std::span<const double> mPitch;
  OscillatorWave& mWave;
  GeneratorLane mMorph;
  GeneratorLane mMix;
  double mBaseFrequency;  // A4 / 32: the frequency of note 9 - 60
  double mNoteSpan;       // notes from the first key's lower edge to the last key's upper edge
  // The sounding harmonics: (amplitude, phase ratio 2^(cents / 1200)).
  std::vector<std::pair<double, double>> mPartials;
  // The last pitch whose power of two was found, and that power: flat
  // stretches of the curve (and the tail) reuse it.
  double mLastPitch = std::numeric_limits<double>::quiet_NaN();
  double mLastPower = 0.0;
  PolyMath::Exp2Walk mPower;  // along a pass, for WalkedIncrements
  double mPerRate = 0.0;      // 1 / rate; 0 without a usable rate
};

}  // namespace VELMOR
